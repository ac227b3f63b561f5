#pragma once

#include <vector>

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;

// The process-wide owner of the engine's services and of the matrix stacks the visit walk
// uses. This holds what the node tree needs so far; scenes, the frame and the view join it
// as they are built. The event dispatcher and the renderer stay null until they exist, and
// everything that reaches them checks for that.
class Director : public Ref {
public:
    enum class MatrixStackType { MODELVIEW = 0, PROJECTION = 1, TEXTURE = 2 };

    // Made on first use and never destroyed in normal play.
    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }

    // Pixels per point; textures and sprite frames convert between the two with it.
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor) { _contentScaleFactor = scaleFactor; }

    // Each stack always keeps at least the identity it starts with; popping the last entry
    // is ignored so drawing code never reads an empty stack.
    void initMatrixStack();
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    void loadIdentityMatrix(MatrixStackType type);
    const Mat4& getMatrix(MatrixStackType type) const;

private:
    Director() = default;
    ~Director() override;
    bool init();
    std::vector<Mat4>* stackFor(MatrixStackType type);

    std::vector<Mat4> _modelViewStack;
    std::vector<Mat4> _textureStack;
    std::vector<Mat4> _projectionStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    float _contentScaleFactor = 1.0f;

    static Director* s_instance;
};

} // namespace engine
