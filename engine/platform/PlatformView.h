#pragma once

namespace engine {

class GLContext;
class GLViewImpl;

// The surface a GL view draws into: a desktop window or a fixed-size headless surface. The GL
// view talks to either through this, so nothing above the view knows which it has.
class PlatformView {
public:
    virtual ~PlatformView() = default;

    // The drawable in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Drawable pixels per window point.
    virtual float getContentScaleFactor() const = 0;
    // The context the backend draws with; owned by the view.
    virtual GLContext* getGLContext() = 0;
    virtual void swapBuffers() = 0;
    // Hands what happened since the last call (touches, text, size changes) to the view.
    virtual void pollEvents(GLViewImpl& view) = 0;
    // Starts and stops text input.
    virtual void showKeyboard() = 0;
    virtual void hideKeyboard() = 0;
    // True once the user has asked to close the window.
    virtual bool isCloseRequested() const = 0;
    // Asks for a window of this size in points. The new size arrives through pollEvents, as a
    // resize by the user would; a surface that cannot change size ignores it.
    virtual void requestWindowSize(int width, int height) {}
    // Fills the screen, borderless, at its own resolution (true) or goes back to the window it
    // was. The new size arrives through pollEvents as a resize does. False when the surface
    // cannot, or the desktop refused.
    virtual bool setFullscreen(bool fullscreen) { return false; }
    virtual bool isFullscreen() const { return false; }
    // Maximised; while fullscreen, maximised once it comes back to the window.
    virtual bool isMaximized() const { return false; }
    // The window's size in points as it stands in a window, neither fullscreen nor maximised:
    // the size it comes back to. False for a surface that is not a window.
    virtual bool getRestoredSize(int& width, int& height) const { return false; }
    // Brings the window in front of the user, where the desktop allows it.
    virtual void bringToFront() {}
    // Takes the window off the screen for good, before the program has finished closing.
    virtual void hide() {}
};

}  // namespace engine
