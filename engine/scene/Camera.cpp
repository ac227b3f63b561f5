/*
 * Turns a node's place in the world into the matrices a scene is drawn with, and keeps the camera
 * registered with its scene. The view is the inverse of the world transform and is derived lazily:
 * each getter compares the current transform with the last one seen and rebuilds only on a
 * difference. Projection changes raise _viewProjectionDirty, which the next
 * getViewProjectionMatrix clears. Projecting and unprojecting points both go through that combined
 * matrix. Changes to depth or scene mark the scene's camera order as dirty.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/Quaternion.h"
#include "engine/base/Size.h"
#include "engine/base/Vec4.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/scene/Scene.h"

namespace engine {

const Camera* Camera::s_visitingCamera = nullptr;
Viewport Camera::s_defaultViewport;

Camera* Camera::create()
{
    Camera* camera = new (std::nothrow) Camera();
    if (camera == nullptr) {
        return nullptr;
    }
    camera->initDefault();
    camera->autorelease();
    // A new camera starts at depth -1, so this is a real change; with no scene joined yet there is
    // no order to mark.
    camera->setDepth(0);
    return camera;
}

Camera::~Camera()
{
    // The scene's list holds plain pointers, so the camera has to take itself out before it goes,
    // and likewise clear the published pointer below.
    setScene(nullptr);
    if (s_visitingCamera == this) {
        s_visitingCamera = nullptr;
    }
}

Camera* Camera::getDefaultCamera()
{
    Director* director = Director::getInstance();
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    return scene != nullptr ? scene->getDefaultCamera() : nullptr;
}

// ---- projections ----

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
        initOrthographicDefault(size);
        break;
    case Director::Projection::_3D:
        initPerspectiveDefault(size, director->getZEye());
        break;
    default:
        break;
    }
    return true;
}

void Camera::initOrthographicDefault(const Size& size)
{
    SceneChanges::note();
    // With the camera at the origin and the volume running from 0 to the window size, one world
    // unit is one window point and (0, 0) is the bottom left corner.
    _zoomX = size.width;
    _zoomY = size.height;
    _nearPlane = -1024.0f;
    _farPlane = 1024.0f;
    Mat4::createOrthographicOffCenter(0.0f, _zoomX, 0.0f, _zoomY, _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _type = Type::ORTHOGRAPHIC;
    // Position and rotation are reset too, since a camera that was in perspective before would
    // otherwise keep its old eye point.
    setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
    setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
}

void Camera::initPerspectiveDefault(const Size& size, float zeye)
{
    SceneChanges::note();
    _fieldOfView = 60.0f;
    _aspectRatio = size.width / size.height;
    _nearPlane = 10.0f;
    // The eye is zeye away from the plane z = 0, so content stays visible down to half a window
    // height behind that plane. With a height of 640 and a zeye of 500 the far plane is at 820.
    _farPlane = zeye + size.height / 2.0f;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _type = Type::PERSPECTIVE;
    // The position must be set before lookAt, which measures the direction from it.
    setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
    lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
}

// Builds three perpendicular axes and turns them into a rotation. The z axis points from the
// target back to the camera, because a camera looks down its negative z. From (0, 0, 5) towards
// the origin with up (0, 1, 0) the axes come out as x, y and z themselves, so there is no
// rotation. The target is in the parent's space, like the position, and up must not be parallel to
// the viewing direction.
void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    const Vec3 upAxis = up.getNormalized();
    Vec3 zAxis = getPosition3D() - target;
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    // The matrix is stored by columns, so each axis fills four consecutive elements.
    const Vec3* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int column = 0; column < 3; ++column) {
        rotation.m[column * 4 + 0] = axes[column]->x;
        rotation.m[column * 4 + 1] = axes[column]->y;
        rotation.m[column * 4 + 2] = axes[column]->z;
        rotation.m[column * 4 + 3] = 0.0f;
    }
    Quaternion quat;
    Quaternion::createFromRotationMatrix(rotation, &quat);
    quat.normalize();
    setRotationQuat(quat);
}

// Nothing tells the camera that a parent has moved, so the world transform is polled here. The
// cached matrices are mutable to let the const getters do this.
void Camera::refreshView() const
{
    const Mat4 world = getTransformToWorld();
    // Bitwise, so a transform that merely compares equal within tolerance still counts as moved.
    if (std::memcmp(world.m, _worldTransformSeen.m, sizeof world.m) != 0) {
        _viewProjectionDirty = true;
        _worldTransformSeen = world;
        _view = world.getInversed();
    }
}

const Mat4& Camera::getViewMatrix() const
{
    refreshView();
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // This has to come before the flag is tested, because a moved transform raises the flag here.
    refreshView();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& matrix)
{
    SceneChanges::note();
    // The new matrix goes on the left, so it acts after the existing projection, and repeated
    // calls add up.
    _projection = matrix * _projection;
    _viewProjectionDirty = true;
    getViewProjectionMatrix();
}

// ---- points ----

Vec2 Camera::project(const Vec3& src) const
{
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // The perspective divide brings the visible range to -1..1; a w of 0 has no quotient, so the
    // point is then left undivided. In a window 960 wide, x = 0 maps to 480 and x = -1 to 0.
    if (clip.w != 0.0f) {
        clip.x /= clip.w;
        clip.y /= clip.w;
    }
    const Size window = Director::getInstance()->getWinSize();
    return Vec2((clip.x + 1.0f) * 0.5f * window.width, (clip.y + 1.0f) * 0.5f * window.height);
}

Vec3 Camera::unproject(const Vec3& src) const
{
    Vec3 dst;
    unprojectInViewport(Director::getInstance()->getWinSize(), src, &dst);
    return dst;
}

void Camera::unprojectInViewport(const Size& viewport, const Vec3& src, Vec3* dst) const
{
    // Runs project backwards: window to 0..1, then to -1..1, then through the inverse matrix. In a
    // viewport 960 wide, x = 480 becomes 0.5 and then 0.
    Vec4 screen(src.x / viewport.width, src.y / viewport.height, src.z, 1.0f);
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;
    getViewProjectionMatrix().getInversed().transformVector(screen, &screen);
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    *dst = Vec3(screen.x, screen.y, screen.z);
}

float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4 view = getTransformToWorld().getInversed();
    const float x = transform.m[12];
    const float y = transform.m[13];
    const float z = transform.m[14];
    // Only the z row of the view matrix is needed, negated because points in front have negative
    // view z. For an unrotated camera at z = 10 and a translation at z = 4 this gives -(4 - 10) =
    // 6.
    return -(view.m[2] * x + view.m[6] * y + view.m[10] * z + view.m[14]);
}

// ---- order and scene ----

void Camera::setDepth(int8_t depth)
{
    SceneChanges::note();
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
    // A fixed base plus the depth, so the order follows the depth: -1 gives 32511 and 0 gives
    // 32512.
    return 127 * 256 + _depth;
}

void Camera::setScene(Scene* scene)
{
    SceneChanges::note();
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
        // The search keeps a camera from being listed twice, and the order is marked only when one
        // is really added.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            _scene->_cameraOrderDirty = true;
        }
    }
}

void Camera::apply()
{
    _viewProjectionUpdated = _transformUpdated;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->setViewport(s_defaultViewport.x, s_defaultViewport.y, s_defaultViewport.width,
                              s_defaultViewport.height);
    }
}

void Camera::clearBackground()
{
}

// ---- lifecycle ----

void Camera::onEnter()
{
    // A camera already given a scene through setScene keeps it; otherwise it joins the scene it
    // was placed in.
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

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Copied before Node::visit, so the flag shows the transform state as it was on entry.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace engine
