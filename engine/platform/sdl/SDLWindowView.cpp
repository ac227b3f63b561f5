/*
 * Opens an SDL window with a GL ES 3 context and keeps the engine's sizes in step with it.
 * create() leads to init(), where order matters: environment and hints come before SDL's video, GL
 * attributes before the window, the window before its context, and the backend gets the context
 * last. From then on pollEvents() drains SDL's queue, and a resize flows through updateSizes() to
 * the event handler and then to the view. The size and maximised state to come back to are
 * remembered here, because a fullscreen window's own size and flags do not tell them.
 */
#include "engine/platform/sdl/SDLWindowView.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/content/Image.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"
#include "engine/platform/sdl/SDLGLContext.h"
#include "engine/platform/x11/X11WindowState.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace engine {
namespace {

// SDL reads these when it creates the window and the context, so init() has to call this after the
// video has started and before SDL_CreateWindow.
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

// The window system takes straight colours; the engine keeps decoded pictures premultiplied.
void unpremultiply(unsigned char* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned alpha = pixels[3];
        // Alpha 0 would divide by zero, and at 255 both forms are the same.
        if (alpha == 0 || alpha == 255)
            continue;
        // Adding half the alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        // A channel greater than its alpha would pass 255, hence the clamp.
        for (int channel = 0; channel < 3; ++channel)
            pixels[channel] = static_cast<unsigned char>(std::min(255u, (pixels[channel] * 255u + alpha / 2) / alpha));
    }
}

// With no display to reach, SDL settles on a driver whose windows nobody sees: the game would
// run on with no picture and no word. Those drivers never make a window for a player.
bool drawsNowhere(const char* driver)
{
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable is reported as unset, the same as a missing one.
    return value != nullptr && value[0] != '\0' ? std::string(name) + "=" + value : std::string(name) + " unset";
}

// What was tried, so that a player on a text console or over SSH knows what is missing.
std::string noDisplayMessage(const char* driver)
{
    return std::string("SDL: no display to open a window on (") + environmentValue("DISPLAY") + ", " +
           environmentValue("WAYLAND_DISPLAY") + ", " + environmentValue("SDL_VIDEODRIVER") + "): SDL's \"" +
           (driver != nullptr ? driver : "") + "\" video driver shows no window";
}

}  // namespace

std::unique_ptr<SDLWindowView> SDLWindowView::create(const Identity& identity, int width, int height,
                                                     const Placement& placement)
{
    // The constructor is private, so std::make_unique cannot reach it. When init() fails, the
    // view's destructor undoes whatever init() had got done.
    std::unique_ptr<SDLWindowView> view(new SDLWindowView());
    if (!view->init(identity, width, height, placement))
        return nullptr;
    return view;
}

std::unique_ptr<SDLWindowView> SDLWindowView::create(const Identity& identity, int width, int height)
{
    return create(identity, width, height, Placement{});
}

std::unique_ptr<SDLWindowView> SDLWindowView::create(const std::string& title, int width,
                                                     int height)
{
    return create(Identity{title, {}, {}}, width, height);
}

