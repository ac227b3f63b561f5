#pragma once

#include "engine/base/Mat4.h"

namespace engine {

// A body of the physics engine behind a world: a rigid body, which takes a transform through
// its motion state, or a ghost object, which takes it directly.
class PhysicsBody3D {
public:
    virtual ~PhysicsBody3D() = default;

    virtual Mat4 getWorldTransform() const = 0;
    virtual void setWorldTransform(const Mat4& transform) = 0;
};

}  // namespace engine
