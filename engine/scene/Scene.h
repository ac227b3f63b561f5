#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Camera;
class EventCustom;
class EventListenerCustom;
class NavigationMesh;
class PhysicsWorld3D;

// The root of a running tree. A scene owns a default camera (also its child), keeps the list
// of the cameras that entered it in render order, and draws itself once per visible camera.
// The default camera follows the director's projection: it is set up again whenever the
// projection changes.
class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;

    bool init() override;
    std::string getDescription() const override;
    // The default camera survives: it is put back as the only child.
    void removeAllChildren() override;
    using Node::removeAllChildren;

    // Each visible camera in render order draws the whole scene and has its commands drawn
    // before the next camera visits. The eye transform and projection (may be null) let a
    // caller look through the cameras from elsewhere.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);

    // Sorted by render order first when a camera joined or changed depth; cameras of equal
    // order keep the order they entered in. Not retained.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }

    // Steps whichever simulation worlds the scene holds; without any it does nothing.
    void stepPhysicsAndNavigation(float deltaTime);

    // Optional simulation worlds, held with one reference each; nothing in the engine makes
    // them. The debug camera is the one whose pass draws the world's debug view.
    NavigationMesh* getNavMesh() const { return _navMesh; }
    void setNavMesh(NavigationMesh* navMesh);
    void setNavMeshDebugCamera(Camera* camera);
    PhysicsWorld3D* getPhysics3DWorld() const { return _physics3DWorld; }
    void setPhysics3DWorld(PhysicsWorld3D* world);
    void setPhysics3DDebugCamera(Camera* camera);

protected:
    Scene();

    void onProjectionChanged(EventCustom* event);

private:
    // Cameras join and leave the list themselves as they enter and exit.
    friend class Camera;

    // One camera's pass: its view-projection on the director's projection stack, its
    // viewport, then `drawPass`, then the queued commands drawn.
    template <typename DrawPass>
    void renderPass(Renderer* renderer, Camera* camera, const Mat4& eyeTransform,
                    const Mat4* eyeProjection, DrawPass drawPass);
    void renderPhysicsDebug(Renderer* renderer, Camera* defaultFlagCamera, const Mat4& eyeTransform,
                            const Mat4* eyeProjection);

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionListener = nullptr;
    PhysicsWorld3D* _physics3DWorld = nullptr;
    Camera* _physics3DDebugCamera = nullptr;
    NavigationMesh* _navMesh = nullptr;
    Camera* _navMeshDebugCamera = nullptr;
};

} // namespace engine