void SDLWindowView::announceApplicationId(const std::string& applicationId)
{
    if (applicationId.empty())
        return;
    // SDL 2.26 has no hint for either: its X11 and Wayland back ends read these variables when
    // the video starts. The last argument keeps a value the user set.
    setenv("SDL_VIDEO_X11_WMCLASS", applicationId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", applicationId.c_str(), 0);
}

void SDLWindowView::showIcon(const std::string& iconFile)
{
    if (iconFile.empty())
        return;
    Image* picture = new Image();
    const bool read = picture->initWithImageFile(iconFile);
    const backend::PixelFormat format = picture->getPixelFormat();
    if (!read || (format != backend::PixelFormat::RGBA8888 && format != backend::PixelFormat::RGB888)) {
        printLog("SDL: no window icon: %s is not an RGB or RGBA picture", iconFile.c_str());
        picture->release();
        return;
    }
    const bool alpha = format == backend::PixelFormat::RGBA8888;
    const int width = picture->getWidth();
    const int height = picture->getHeight();
    // This rewrites the picture's own buffer in steps of four bytes, so it must not run on RGB
    // data.
    if (alpha && picture->hasPremultipliedAlpha())
        unpremultiply(picture->getData(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The surface borrows the picture's pixels without copying them, so the picture is released
    // only after the surface is freed. Rows are tightly packed: 64 pixels take 256 bytes as RGBA
    // and 192 as RGB.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        picture->getData(), width, height, alpha ? 32 : 24, width * (alpha ? 4 : 3),
        alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (surface != nullptr) {
        // SDL keeps its own copy of the icon, so the surface can go at once.
        SDL_SetWindowIcon(_window, surface);
        SDL_FreeSurface(surface);
    }
    picture->release();
}

bool SDLWindowView::getUsableDisplaySize(int display, int& width, int& height)
{
    // SDL counts the starts of a subsystem, so this works before a window exists as well as beside
    // an open one; the matching quit below ends only this use.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Rect bounds{};
    const bool found = display >= 0 && display < SDL_GetNumVideoDisplays() &&
                       SDL_GetDisplayUsableBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    // On failure the caller's width and height stay as they were.
    if (found) {
        width = bounds.w;
        height = bounds.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

bool SDLWindowView::init(const Identity& identity, int width, int height, const Placement& placement)
{
    SDLEventHandler::disableInputSynthesis();
    announceApplicationId(identity.applicationId);
    if (!identity.title.empty())
        SDL_SetHint(SDL_HINT_APP_NAME, identity.title.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        printLog("SDL: no video: %s", SDL_GetError());
        return false;
    }
    // Set as soon as the video runs, so that the destructor balances the start even if a later
    // step here fails.
    _videoStarted = true;
    if (drawsNowhere(SDL_GetCurrentVideoDriver())) {
        printLog("%s", noDisplayMessage(SDL_GetCurrentVideoDriver()).c_str());
        return false;
    }
    requestContextAttributes();
    const int display = placement.display >= 0 && placement.display < SDL_GetNumVideoDisplays() ? placement.display : 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement.maximized)
        flags |= SDL_WINDOW_MAXIMIZED;
    // SDL asks for fullscreen only once the window is shown, so the desktop would first show it
    // framed at its size in points: it is shown once the desktop has been told.
    if (placement.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN;
    _window = SDL_CreateWindow(identity.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height, flags);
    if (_window == nullptr) {
        printLog("SDL: cannot open a window: %s", SDL_GetError());
        return false;
    }
    // The requested size stands as the one to come back to until a resize is noted. A window
    // opened maximised or fullscreen depends on it, since noteRestoredSize() skips those states.
    _restoredWidth = width;
    _restoredHeight = height;
    _restoredMaximized = placement.maximized;
    showIcon(identity.iconFile);
    _context = SDLGLContext::create(_window);
    if (_context == nullptr)
        return false;
    if (placement.fullscreen) {
        // This has to fall between creating the window and showing it. The result is not needed:
        // where the mark cannot be set, the window is still shown and SDL asks for fullscreen
        // itself.
        X11WindowState::markFullscreenBeforeMapping(_window);
        SDL_ShowWindow(_window);
    }
    // Text input runs only while the engine asks for a keyboard.
    SDL_StopTextInput();
    // Needs the context, because without a render scale the drawable's size is read from it.
    updateSizes();
    backend::DeviceGL::setContext(_context.get());
    return true;
}

// Goes in the reverse order of init(): the backend lets go of the context before it is destroyed,
// the context goes before its window, and the window before the video. Each step checks its own
// member, since init() may have stopped at any point.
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

// Passes on two sizes in different units: the window in points and the drawable in pixels. A
// 1280x720 window with a render scale of 1.5 gives a drawable of 1920x1080.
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
    // Adding 0.5 rounds to nearest: 1001 points at 0.75 are 750.75, which becomes 751 and not 750.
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

// Ignores the render scale: a 2560-pixel framebuffer on a 1280-point window gives 2 whatever
// setRenderScale() was told. A window of no width gives 1, which avoids dividing by zero.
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
    // Zero is the mark for "no render scale" that the size getters test, so negative values are
    // folded into it.
    _renderScale = scale > 0.0f ? scale : 0.0f;
    updateSizes();
}

void SDLWindowView::requestWindowSize(int width, int height)
{
    SDL_SetWindowSize(_window, width, height);
    // Fullscreen or maximised, the window takes it on coming back.
    if (isFullscreen() || isMaximized()) {
        // noteRestoredSize() ignores resizes in these states, so the new size has to be recorded
        // here or getRestoredSize() would go on giving the old one.
        _restoredWidth = width;
        _restoredHeight = height;
    }
}

bool SDLWindowView::setFullscreen(bool fullscreen)
{
    // Must come before the switch, while the flags still describe the window as it was. If it is
    // fullscreen already, this changes nothing and the earlier note stands.
    noteRestoredMaximized();
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        printLog("SDL: cannot %s fullscreen: %s", fullscreen ? "go" : "leave", SDL_GetError());
        return false;
    }
    if (!fullscreen && _restoredMaximized)
        SDL_MaximizeWindow(_window);
    return true;
}

bool SDLWindowView::isFullscreen() const
{
    // SDL's desktop fullscreen flag includes this bit, so the test holds for both kinds of
    // fullscreen.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SDLWindowView::isMaximized() const
{
    if (isFullscreen())
        return _restoredMaximized;
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void SDLWindowView::hide()
{
    SDL_HideWindow(_window);
}

bool SDLWindowView::getRestoredSize(int& width, int& height) const
{
    // Both values are written even when the answer is false.
    width = _restoredWidth;
    height = _restoredHeight;
    return width > 0 && height > 0;
}

void SDLWindowView::noteRestoredSize()
{
    if (isFullscreen() || isMaximized() || (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0)
        return;
    SDL_GetWindowSize(_window, &_restoredWidth, &_restoredHeight);
}

// Reads the raw flags, because isMaximized() would answer from the remembered value while
// fullscreen. Hidden windows are skipped too: one opened fullscreen starts hidden, and its flags
// must not overwrite what the placement asked for.
void SDLWindowView::noteRestoredMaximized()
{
    const Uint32 flags = SDL_GetWindowFlags(_window);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0)
        _restoredMaximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
}

int SDLWindowView::getDisplayIndex() const
{
    // SDL answers with a negative number on failure, which becomes the first display.
    return std::max(0, SDL_GetWindowDisplayIndex(_window));
}

void SDLWindowView::bringToFront()
{
    // A minimised window has to be restored before raising can put it in front.
    if ((SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0)
        SDL_RestoreWindow(_window);
    SDL_RaiseWindow(_window);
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
        if (event.type == SDL_WINDOWEVENT)
            noteRestoredMaximized();
        // Asked after each event and not once the queue is empty, so that events behind a resize
        // are already handled with the new sizes.
        if (_events.takeResize()) {
            updateSizes();
            noteRestoredSize();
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
