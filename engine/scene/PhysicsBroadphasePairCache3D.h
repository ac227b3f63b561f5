#pragma once

namespace engine {

// The physics engine's broadphase pair cache, as far as the world uses it: the callback that
// keeps ghost objects' overlapping pairs is installed only while a collider exists.
class PhysicsBroadphasePairCache3D {
public:
    virtual ~PhysicsBroadphasePairCache3D() = default;

    virtual void setGhostPairCallbackInstalled(bool installed) = 0;
};

}  // namespace engine
