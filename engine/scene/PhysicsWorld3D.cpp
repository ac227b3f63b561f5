/*
 * Runs the frame of a 3D physics world: components push node transforms to the bodies, the
 * dynamics world steps, components pull the results back, and contacts then go to the objects'
 * callbacks. Objects and components are retained while listed here. Adding, removing or changing a
 * callback only sets flags, and the next step does the scans they ask for. Without a dynamics
 * world the lists are still kept, but stepping and drawing return early.
 */
#include "engine/scene/PhysicsWorld3D.h"

#include <algorithm>
#include <new>

#include "engine/scene/PhysicsBody3D.h"
#include "engine/scene/PhysicsBroadphasePairCache3D.h"
#include "engine/scene/PhysicsCollisionDispatcher3D.h"
#include "engine/scene/PhysicsComponent3D.h"
#include "engine/scene/PhysicsDebugDrawer3D.h"
#include "engine/scene/PhysicsDynamicsWorld3D.h"
#include "engine/scene/PhysicsObject3D.h"

namespace engine {

namespace {

// Together these cap one step call at 3 / 60 = 0.05 seconds of simulated time, however long the
// frame was.
constexpr int kMaxSubSteps = 3;
constexpr float kFixedTimeStep = 1.0f / 60.0f;

}  // namespace

PhysicsWorld3D::PhysicsWorld3D() = default;

PhysicsWorld3D::~PhysicsWorld3D()
{
    for (PhysicsComponent3D* component : _components) {
        component->release();
    }
    for (PhysicsObject3D* object : _objects) {
        // The body leaves the dynamics world before the release, which may destroy the object and
        // the body it owns.
        if (_world) {
            _world->removeBody(object->getBody());
        }
        // The handler captures this world, and an object retained elsewhere can outlive it.
        object->setCallbackChangedHandler(nullptr);
        object->release();
    }
    if (_world) {
        // Members are destroyed in reverse order of declaration, so _debugDrawer goes before
        // _world. Detaching it here keeps the dynamics world from holding a dangling pointer in
        // between.
        _world->setDebugDrawer(nullptr);
    }
}

PhysicsWorld3D* PhysicsWorld3D::create()
{
    return create(nullptr);
}

PhysicsWorld3D* PhysicsWorld3D::create(std::unique_ptr<PhysicsDynamicsWorld3D> dynamicsWorld)
{
    auto* world = new (std::nothrow) PhysicsWorld3D();
    if (world == nullptr) {
        return nullptr;
    }
    world->_world = std::move(dynamicsWorld);
    world->autorelease();
    return world;
}

void PhysicsWorld3D::addPhysics3DObject(PhysicsObject3D* object)
{
    // Each object is listed once, so one retain is matched by one release.
    if (object == nullptr || std::find(_objects.begin(), _objects.end(), object) != _objects.end()) {
        return;
    }
    object->retain();
    _objects.push_back(object);
    object->setCallbackChangedHandler([this] { collisionCallbacksChanged(); });
    const bool collider = object->getObjType() == PhysicsObject3D::PhysicsObjType::COLLIDER;
    if (_world) {
        _world->addBody(object->getBody(), collider);
    }
    // Adding a rigid body cannot change whether a collider is present, so only a collider asks for
    // a new check.
    _needGhostPairCallbackChecking = _needGhostPairCallbackChecking || collider;
    _collisionCallbackChanged = true;
}

void PhysicsWorld3D::removePhysics3DObject(PhysicsObject3D* object)
{
    auto it = std::find(_objects.begin(), _objects.end(), object);
    if (it == _objects.end()) {
        return;
    }
    // The pointer stays valid after the erase because the world's reference is dropped only by the
    // release at the end.
    _objects.erase(it);
    if (_world) {
        _world->removeBody(object->getBody());
    }
    if (object->getObjType() == PhysicsObject3D::PhysicsObjType::COLLIDER) {
        // This may have been the last collider. With two listed, removing one leaves the ghost
        // pair callback installed; removing the second uninstalls it at the next step.
        _needGhostPairCallbackChecking = true;
    }
    _collisionCallbackChanged = true;
    object->setCallbackChangedHandler(nullptr);
    object->release();
}

void PhysicsWorld3D::addPhysics3DComponent(PhysicsComponent3D* component)
{
    if (component != nullptr && std::find(_components.begin(), _components.end(), component) == _components.end()) {
        component->retain();
        _components.push_back(component);
    }
}

void PhysicsWorld3D::removePhysics3DComponent(PhysicsComponent3D* component)
{
    auto it = std::find(_components.begin(), _components.end(), component);
    if (it != _components.end()) {
        _components.erase(it);
        component->release();
    }
}

// Uses _world unchecked, so the caller must have made sure there is one, as step does.
void PhysicsWorld3D::refreshGhostPairCallback()
{
    const bool anyCollider = std::any_of(_objects.begin(), _objects.end(), [](const PhysicsObject3D* object) {
        return object->getObjType() == PhysicsObject3D::PhysicsObjType::COLLIDER;
    });
    _world->getPairCache().setGhostPairCallbackInstalled(anyCollider);
    _needGhostPairCallbackChecking = false;
}

void PhysicsWorld3D::step(float deltaTime)
{
    if (!_world) {
        return;
    }
    if (_needGhostPairCallbackChecking) {
        refreshGhostPairCallback();
    }
    for (PhysicsComponent3D* component : _components) {
        component->preSimulate();
    }
    _world->stepSimulation(deltaTime, kMaxSubSteps, kFixedTimeStep);
    for (PhysicsComponent3D* component : _components) {
        component->postSimulate();
    }
    // Rescans the objects only after a change, so a world where no object has a callback skips the
    // contact walk. The flag starts out true, which makes the first step scan.
    if (_collisionCallbackChanged) {
        _needCollisionChecking = std::any_of(_objects.begin(), _objects.end(),
                                             [](const PhysicsObject3D* object) { return object->needCollisionCallback(); });
        _collisionCallbackChanged = false;
    }
    if (_needCollisionChecking) {
        checkCollisions();
    }
}

PhysicsObject3D* PhysicsWorld3D::objectOf(const void* body) const
{
    // Linear search by body address; null means the body belongs to no object listed here.
    for (PhysicsObject3D* object : _objects) {
        if (object->getBody() == body) {
            return object;
        }
    }
    return nullptr;
}

void PhysicsWorld3D::checkCollisions()
{
    if (!_world) {
        return;
    }
    const PhysicsCollisionDispatcher3D& dispatcher = _world->getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const PhysicsCollisionDispatcher3D::Manifold& manifold = dispatcher.getManifold(i);
        if (manifold.points.empty()) {
            continue;
        }
        PhysicsObject3D* a = objectOf(manifold.bodyA);
        PhysicsObject3D* b = objectOf(manifold.bodyB);
        // Both sides must be known, but one callback between them is enough to report the pair.
        if (a == nullptr || b == nullptr || (!a->needCollisionCallback() && !b->needCollisionCallback())) {
            continue;
        }
        // Both callbacks get the same info, so the object of bodyB finds itself in objB, not objA.
        const Physics3DCollisionInfo info{a, b, manifold.points};
        // Held by value: a callback may change its own object's callback.
        if (auto callback = a->getCollisionCallback()) {
            callback(info);
        }
        if (auto callback = b->getCollisionCallback()) {
            callback(info);
        }
    }
}

void PhysicsWorld3D::setDebugDrawEnable(bool enable)
{
    if (!_world) {
        return;
    }
    // Made on first use and kept when drawing is turned off, so switching back on reuses it.
    if (enable && !_debugDrawer) {
        _debugDrawer = std::make_unique<PhysicsDebugDrawer3D>();
    }
    _world->setDebugDrawer(enable ? _debugDrawer.get() : nullptr);
}

bool PhysicsWorld3D::isDebugDrawEnabled() const
{
    return _world && _world->getDebugDrawer() != nullptr;
}

void PhysicsWorld3D::debugDraw(Renderer* renderer)
{
    if (!_world || _world->getDebugDrawer() == nullptr) {
        return;
    }
    PhysicsDebugDrawer3D* drawer = _world->getDebugDrawer();
    // Drops the lines of the previous draw first; debugDrawWorld then refills the drawer through
    // drawLine, and without the clear the lines would pile up frame after frame.
    drawer->clear();
    _world->debugDrawWorld();
    drawer->draw(renderer);
}

}  // namespace engine
