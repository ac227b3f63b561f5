#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/PhysicsCollisionDispatcher3D.h"

namespace engine {

class PhysicsBody3D;
class PhysicsObject3D;

// Who touched whom in a step, and where.
struct Physics3DCollisionInfo {
    PhysicsObject3D* objA = nullptr;
    PhysicsObject3D* objB = nullptr;
    std::vector<PhysicsCollisionDispatcher3D::ContactPoint> collisionPointList;
};

// One body of a physics world: a rigid body that moves by the simulation, or a collider that
// only reports what overlaps it.
class PhysicsObject3D : public Ref {
public:
    enum class PhysicsObjType { UNKNOWN = 0, RIGID_BODY = 1, COLLIDER = 2 };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    static PhysicsObject3D* create(PhysicsObjType type, std::unique_ptr<PhysicsBody3D> body);
    ~PhysicsObject3D() override;

    PhysicsObjType getObjType() const { return _type; }
    PhysicsBody3D* getBody() const { return _body.get(); }

    void setCollisionCallback(const CollisionCallbackFunc& callback);
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    // The world this object is in tells it when the set of callbacks changes.
    void setCallbackChangedHandler(std::function<void()> handler) { _callbackChanged = std::move(handler); }

private:
    PhysicsObject3D() = default;

    PhysicsObjType _type = PhysicsObjType::UNKNOWN;
    std::unique_ptr<PhysicsBody3D> _body;
    CollisionCallbackFunc _collisionCallback;
    std::function<void()> _callbackChanged;
};

}  // namespace engine
