#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Renderer;

// A scene's 3D physics world. No physics engine is part of this system, so a world has no
// dynamics world behind it: stepping does nothing and there is no debug drawer. The scene's
// hooks call it all the same so that one can be attached.
class PhysicsWorld3D : public Ref {
public:
    static PhysicsWorld3D* create();

    // Does nothing without a dynamics world.
    void step(float deltaTime);
    void debugDraw(Renderer* renderer);
    // Only a world with a debug drawer draws its debug view.
    bool isDebugDrawEnabled() const { return false; }
    unsigned int getStepCount() const { return _steps; }

private:
    PhysicsWorld3D() = default;

    unsigned int _steps = 0;
};

} // namespace engine
