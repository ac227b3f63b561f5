#pragma once

#include <cstdint>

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
    int8_t _depth = -1;

    static const Camera* s_visitingCamera;
};

} // namespace engine
