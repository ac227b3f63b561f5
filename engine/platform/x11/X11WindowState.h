#pragma once

struct SDL_Window;

namespace engine {

// States of a window that the desktop has to know before the window is first mapped: asked for
// after it, the window manager shows the window as it was first, then changes it.
class X11WindowState {
public:
    // Adds the fullscreen state to an X11 window that is not mapped yet, so the window manager
    // maps it filling the screen, without a frame. False, and nothing done, for a window of
    // another video driver or without Xlib.
    static bool markFullscreenBeforeMapping(SDL_Window* window);
};

}  // namespace engine
