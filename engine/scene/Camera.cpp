#include "engine/scene/Camera.h"

#include <new>

namespace engine {

const Camera* Camera::s_visitingCamera = nullptr;

Camera* Camera::create()
{
    Camera* camera = new (std::nothrow) Camera();
    if (camera == nullptr) {
        return nullptr;
    }
    if (!camera->init()) {
        delete camera;
        return nullptr;
    }
    camera->autorelease();
    return camera;
}

} // namespace engine
