#pragma once

#include <memory>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class PhysicsComponent3D;
class PhysicsDebugDrawer3D;
class PhysicsDynamicsWorld3D;
class PhysicsObject3D;
class Renderer;

// A scene's 3D physics world over the dynamics world of a physics engine the caller brings
// (none comes with the engine). The scene steps it once a frame and draws its debug lines
// while it has a debug drawer.
class PhysicsWorld3D : public Ref {
public:
    // A world with no dynamics world behind it: stepping does nothing and nothing is drawn.
    static PhysicsWorld3D* create();
    static PhysicsWorld3D* create(std::unique_ptr<PhysicsDynamicsWorld3D> dynamicsWorld);
    ~PhysicsWorld3D() override;

    void addPhysics3DObject(PhysicsObject3D* object);
    void removePhysics3DObject(PhysicsObject3D* object);
    void addPhysics3DComponent(PhysicsComponent3D* component);
    void removePhysics3DComponent(PhysicsComponent3D* component);

    // Does nothing without a dynamics world.
    void step(float deltaTime);
    void debugDraw(Renderer* renderer);
    // Calls the collision callbacks of every pair in contact after the step.
    void checkCollisions();

    // Gives the dynamics world a debug drawer, or takes it away.
    void setDebugDrawEnable(bool enable);
    // Only a world with a debug drawer draws its debug view.
    bool isDebugDrawEnabled() const;
    PhysicsDynamicsWorld3D* getDynamicsWorld() const { return _world.get(); }
    const PhysicsDebugDrawer3D* getDebugDrawer() const { return _debugDrawer.get(); }

private:
    PhysicsWorld3D();
    void refreshGhostPairCallback();
    PhysicsObject3D* objectOf(const void* body) const;
    void collisionCallbacksChanged() { _collisionCallbackChanged = true; }

    std::unique_ptr<PhysicsDynamicsWorld3D> _world;
    std::vector<PhysicsObject3D*> _objects;
    std::vector<PhysicsComponent3D*> _components;
    bool _needGhostPairCallbackChecking = false;
    bool _collisionCallbackChanged = true;
    bool _needCollisionChecking = false;
    std::unique_ptr<PhysicsDebugDrawer3D> _debugDrawer;
};

}  // namespace engine
