#pragma once

#include "engine/base/Mat4.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vec3.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsObject3D;

// Ties a node to a physics object: the node's transform goes to the body before the step and
// the body's comes back to the node after it.
class PhysicsComponent3D : public Component {
public:
    enum PhysicsSyncFlag { NONE = 0, NODE_TO_PHYSICS = 1, PHYSICS_TO_NODE = 2, NODE_AND_NODE = 3 };

    static const char* const COMPONENT_NAME;

    static PhysicsComponent3D* create(PhysicsObject3D* physicsObj, const Vec3& translateInPhysics = Vec3::ZERO,
                                      const Quaternion& rotInPhysics = Quaternion::IDENTITY);
    ~PhysicsComponent3D() override;

    PhysicsObject3D* getPhysics3DObject() const { return _physics3DObj; }
    // Where the body sits relative to the node.
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhysics);
    void setSyncFlag(int flag) { _syncFlag = flag; }
    int getSyncFlag() const { return _syncFlag; }

    void preSimulate();
    void postSimulate();

private:
    PhysicsComponent3D() = default;

    PhysicsObject3D* _physics3DObj = nullptr;
    int _syncFlag = NODE_AND_NODE;
    // From the body to the node, and from the node to the body.
    Mat4 _invTransformInPhysics;
    Mat4 _transformInPhysics;
};

}  // namespace engine
