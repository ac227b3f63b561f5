/*
 * Sets up a scene with a default camera, steps its physics and navigation, and renders its node
 * tree once per visible camera. The cameras are drawn in render order, each in its own pass that
 * sets matrices, clears, draws and flushes the renderer. Physics debug lines get an extra pass
 * after all of them, while navigation debug drawing joins the pass of its chosen camera. The
 * worlds and debug cameras are retained until replaced or until the scene is destroyed.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

#include "engine/base/StringUtils.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/NavigationMesh.h"
#include "engine/scene/PhysicsWorld3D.h"

namespace engine {

Scene* Scene::create()
{
    Scene* scene = new (std::nothrow) Scene();
    if (scene == nullptr) {
        return nullptr;
    }
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::Scene()
{
    _defaultCamera = Camera::create();
    if (_eventDispatcher != nullptr) {
        _projectionListener = _eventDispatcher->addCustomEventListener(
            Director::EVENT_DIRECTOR_PROJECTION_CHANGED,
            [this](EventCustom* event) { onProjectionChanged(event); });
    }
    _positionByCorner = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    if (_defaultCamera != nullptr) {
        addChild(_defaultCamera);
    }
    if (_projectionListener != nullptr) {
        // Own reference, so the pointer is still valid when the destructor unregisters the
        // listener.
        _projectionListener->retain();
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    assignRetained(_physics3DWorld, nullptr);
    assignRetained(_physics3DDebugCamera, nullptr);
    assignRetained(_navMesh, nullptr);
    assignRetained(_navMeshDebugCamera, nullptr);
    if (_projectionListener != nullptr) {
        if (_eventDispatcher != nullptr) {
            // The listener's lambda captures this scene, so it must not stay registered once the
            // scene is gone.
            _eventDispatcher->removeEventListener(_projectionListener);
        }
        _projectionListener->release();
        _projectionListener = nullptr;
    }
    // A camera that outlives its scene must not point back at it.
    const std::vector<Camera*> cameras = _cameras;
    // Walks a copy, so the loop holds even if setScene changes _cameras.
    for (Camera* camera : cameras) {
        camera->setScene(nullptr);
    }
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

void Scene::removeAllChildren()
{
    Camera* keep = _defaultCamera;
    if (keep != nullptr) {
        // The child list may hold the last reference to the default camera, so this one carries it
        // through the removal until it is added back.
        keep->retain();
    }
    Node::removeAllChildren();
    if (keep != nullptr) {
        addChild(keep);
        keep->release();
    }
}

void Scene::onProjectionChanged(EventCustom*)
{
    // Sets the default camera up again, as its projection was made for the old settings.
    if (_defaultCamera != nullptr) {
        _defaultCamera->initDefault();
    }
}

const std::vector<Camera*>& Scene::getCameras()
{
    // Sorts only when the order is stale. The sort is stable, so cameras with equal render order
    // keep their relative places: orders 2, 0, 0 become 0, 0, 2 with the two zeros unswapped.
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

// ---- simulation worlds ----

void Scene::setNavMesh(NavigationMesh* navMesh)
{
    assignRetained(_navMesh, navMesh);
}

void Scene::setNavMeshDebugCamera(Camera* camera)
{
    assignRetained(_navMeshDebugCamera, camera);
}

void Scene::setPhysics3DWorld(PhysicsWorld3D* world)
{
    assignRetained(_physics3DWorld, world);
}

void Scene::setPhysics3DDebugCamera(Camera* camera)
{
    assignRetained(_physics3DDebugCamera, camera);
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // Physics goes first, so the navigation update runs after the step has written body transforms
    // back to the nodes.
    if (_physics3DWorld != nullptr) {
        _physics3DWorld->step(deltaTime);
    }
    if (_navMesh != nullptr) {
        _navMesh->update(deltaTime);
    }
}

// ---- rendering ----

template <typename DrawPass>
void Scene::renderPass(Renderer* renderer, Camera* camera, const Mat4& eyeTransform,
                       const Mat4* eyeProjection, DrawPass drawPass)
{
    Camera::setVisitingCamera(camera);
    if (eyeProjection != nullptr) {
        // With P as the camera's projection, eyeProjection * inverse(P) * P comes to
        // eyeProjection, so this extra factor makes the eye's projection take the place of the
        // camera's own.
        camera->setAdditionalProjection(*eyeProjection * camera->getProjectionMatrix().getInversed());
    }
    // The eye transform places the eye, and a view matrix needs the inverse. Both adjustments come
    // before the view-projection matrix is read below.
    camera->setAdditionalTransform(eyeTransform.getInversed());
    _director->pushMatrix(Director::MatrixStackType::PROJECTION);
    _director->loadMatrix(Director::MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
    camera->apply();
    camera->clearBackground();
    drawPass();
    if (renderer != nullptr) {
        // Flushes inside the pass, so the commands queued by this camera run before the next
        // camera changes the state.
        renderer->render();
    }
    _director->popMatrix(Director::MatrixStackType::PROJECTION);
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    const Mat4 transform = getTransformToParent();
    Camera* defaultFlagCamera = nullptr;
    // A copy: a draw may add or remove cameras.
    const std::vector<Camera*> cameras = getCameras();
    for (Camera* camera : cameras) {
        // A hidden camera gets no pass and cannot become the fallback for physics debug drawing.
        if (!camera->isVisible()) {
            continue;
        }
        renderPass(renderer, camera, eyeTransform, eyeProjection, [&] {
            visit(renderer, transform, 0);
            if (_navMesh != nullptr && _navMeshDebugCamera == camera) {
                _navMesh->debugDraw(renderer);
            }
        });
        // With several such cameras the last one wins, which is the one with the highest render
        // order.
        if (camera->getCameraFlag() == 1) {
            defaultFlagCamera = camera;
        }
    }
    renderPhysicsDebug(renderer, defaultFlagCamera, eyeTransform, eyeProjection);
    Camera::setVisitingCamera(nullptr);
}

void Scene::renderPhysicsDebug(Renderer* renderer, Camera* defaultFlagCamera, const Mat4& eyeTransform,
                               const Mat4* eyeProjection)
{
    if (_physics3DWorld == nullptr || !_physics3DWorld->isDebugDrawEnabled()) {
        return;
    }
    // The chosen debug camera takes precedence and is used even if hidden. Otherwise the fallback
    // may be null, when no visible camera has flag 1, and nothing is drawn.
    Camera* camera = _physics3DDebugCamera != nullptr ? _physics3DDebugCamera : defaultFlagCamera;
    if (camera == nullptr) {
        return;
    }
    renderPass(renderer, camera, eyeTransform, eyeProjection,
               [&] { _physics3DWorld->debugDraw(renderer); });
}

} // namespace engine
