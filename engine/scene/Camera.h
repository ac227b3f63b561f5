#pragma once

#include <cstdint>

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

    uint32_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint32_t flag) { _cameraFlag = flag; }

protected:
    Camera() = default;

private:
    uint32_t _cameraFlag = 1;

    static const Camera* s_visitingCamera;
};

} // namespace engine
