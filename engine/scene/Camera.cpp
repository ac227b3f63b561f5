#include "engine/scene/Camera.h"

#include <algorithm>
#include <new>

#include "engine/base/Size.h"
#include "engine/base/Vec4.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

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
    camera->setDepth(0);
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

Camera::~Camera()
{
    setScene(nullptr);
    if (s_visitingCamera == this) {
        s_visitingCamera = nullptr;
    }
    if (s_defaultCamera == this) {
        s_defaultCamera = nullptr;
    }
}

void Camera::setDepth(int8_t depth)
{
    if (_depth == depth) {
        return;
    }
    _depth = depth;
    if (_scene != nullptr) {
        _scene->_cameraOrderDirty = true;
    }
}

int Camera::getRenderOrder() const
{
    return 127 * 256 + _depth;
}

void Camera::setScene(Scene* scene)
{
    if (_scene == scene) {
        return;
    }
    if (_scene != nullptr) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) {
            cameras.erase(it);
        }
    }
    _scene = scene;
    if (_scene != nullptr) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            _scene->_cameraOrderDirty = true;
        }
    }
}

void Camera::onEnter()
{
    if (_scene == nullptr) {
        if (Scene* scene = getScene()) {
            setScene(scene);
        }
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

} // namespace engine
