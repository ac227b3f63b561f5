/*
 * Creates, presents and finally deletes a window's GL context through SDL, asking the window for
 * its size anew on each call.
 */
#include "engine/platform/sdl/SDLGLContext.h"

#include <SDL.h>

#include "engine/platform/Log.h"

namespace engine {

std::unique_ptr<SDLGLContext> SDLGLContext::create(SDL_Window* window)
{
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        printLog("SDL: cannot create an OpenGL ES 3 context: %s", SDL_GetError());
        return nullptr;
    }
    // Presenting waits for the display where it can.
    SDL_GL_SetSwapInterval(1);
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<SDLGLContext>(new SDLGLContext(window, context));
}

SDLGLContext::~SDLGLContext()
{
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
}

bool SDLGLContext::makeCurrent()
{
    return SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)) == 0;
}

void SDLGLContext::swapBuffers()
{
    SDL_GL_SwapWindow(_window);
}

int SDLGLContext::getFramebufferWidth() const
{
    int width = 0;
    // The drawable size is in pixels, which on a high-density display can exceed the window size
    // in points.
    SDL_GL_GetDrawableSize(_window, &width, nullptr);
    return width;
}

int SDLGLContext::getFramebufferHeight() const
{
    int height = 0;
    SDL_GL_GetDrawableSize(_window, nullptr, &height);
    return height;
}

}  // namespace engine
