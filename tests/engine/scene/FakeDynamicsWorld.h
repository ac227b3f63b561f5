// A stand-in for a physics engine: bodies move by their velocity each step, contacts are what
// the test says they are, and the debug view is one upward line per body.
#pragma once

#include <vector>

#include "engine/base/Mat4.h"
#include "engine/scene/PhysicsBody3D.h"
#include "engine/scene/PhysicsBroadphasePairCache3D.h"
#include "engine/scene/PhysicsCollisionDispatcher3D.h"
#include "engine/scene/PhysicsDebugDrawer3D.h"
#include "engine/scene/PhysicsDynamicsWorld3D.h"

namespace engine::test {

// A body that is nothing but a transform and a velocity. The position sits in elements 12 to 14 of
// the matrix, which the world's step advances and position() reads back.
class FakeBody : public PhysicsBody3D {
public:
    Mat4 transform;
    // Distance per unit of time step: an x of 2 over a step of 0.5 moves the body by 1.
    Vec3 velocity;

    Mat4 getWorldTransform() const override { return transform; }
    void setWorldTransform(const Mat4& t) override { transform = t; }
    Vec3 position() const { return Vec3(transform.m[12], transform.m[13], transform.m[14]); }
};

// One object plays the world, its pair cache and its dispatcher, so the getters for the latter two
// return the object itself and a test can inspect everything in one place.
class FakeDynamicsWorld : public PhysicsDynamicsWorld3D,
                          public PhysicsBroadphasePairCache3D,
                          public PhysicsCollisionDispatcher3D {
public:
    struct StepCall {
        float timeStep;
        int maxSubSteps;
        float fixedTimeStep;
    };

    std::vector<PhysicsBody3D*> bodies;
    std::vector<StepCall> steps;
    // One entry per call in call order, repeats included, so redundant installs show up too.
    std::vector<bool> ghostCallbackChanges;
    std::vector<Manifold> manifolds;

    void addBody(PhysicsBody3D* body, bool) override { bodies.push_back(body); }
    // Erases every entry equal to the pointer and does nothing if there is none. Bodies are not
    // owned, so none is deleted.
    void removeBody(PhysicsBody3D* body) override { std::erase(bodies, body); }
    void stepSimulation(float timeStep, int maxSubSteps, float fixedTimeStep) override
    {
        // The substep arguments are only recorded; the motion below applies the whole time step at
        // once.
        steps.push_back({timeStep, maxSubSteps, fixedTimeStep});
        for (PhysicsBody3D* body : bodies) {
            // The cast is unchecked, so only FakeBody objects may be added to this world.
            auto* fake = static_cast<FakeBody*>(body);
            fake->transform.m[12] += fake->velocity.x * timeStep;
            fake->transform.m[13] += fake->velocity.y * timeStep;
            fake->transform.m[14] += fake->velocity.z * timeStep;
        }
    }
    PhysicsBroadphasePairCache3D& getPairCache() override { return *this; }
    PhysicsCollisionDispatcher3D& getDispatcher() override { return *this; }
    void setDebugDrawer(PhysicsDebugDrawer3D* drawer) override { _drawer = drawer; }
    PhysicsDebugDrawer3D* getDebugDrawer() const override { return _drawer; }
    void debugDrawWorld() override
    {
        for (PhysicsBody3D* body : bodies) {
            // A body at (1, 2, 3) gives a red line from there to (1, 3, 3). A drawer must be set
            // before this runs with bodies present.
            const Vec3 at = static_cast<FakeBody*>(body)->position();
            _drawer->drawLine(at, at + Vec3(0.0f, 1.0f, 0.0f), Color4F(1.0f, 0.0f, 0.0f, 1.0f));
        }
    }

    void setGhostPairCallbackInstalled(bool installed) override { ghostCallbackChanges.push_back(installed); }

    int getNumManifolds() const override { return static_cast<int>(manifolds.size()); }
    // The index must lie in 0 to getNumManifolds() - 1, and the reference holds only until the
    // vector is changed.
    const Manifold& getManifold(int index) const override { return manifolds[static_cast<std::size_t>(index)]; }

private:
    PhysicsDebugDrawer3D* _drawer = nullptr;
};

}  // namespace engine::test
