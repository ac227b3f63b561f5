/*
 * Carries transforms between an owner node and a physics object's body. preSimulate writes the
 * node's world transform to the body and postSimulate brings the body's back, each only when its
 * bit in _syncFlag is set. Both go through one fixed offset, applied on the way out and undone by
 * its cached inverse on the way back.
 */
#include "engine/scene/PhysicsComponent3D.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"
#include "engine/scene/PhysicsBody3D.h"
#include "engine/scene/PhysicsObject3D.h"

namespace engine {

namespace {

// Scale has no place in a rigid transform: each basis vector becomes a unit vector.
Mat4 withNormalisedBasis(Mat4 m)
{
    for (int column = 0; column < 3; ++column) {
        float* axis = m.m + column * 4;
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        // A zero-length axis stays as it is, which avoids dividing by zero; (0, 3, 4) has length 5
        // and becomes (0, 0.6, 0.8).
        if (length > 0.0f) {
            axis[0] /= length;
            axis[1] /= length;
            axis[2] /= length;
        }
    }
    return m;
}

}  // namespace

const char* const PhysicsComponent3D::COMPONENT_NAME = "___PhysicsComponent3D___";

PhysicsComponent3D* PhysicsComponent3D::create(PhysicsObject3D* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics)
{
    auto* component = new (std::nothrow) PhysicsComponent3D();
    if (component == nullptr) {
        return nullptr;
    }
    component->setName(COMPONENT_NAME);
    // A null object is accepted: both sync methods then return early. Otherwise the reference
    // taken here is the one the destructor releases.
    if (physicsObj != nullptr) {
        physicsObj->retain();
        component->_physics3DObj = physicsObj;
    }
    component->setTransformInPhysics(translateInPhysics, rotInPhysics);
    component->autorelease();
    return component;
}

PhysicsComponent3D::~PhysicsComponent3D()
{
    if (_physics3DObj != nullptr) {
        _physics3DObj->release();
    }
}

void PhysicsComponent3D::setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    Mat4 rotation;
    Mat4::createRotation(rotInPhysics, &rotation);
    Mat4 translation;
    Mat4::createTranslation(translateInPhysics.x, translateInPhysics.y, translateInPhysics.z, &translation);
    // Rotation applies first, then translation, so the translation is not turned by the rotation.
    _transformInPhysics = translation * rotation;
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

void PhysicsComponent3D::preSimulate()
{
    if ((_syncFlag & NODE_TO_PHYSICS) == 0 || _physics3DObj == nullptr || _owner == nullptr) {
        return;
    }
    const auto type = _physics3DObj->getObjType();
    if (type != PhysicsObject3D::PhysicsObjType::RIGID_BODY && type != PhysicsObject3D::PhysicsObjType::COLLIDER) {
        return;
    }
    _physics3DObj->getBody()->setWorldTransform(withNormalisedBasis(_owner->getTransformToWorld()) * _transformInPhysics);
}

void PhysicsComponent3D::postSimulate()
{
    if ((_syncFlag & PHYSICS_TO_NODE) == 0 || _physics3DObj == nullptr || _owner == nullptr) {
        return;
    }
    // Without a parent the identity stays, so world space serves as the parent's space.
    Mat4 parentFromWorld = Mat4::IDENTITY;
    if (const Node* parent = _owner->getParent()) {
        parentFromWorld = parent->getTransformFromWorld();
    }
    const Mat4 local =
        parentFromWorld * withNormalisedBasis(_physics3DObj->getBody()->getWorldTransform()) * _invTransformInPhysics;
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    local.decompose(&scale, &rotation, &translation);
    rotation.normalize();
    // The decomposed scale is dropped, so the node keeps its own. Under a parent at the origin
    // scaled by 2, a body at x = 10 with no offset puts the node at x = 5.
    _owner->setPosition3D(translation);
    _owner->setRotationQuat(rotation);
}

}  // namespace engine
