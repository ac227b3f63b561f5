#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/GLViewImpl.h"
#include "engine/platform/sdl/SDLWindowView.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "tests/support/HangGuard.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/XvfbDisplay.h"

// Last: Xlib's macros (None, Success, Status) would rename words of the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include "tests/support/WindowManager.h"
#include "tests/support/XWindowState.h"

namespace engine {
namespace {

// A desktop of the test's own: an X server with a window manager, since fullscreen is the
// manager's to grant. The test's windows go to it, and the program's display is as it was after:
// other tests keep a window open on that one to the end.
class ManagedDisplay {
public:
    ManagedDisplay() : _server(test::XvfbDisplay::launch("1024x768x24"))
    {
        if (_server.pid < 0) {
            why = _server.why;
            return;
        }
        _manager = std::make_unique<tilvan::test::WindowManager>(_server.display);
        if (!_manager->running()) {
            why = "no window manager on Xvfb";
            return;
        }
        if (const char* display = std::getenv("DISPLAY"))
            _previous = display;
        setenv("DISPLAY", _server.display.c_str(), 1);
    }
    ~ManagedDisplay()
    {
        if (_previous)
            setenv("DISPLAY", _previous->c_str(), 1);
        else
            unsetenv("DISPLAY");
        _manager.reset();
        if (_server.pid > 0) {
            ::kill(_server.pid, SIGTERM);
            ::waitpid(_server.pid, nullptr, 0);
        }
    }
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    // Empty when the display is there and managed.
    std::string why;

private:
    test::XvfbDisplay::Server _server;
    std::unique_ptr<tilvan::test::WindowManager> _manager;
    std::optional<std::string> _previous;
};

// What the X server says of the window.
tilvan::test::XWindowState readXState(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return tilvan::test::readXWindowState(info.info.x11.display, info.info.x11.window);
}

// A key as the keyboard gives it to SDL.
void pressKey(SDL_Keycode key, Uint16 modifiers, bool repeat = false)
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
}

// Polls the window until the condition holds, as long as the window manager takes.
bool pollUntil(GLViewImpl* view, const std::function<bool()>& done)
{
    return tilvan::test::stepUntil(done, [view] { view->pollEvents(); }, std::chrono::milliseconds(10));
}

// F11 and Alt+Enter take the window to the desktop's fullscreen (the screen's own size,
// borderless, the display's mode untouched) and back to the size it had; the frame follows by
// the resize path, and the view's handler hears each state the window took. A held key's
// repeats and Escape leave the window as it is.
TEST(FullscreenWindow, F11AndAltEnterSwitchBetweenTheWindowAndTheScreen)
{
    const ManagedDisplay display;
    if (!display.why.empty())
        GTEST_SKIP() << display.why;
    // A window already open elsewhere holds SDL's video to its display.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "SDL's video is in use on another display";
    backend::Device::destroyInstance();
    backend::DeviceGL::install();
    std::unique_ptr<SDLWindowView> platformView = SDLWindowView::create("Tilvan fullscreen test", 300, 400);
    if (platformView == nullptr)
        GTEST_SKIP() << "no GL ES 3 window on the display";
    test::keepGLDriverLoaded();
    SDL_Window* window = platformView->getWindow();
    SDL_DisplayMode desktopMode{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktopMode), 0);
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen), 0);
    GLViewImpl* view = GLViewImpl::createWithPlatformView(std::move(platformView));
    std::vector<bool> heard;
    view->setFullscreenHandler([&heard](bool fullscreen) { heard.push_back(fullscreen); });
    const auto frameIs = [view](int width, int height) {
        return view->getFrameSize().equals(Size(static_cast<float>(width), static_cast<float>(height)));
    };
    const auto xStateIs = [window](int width, int height, bool fullscreen) {
        const tilvan::test::XWindowState state = readXState(window);
        return state.width == width && state.height == height && state.fullscreen == fullscreen;
    };
    ASSERT_TRUE(pollUntil(view, [&] { return xStateIs(300, 400, false); }));

    struct Switch {
        const char* what;
        SDL_Keycode key;
        Uint16 modifiers;
        bool fullscreen;
    };
    const Switch switches[] = {
        {"F11 into fullscreen", SDLK_F11, KMOD_NONE, true},
        {"Alt+Enter back", SDLK_RETURN, KMOD_LALT, false},
        {"Alt+keypad Enter into fullscreen", SDLK_KP_ENTER, KMOD_RALT, true},
        {"F11 back", SDLK_F11, KMOD_NONE, false},
    };
    for (const Switch& each : switches) {
        SCOPED_TRACE(each.what);
        pressKey(each.key, each.modifiers);
        const int width = each.fullscreen ? screen.w : 300;
        const int height = each.fullscreen ? screen.h : 400;
        EXPECT_TRUE(pollUntil(view, [&] { return frameIs(width, height) && xStateIs(width, height, each.fullscreen); }))
            << "frame " << view->getFrameSize().width << "x" << view->getFrameSize().height << ", X window "
            << readXState(window).width << "x" << readXState(window).height;
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
                  each.fullscreen);
        EXPECT_EQ(view->getPlatformView()->isFullscreen(), each.fullscreen);
        SDL_DisplayMode mode{};
        ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
        EXPECT_EQ(std::make_tuple(mode.w, mode.h), std::make_tuple(desktopMode.w, desktopMode.h));
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
    int restoredWidth = 0;
    int restoredHeight = 0;
    ASSERT_TRUE(view->getPlatformView()->getRestoredSize(restoredWidth, restoredHeight));
    EXPECT_EQ(std::make_pair(restoredWidth, restoredHeight), std::make_pair(300, 400));

    // Fullscreen once more: Escape is the game's back key, and a held F11's repeats are no
    // new presses. Each pushed event is handled by the first poll.
    pressKey(SDLK_F11, KMOD_NONE);
    ASSERT_TRUE(pollUntil(view, [&] { return xStateIs(screen.w, screen.h, true); }));
    pressKey(SDLK_ESCAPE, KMOD_NONE);
    pressKey(SDLK_F11, KMOD_NONE, true);
    pressKey(SDLK_RETURN, KMOD_NONE);
    view->pollEvents();
    EXPECT_TRUE(view->getPlatformView()->isFullscreen());
    EXPECT_EQ(heard.size(), 5u);
    view->end();
}

}  // namespace
}  // namespace engine
