#pragma once

#include <memory>
#include <string>

#include "engine/platform/PlatformView.h"
#include "engine/platform/sdl/SDLEventHandler.h"

struct SDL_Window;

namespace engine {

class SDLGLContext;

// A resizable SDL window with a GL ES 3 context. Its drawable is the window's size in pixels
// (more than its size in points on high-density screens), or the window's size in points
// times a render scale of the caller's: presenting stretches the drawable over the window.
class SDLWindowView : public PlatformView {
public:
    // What the desktop knows the window by: its title, the application id its desktop entry is
    // named after (the X11 window class and the Wayland app id, so that the running window and
    // the entry show as one) and the picture on its frame and task bar.
    struct Identity {
        std::string title;
        // Empty: SDL's own (the program's name). A class or app id already set in the
        // environment (SDL_VIDEO_X11_WMCLASS, SDL_VIDEO_WAYLAND_WMCLASS) is kept.
        std::string applicationId;
        // A PNG, resolved through the file utilities; empty or unreadable: no icon.
        std::string iconFile;
    };

    // How the window opens: on which display (centred on it), maximised, fullscreen. Left
    // fullscreen, it comes back to its size in points, maximised if it was.
    struct Placement {
        // A display that is not there: the first.
        int display = 0;
        bool maximized = false;
        bool fullscreen = false;
    };

    // Starts SDL's video and hands the context to the backend. Null, with a log line, when
    // there is no display or no GL ES 3.
    static std::unique_ptr<SDLWindowView> create(const Identity& identity, int width, int height,
                                                 const Placement& placement);
    static std::unique_ptr<SDLWindowView> create(const Identity& identity, int width, int height);
    static std::unique_ptr<SDLWindowView> create(const std::string& title, int width,
                                                 int height);
    // The part of a display a window may take, in points; false without a display or without
    // that one.
    static bool getUsableDisplaySize(int display, int& width, int& height);
    static bool getUsableDisplaySize(int& width, int& height) { return getUsableDisplaySize(0, width, height); }
    ~SDLWindowView() override;

    int getWidth() const override;
    int getHeight() const override;
    float getContentScaleFactor() const override;
    GLContext* getGLContext() override;
    void swapBuffers() override;
    void pollEvents(GLViewImpl& view) override;
    void showKeyboard() override;
    void hideKeyboard() override;
    bool isCloseRequested() const override { return _events.isQuitRequested(); }
    void requestWindowSize(int width, int height) override;
    bool setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;
    // While fullscreen: whether the window comes back maximised.
    bool isMaximized() const override;
    void hide() override;
    bool getRestoredSize(int& width, int& height) const override;
    void bringToFront() override;
    // The display the window is on (most of it).
    int getDisplayIndex() const;
    // Drawable pixels per window point; 0 (the default) takes the window's own framebuffer.
    void setRenderScale(float scale);
    // The screen's own pixels per point.
    float getDisplayScale() const;

    SDL_Window* getWindow() const { return _window; }

private:
    SDLWindowView() = default;
    bool init(const Identity& identity, int width, int height, const Placement& placement);
    // Before SDL's video starts, which reads them.
    static void announceApplicationId(const std::string& applicationId);
    void showIcon(const std::string& iconFile);
    void updateSizes();
    // Kept while the window is neither fullscreen nor maximised: SDL does not tell it.
    void noteRestoredSize();
    // Kept while the window is in a window: fullscreen, the desktop may drop the maximised
    // state, and SDL forgets it with it.
    void noteRestoredMaximized();

    SDL_Window* _window = nullptr;
    std::unique_ptr<SDLGLContext> _context;
    SDLEventHandler _events;
    bool _videoStarted = false;
    float _renderScale = 0.0f;
    int _restoredWidth = 0;
    int _restoredHeight = 0;
    bool _restoredMaximized = false;
};

}  // namespace engine
