#include "engine/scene/Camera.h"

#include <new>

#include "engine/base/Size.h"
#include "engine/base/Vec4.h"
#include "engine/core/Director.h"

namespace engine {

const Camera* Camera::s_visitingCamera = nullptr;
const Camera* Camera::s_defaultCamera = nullptr;
Viewport Camera::s_defaultViewport;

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

Vec2 Camera::project(const Vec3& src) const
{
    Vec4 clip;
    _viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    if (clip.w != 0.0f) {
        clip.x /= clip.w;
        clip.y /= clip.w;
    }
    const Size window = Director::getInstance()->getWinSize();
    return Vec2((clip.x + 1.0f) * 0.5f * window.width, (clip.y + 1.0f) * 0.5f * window.height);
}

} // namespace engine
