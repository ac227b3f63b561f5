#pragma once

#include "engine/base/Vec3.h"

namespace engine {

class PhysicsBody3D;
class PhysicsBroadphasePairCache3D;
class PhysicsCollisionDispatcher3D;
class PhysicsDebugDrawer3D;

// The dynamics world of the physics engine behind a PhysicsWorld3D. No physics engine comes
// with the engine: whoever attaches a world brings one that implements this.
class PhysicsDynamicsWorld3D {
public:
    virtual ~PhysicsDynamicsWorld3D() = default;

    virtual void addBody(PhysicsBody3D* body, bool collider) = 0;
    virtual void removeBody(PhysicsBody3D* body) = 0;
    // Fixed steps of fixedTimeStep, at most maxSubSteps of them, covering timeStep.
    virtual void stepSimulation(float timeStep, int maxSubSteps, float fixedTimeStep) = 0;
    virtual PhysicsBroadphasePairCache3D& getPairCache() = 0;
    virtual PhysicsCollisionDispatcher3D& getDispatcher() = 0;

    // The drawer the world's debug lines go to; null stops them.
    virtual void setDebugDrawer(PhysicsDebugDrawer3D* drawer) = 0;
    virtual PhysicsDebugDrawer3D* getDebugDrawer() const = 0;
    // Sends the world's debug lines to its drawer's drawLine.
    virtual void debugDrawWorld() = 0;
};

}  // namespace engine
