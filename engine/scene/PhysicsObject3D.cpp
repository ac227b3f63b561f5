/*
 * Wraps a body in a reference-counted object that owns it, and passes word of callback changes to
 * whichever world installed a handler.
 */
#include "engine/scene/PhysicsObject3D.h"

#include <new>

#include "engine/scene/PhysicsBody3D.h"

namespace engine {

PhysicsObject3D* PhysicsObject3D::create(PhysicsObjType type, std::unique_ptr<PhysicsBody3D> body)
{
    // Refusing a null body here means getBody never returns null on a created object.
    if (!body) {
        return nullptr;
    }
    auto* object = new (std::nothrow) PhysicsObject3D();
    if (object == nullptr) {
        return nullptr;
    }
    object->_type = type;
    object->_body = std::move(body);
    object->autorelease();
    return object;
}

PhysicsObject3D::~PhysicsObject3D() = default;

void PhysicsObject3D::setCollisionCallback(const CollisionCallbackFunc& callback)
{
    _collisionCallback = callback;
    if (_callbackChanged) {
        _callbackChanged();
    }
}

}  // namespace engine
