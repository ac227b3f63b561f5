#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class EventTouch;
class Mat4;
class Renderer;
class Scene;
class Touch;

enum class ResolutionPolicy {
    STRETCH = 0,
    COVER = 1,
    CONTAIN = 2,
    MATCH_HEIGHT = 3,
    MATCH_WIDTH = 4,
    UNSET = 5,
};

// What the drawable surface is asked for.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

// The platform-neutral view: the drawable's size in pixels (the frame), the size the game is
// laid out in (the design resolution) and how one maps onto the other. Viewports, scissor
// rectangles and touches pass through here between design units and pixels. Platform views
// hand raw touch ids with pixel positions (origin top left, y down) to the handlers below.
class GLView : public Ref {
public:
    static constexpr int MAX_TOUCH_SLOTS = 15;

    virtual void end() = 0;
    virtual bool isReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setKeyboardVisible(bool open) = 0;
    // Called by the director once per frame, before its update events.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // A view whose design size is still unset takes the frame size as its design size.
    virtual void setFrameSize(float width, float height);

    virtual bool setContentScaleFactor(float scaleFactor) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    virtual Rect getSafeAreaRect() const { return getVisibleRect(); }

    // A zero width or height is ignored.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled() const;
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& name) { _viewName = name; }
    const std::string& getViewName() const { return _viewName; }

    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[],
                                    const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[],
                                   const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[],
                                   const float ys[], const float forces[],
                                   const float maxForces[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[],
                                  const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[],
                                     const float ys[]);

    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // A frame pixel (y down) in design units (y down).
    Vec2 convertFramePoint(float x, float y) const;

    // Draws the scene camera by camera with the identity eye transform. Where the design area
    // does not fill the frame, the frame is cleared to opaque black first.
    void renderScene(Scene* scene, Renderer* renderer);

    static void setGLContextAttrs(const GLContextAttrs& attrs) { s_glContextAttrs = attrs; }
    static const GLContextAttrs& getGLContextAttrs() { return s_glContextAttrs; }

    // The touches in use (points in design units, y down); the table is shared by every view.
    static const Touch* getTouchInSlot(int slot);
    static int getUsedTouchSlotCount();
    // Forgets every touch, as when the view goes away.
    static void resetTouchSlots();

protected:
    GLView() = default;
    ~GLView() override = default;

    void updateDesignResolutionSize();
    // Hands a touch event to the director's first dispatcher. Touches that end are released
    // after the call: a listener that keeps one retains it.
    virtual void dispatchTouchEvent(EventTouch& event);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;

private:
    bool leavesBars() const;
    void handleTouchesOfEndOrCancel(int code, int num, const intptr_t ids[],
                                    const float xs[], const float ys[]);
    // Points in pixels, truncated toward zero; negative sizes become 0.
    void toPixels(float x, float y, float w, float h, int& px, int& py, unsigned int& pw,
                  unsigned int& ph) const;

    static GLContextAttrs s_glContextAttrs;
};

}  // namespace engine
