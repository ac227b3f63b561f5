#pragma once

#include <cstdint>

#include "engine/base/Mat4.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Node.h"

namespace engine {

class Scene;

// A node that supplies the view a scene is drawn with. While a scene renders or a touch is
// offered camera by camera, the camera in use is published here, and a node takes part only
// when its camera mask shares a bit with that camera's flag. A camera joins its scene's camera
// list when it enters and leaves it when it exits. Projections and the view matrix join it
// with the scene's render.
class Camera : public Node {
public:
    static Camera* create();

    ~Camera() override;

    // The camera the running render draws with; null outside a render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }
    // Set around each camera's pass and cleared afterwards.
    static void setVisitingCamera(const Camera* camera) { s_visitingCamera = camera; }

    // The running scene's default camera, or null. The scene publishes it while it runs.
    static const Camera* getDefaultCamera() { return s_defaultCamera; }
    static void setDefaultCamera(const Camera* camera) { s_defaultCamera = camera; }

    // The viewport every camera applies before it visits the scene; the GL view sets it.
    static const Viewport& getDefaultViewport() { return s_defaultViewport; }
    static void setDefaultViewport(const Viewport& viewport) { s_defaultViewport = viewport; }

    const Mat4& getViewProjectionMatrix() const { return _viewProjection; }
    void setViewProjectionMatrix(const Mat4& viewProjection) { _viewProjection = viewProjection; }
    // A world point in window points, origin at the bottom left, over the director's window
    // size.
    Vec2 project(const Vec3& src) const;

    uint32_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint32_t flag) { _cameraFlag = flag; }

    // Orders cameras within a scene: lower depth renders first.
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);
    int getRenderOrder() const;

    Scene* getCameraScene() const { return _scene; }
    // Leaves the old scene's camera list and joins the new one's; null leaves only.
    void setScene(Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    Camera() = default;

private:
    Scene* _scene = nullptr;
    uint32_t _cameraFlag = 1;
    Mat4 _viewProjection;
    int8_t _depth = -1;

    static const Camera* s_visitingCamera;
    static const Camera* s_defaultCamera;
    static Viewport s_defaultViewport;
};

} // namespace engine
