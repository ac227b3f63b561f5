#pragma once

#include <vector>

#include "engine/base/Vec3.h"

namespace engine {

class PhysicsBody3D;

// The physics engine's collision dispatcher, as far as the world uses it: the contact
// manifolds the last step left.
class PhysicsCollisionDispatcher3D {
public:
    struct ContactPoint {
        Vec3 localPointA;
        Vec3 worldPointA;
        Vec3 localPointB;
        Vec3 worldPointB;
        Vec3 worldNormalB;
    };
    struct Manifold {
        const PhysicsBody3D* bodyA = nullptr;
        const PhysicsBody3D* bodyB = nullptr;
        std::vector<ContactPoint> points;
    };

    virtual ~PhysicsCollisionDispatcher3D() = default;

    virtual int getNumManifolds() const = 0;
    virtual const Manifold& getManifold(int index) const = 0;
};

}  // namespace engine
