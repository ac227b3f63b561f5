#pragma once

#include <memory>

#include "engine/platform/GLContext.h"

struct SDL_Window;

namespace engine {

// The GL ES 3 context of an SDL window, made through SDL's GL support.
class SDLGLContext : public GLContext {
public:
    // Null, with a log line, when the window cannot have one.
    static std::unique_ptr<SDLGLContext> create(SDL_Window* window);
    ~SDLGLContext() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    bool hasWindow() const override { return true; }
    int getFramebufferWidth() const override;
    int getFramebufferHeight() const override;

private:
    SDLGLContext(SDL_Window* window, void* context) : _window(window), _context(context) {}

    SDL_Window* _window;  // not owned
    void* _context;
};

}  // namespace engine
