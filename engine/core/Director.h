#pragma once

#include <vector>

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class EventListener;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The process-wide owner of the engine's services and of the matrix stacks the visit walk
// uses. This holds what the node tree needs so far; scenes, the frame and the view join it
// as they are built. The renderer stays null until it exists, and everything that reaches it
// checks for that.
//
// Two event dispatchers: the first receives everything (real touches, the director's and the
// game's named events, controller events); the second only the touches the game synthesises
// from controller input. Nodes use the first. Both start disabled; attaching the view enables
// them.
class Director : public Ref {
public:
    enum class MatrixStackType { MODELVIEW = 0, PROJECTION = 1, TEXTURE = 2 };

    // Made on first use and never destroyed in normal play.
    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    EventDispatcher* getSecondEventDispatcher() const { return _secondEventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    // The one texture cache, made with the director.
    TextureCache* getTextureCache() const { return _textureCache; }

    // The same listener at the same fixed priority on the first, then the second dispatcher.
    void addListenerToBothDispatchers(EventListener* listener, int fixedPriority);
    void removeListenerFromBothDispatchers(EventListener* listener);

    Scene* getRunningScene() const { return _runningScene; }
    // Retained while it runs. The scene switch of the frame is not here yet; until it is, this
    // is how a scene becomes the one events are sorted and delivered against.
    void setRunningScene(Scene* scene);

    // Holds one reference to the view. A new view sets the renderer's depth state, resets
    // the viewport, initialises the renderer (which needs the backend device from then on)
    // and enables both event dispatchers.
    void setGLView(GLView* view);
    GLView* getOpenGLView() const { return _glView; }

    // The design size, zero until a view is attached; the view writes it whenever its design
    // resolution changes.
    const Size& getWinSize() const { return _winSize; }
    void setWinSizeInPoints(const Size& size);
    // A point of the view (origin top left, y down) in GL coordinates (origin bottom left),
    // through the current clip transform. Without a design size there is nothing to map by
    // and the point is returned as given.
    Vec2 convertToGL(const Vec2& point) const;
    // The part of the design area that shows; the whole window while there is no view.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Puts the viewport back over the whole window. Projections join this with the camera
    // work; so far only the viewport is applied.
    void setViewport();
    // Set when the window size changed, so the statistics display is laid out again.
    bool isStatsDisplayDirty() const { return _statsDisplayDirty; }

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
    EventDispatcher* _secondEventDispatcher = nullptr;
    Scene* _runningScene = nullptr;
    Size _winSize;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    float _contentScaleFactor = 1.0f;
    GLView* _glView = nullptr;
    bool _statsDisplayDirty = false;

    static Director* s_instance;
};

} // namespace engine
