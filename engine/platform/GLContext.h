#pragma once

namespace engine {

// The GL ES 3 context the renderer draws with. A window host and the headless host each make
// one; the renderer never learns which, apart from whether there is a window to present to.
class GLContext {
public:
    virtual ~GLContext();

    virtual bool makeCurrent() = 0;
    // Shows what was presented into the window's framebuffer; nothing when headless.
    virtual void swapBuffers() = 0;
    virtual bool hasWindow() const = 0;
    // The window framebuffer in pixels; 0 x 0 when headless.
    virtual int getFramebufferWidth() const = 0;
    virtual int getFramebufferHeight() const = 0;
};

}  // namespace engine
