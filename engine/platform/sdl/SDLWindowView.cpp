#include "engine/platform/sdl/SDLWindowView.h"

#include <SDL.h>

#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"
#include "engine/platform/sdl/SDLGLContext.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace engine {
namespace {

void requestContextAttributes()
{
    const GLContextAttrs& attrs = GLView::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

std::unique_ptr<SDLWindowView> SDLWindowView::create(const std::string& title, int width,
                                                     int height)
{
    std::unique_ptr<SDLWindowView> view(new SDLWindowView());
    if (!view->init(title, width, height))
        return nullptr;
    return view;
}

bool SDLWindowView::getUsableDisplaySize(int& width, int& height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Rect bounds{};
    const bool found = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    if (found) {
        width = bounds.w;
        height = bounds.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

bool SDLWindowView::init(const std::string& title, int width, int height)
{
    SDLEventHandler::disableInputSynthesis();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        printLog("SDL: no video: %s", SDL_GetError());
        return false;
    }
    _videoStarted = true;
    requestContextAttributes();
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                                   SDL_WINDOW_ALLOW_HIGHDPI);
    if (_window == nullptr) {
        printLog("SDL: cannot open a window: %s", SDL_GetError());
        return false;
    }
    _context = SDLGLContext::create(_window);
    if (_context == nullptr)
        return false;
    // Text input runs only while the engine asks for a keyboard.
    SDL_StopTextInput();
    updateSizes();
    backend::DeviceGL::setContext(_context.get());
    return true;
}

SDLWindowView::~SDLWindowView()
{
    if (_context != nullptr)
        backend::DeviceGL::setContext(nullptr);
    _context.reset();
    if (_window != nullptr)
        SDL_DestroyWindow(_window);
    if (_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SDLWindowView::updateSizes()
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    _events.setWindowSize(width, height);
    _events.setDrawableSize(getWidth(), getHeight());
}

// The drawable is the window's framebuffer unless a render scale was set.
int SDLWindowView::getWidth() const
{
    if (_renderScale <= 0.0f)
        return _context->getFramebufferWidth();
    int width = 0;
    SDL_GetWindowSize(_window, &width, nullptr);
    return static_cast<int>(static_cast<float>(width) * _renderScale + 0.5f);
}

int SDLWindowView::getHeight() const
{
    if (_renderScale <= 0.0f)
        return _context->getFramebufferHeight();
    int height = 0;
    SDL_GetWindowSize(_window, nullptr, &height);
    return static_cast<int>(static_cast<float>(height) * _renderScale + 0.5f);
}

float SDLWindowView::getDisplayScale() const
{
    int width = 0;
    SDL_GetWindowSize(_window, &width, nullptr);
    return width > 0 ? static_cast<float>(_context->getFramebufferWidth()) / static_cast<float>(width) : 1.0f;
}

float SDLWindowView::getContentScaleFactor() const
{
    return _renderScale > 0.0f ? _renderScale : getDisplayScale();
}

void SDLWindowView::setRenderScale(float scale)
{
    _renderScale = scale > 0.0f ? scale : 0.0f;
    updateSizes();
}

void SDLWindowView::requestWindowSize(int width, int height)
{
    SDL_SetWindowSize(_window, width, height);
}

GLContext* SDLWindowView::getGLContext()
{
    return _context.get();
}

void SDLWindowView::swapBuffers()
{
    // The director asks for the swap before the frame's commands end; the window is shown by
    // the device at the end of the frame, once the drawable has been copied into it.
}

void SDLWindowView::pollEvents(GLViewImpl& view)
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        _events.handle(event, view);
        if (_events.takeResize()) {
            updateSizes();
            view.onDrawableResized(getWidth(), getHeight());
        }
    }
}

void SDLWindowView::showKeyboard()
{
    SDL_StartTextInput();
}

void SDLWindowView::hideKeyboard()
{
    SDL_StopTextInput();
}

}  // namespace engine
