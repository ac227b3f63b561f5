#pragma once

#include <cstdint>

#include "engine/base/Mat4.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Node.h"

namespace engine {

class Scene;

// A node that supplies the view a scene is drawn with: a projection, and through its world
// transform a view matrix. While a scene renders or a touch is offered camera by camera, the
// camera in use is published here, and a node takes part only when its camera mask shares a
// bit with that camera's flag. A camera joins its scene's camera list when it enters and
// leaves it when it exits.
class Camera : public Node {
public:
    enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    // A camera set up from the director's projection setting, at depth 0.
    static Camera* create();

    ~Camera() override;

    // The camera the running render draws with; null outside a render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }
    // Set around each camera's pass and cleared afterwards.
    static void setVisitingCamera(const Camera* camera) { s_visitingCamera = camera; }

    // The running scene's default camera, or null when no scene runs.
    static Camera* getDefaultCamera();

    // The viewport every camera applies before it visits the scene; the GL view sets it.
    static const Viewport& getDefaultViewport() { return s_defaultViewport; }
    static void setDefaultViewport(const Viewport& viewport) { s_defaultViewport = viewport; }

    // Orthographic over the window (depth -1024..1024) in 2D, a 60-degree perspective from
    // the eye distance in 3D; any other setting leaves the camera as it is.
    bool initDefault();
    // Turns the camera, where it stands, to face the target.
    void lookAt(const Vec3& target, const Vec3& up);

    Type getType() const { return _type; }
    float getFieldOfView() const { return _fieldOfView; }
    float getZoomX() const { return _zoomX; }
    float getZoomY() const { return _zoomY; }
    float getAspectRatio() const { return _aspectRatio; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const;
    // Projection times view, made again only when the world transform or projection changed.
    const Mat4& getViewProjectionMatrix() const;
    // Multiplies into the projection (an eye projection in front of the camera's own).
    void setAdditionalProjection(const Mat4& matrix);
    // The camera moved since the last frame; drawing classes read it.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // A world point in window points, origin at the bottom left, over the director's window
    // size.
    Vec2 project(const Vec3& src) const;
    // A window point with depth (0..1 maps to near..far) back into the world.
    Vec3 unproject(const Vec3& src) const;
    void unprojectInViewport(const Size& viewport, const Vec3& src, Vec3* dst) const;
    // Distance in front of the camera of the translation of the given transform.
    float getDepthInView(const Mat4& transform) const;

    uint32_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint32_t flag)
    {
        _cameraFlag = flag;
        SceneChanges::note();
    }

    // Orders cameras within a scene: lower depth renders first.
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);
    int getRenderOrder() const;

    Scene* getCameraScene() const { return _scene; }
    // Leaves the old scene's camera list and joins the new one's; null leaves only.
    void setScene(Scene* scene);

    // Publishes the move flag for this frame and hands the default viewport to the renderer.
    void apply();
    // Cameras here have no background brush, so there is nothing to clear.
    void clearBackground();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Camera() = default;

private:
    void initOrthographicDefault(const Size& size);
    void initPerspectiveDefault(const Size& size, float zeye);
    void refreshView() const;

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _worldTransformSeen;
    mutable Mat4 _viewProjection;
    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0.0f;
    float _zoomX = 0.0f;
    float _zoomY = 0.0f;
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    uint32_t _cameraFlag = 1;
    int8_t _depth = -1;

    static const Camera* s_visitingCamera;
    static Viewport s_defaultViewport;
};

} // namespace engine
