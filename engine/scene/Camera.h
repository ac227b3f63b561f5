#pragma once

#include <cstdint>

#include "engine/base/Mat4.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Node.h"

namespace engine {

// A node that supplies the view a scene is drawn with. While a scene renders, the camera in
// use is published here, and every node's visit tests its camera mask against that camera's
// flag. So far this holds only that rule; projections and the view matrix join it with the
// scene's render.
class Camera : public Node {
public:
    static Camera* create();

    // The camera the running render draws with; null outside a render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }
    // The scene's render sets this around each camera's pass and clears it afterwards.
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

protected:
    Camera() = default;

private:
    uint32_t _cameraFlag = 1;
    Mat4 _viewProjection;

    static const Camera* s_visitingCamera;
    static const Camera* s_defaultCamera;
    static Viewport s_defaultViewport;
};

} // namespace engine
