#include "engine/scene/PhysicsWorld3D.h"

#include <new>

namespace engine {

PhysicsWorld3D* PhysicsWorld3D::create()
{
    auto* world = new (std::nothrow) PhysicsWorld3D();
    if (world != nullptr) {
        world->autorelease();
    }
    return world;
}

void PhysicsWorld3D::step(float)
{
    ++_steps;
}

void PhysicsWorld3D::debugDraw(Renderer*)
{
}

} // namespace engine
