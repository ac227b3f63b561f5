#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Image.h"
#include "game/app/SaveFolderLock.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameProcess.h"
#include "tests/support/ReturningPlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

// Last: Xlib's macros (None, Success, Status) would rename words of the headers above.
#include "tests/support/WindowManager.h"
#include "tests/support/XWindowState.h"

namespace {

using tilvan::test::readFileBytes;

using GameProcess = tilvan::test::GameProcess;
using tilvan::test::waitFor;

nlohmann::json readSettings(const std::string& file)
{
    const std::string text = readFileBytes(file);
    return nlohmann::json::parse(text, nullptr, false);
}

std::pair<int, int> pictureSize(const std::string& file)
{
    engine::Image* picture = new engine::Image();
    std::pair<int, int> size{0, 0};
    if (picture->initWithImageFile(file))
        size = {picture->getWidth(), picture->getHeight()};
    picture->release();
    return size;
}

// The X server's view of the game's window, found by the process that owns it.
class XWindows {
public:
    explicit XWindows(const std::string& display) : _display(XOpenDisplay(display.c_str())) {}
    ~XWindows()
    {
        if (_display != nullptr)
            XCloseDisplay(_display);
    }
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    struct State : tilvan::test::XWindowState {
        Window window = 0;
    };

    State of(pid_t pid)
    {
        State state;
        if (_display == nullptr)
            return state;
        XSync(_display, False);
        for (const unsigned long window : property(DefaultRootWindow(_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const std::vector<unsigned long> owner = property(window, "_NET_WM_PID", XA_CARDINAL);
            if (owner.size() != 1 || static_cast<pid_t>(owner[0]) != pid)
                continue;
            static_cast<tilvan::test::XWindowState&>(state) = tilvan::test::readXWindowState(_display, window);
            state.window = window;
        }
        return state;
    }

    // The desktop's windows from the bottom to the top.
    std::vector<unsigned long> stacking()
    {
        XSync(_display, False);
        return property(DefaultRootWindow(_display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    }

    // A plain window of another program, mapped on top of the others.
    Window openOther()
    {
        const Window window = XCreateSimpleWindow(_display, DefaultRootWindow(_display), 0, 0, 1024, 768, 0, 0, 0);
        XMapRaised(_display, window);
        XFlush(_display);
        return window;
    }

    // What the desktop's maximise button does.
    void maximize(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(_display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 1;  // by the user
        XSendEvent(_display, DefaultRootWindow(_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(_display);
    }

    // What the desktop's close button sends.
    void close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(_display, window, False, NoEventMask, &event);
        XFlush(_display);
    }

private:
    std::vector<unsigned long> property(Window window, const char* name, Atom type)
    {
        return tilvan::test::windowProperty(_display, window, name, type);
    }

    Display* _display;
};

// Each size the desktop showed a program's window at, from its first map on, as the frame the
// window manager puts around it went: every top-level window's changes are heard from before the
// program starts.
class ShownSizes {
public:
    explicit ShownSizes(const std::string& display) : _display(XOpenDisplay(display.c_str()))
    {
        if (_display == nullptr)
            return;
        XSelectInput(_display, DefaultRootWindow(_display), SubstructureNotifyMask);
        XSync(_display, False);
    }
    ~ShownSizes()
    {
        if (_display != nullptr)
            XCloseDisplay(_display);
    }
    ShownSizes(const ShownSizes&) = delete;
    ShownSizes& operator=(const ShownSizes&) = delete;

    // The sizes the frame around `pid`'s window had while mapped, each change once, so far.
    std::vector<std::pair<int, int>> of(pid_t pid)
    {
        if (_display == nullptr)
            return {};
        XSync(_display, False);
        while (XPending(_display) > 0) {
            XEvent event;
            XNextEvent(_display, &event);
            hear(event);
        }
        for (const auto& [client, frame] : _frameOf) {
            const std::vector<unsigned long> owner = tilvan::test::windowProperty(_display, client, "_NET_WM_PID",
                                                                                  XA_CARDINAL);
            if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid)
                return _shown[frame];
        }
        return {};
    }

private:
    void hear(const XEvent& event)
    {
        switch (event.type) {
        case CreateNotify:
            _size[event.xcreatewindow.window] = {event.xcreatewindow.width, event.xcreatewindow.height};
            break;
        case ConfigureNotify:
            _size[event.xconfigure.window] = {event.xconfigure.width, event.xconfigure.height};
            if (_mapped[event.xconfigure.window])
                show(event.xconfigure.window);
            break;
        case MapNotify:
            _mapped[event.xmap.window] = true;
            show(event.xmap.window);
            break;
        case UnmapNotify:
            _mapped[event.xunmap.window] = false;
            break;
        case ReparentNotify:
            _frameOf[event.xreparent.window] = event.xreparent.parent;
            break;
        default:
            break;
        }
    }
    void show(Window window)
    {
        std::vector<std::pair<int, int>>& sizes = _shown[window];
        if (sizes.empty() || sizes.back() != _size[window])
            sizes.push_back(_size[window]);
    }

    Display* _display;
    std::map<Window, std::pair<int, int>> _size;
    std::map<Window, bool> _mapped;
    std::map<Window, Window> _frameOf;
    std::map<Window, std::vector<std::pair<int, int>>> _shown;
};

// A desktop of its own for each test: an X server with a window manager.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _server = engine::test::XvfbDisplay::launch("1024x768x24");
        if (_server.pid < 0)
            GTEST_SKIP() << _server.why;
        _manager = std::make_unique<tilvan::test::WindowManager>(_server.display);
        if (!_manager->running())
            GTEST_SKIP() << "no window manager on Xvfb";
        tilvan::test::writeReturningPlayer(dir / "data");
    }
    void TearDown() override
    {
        _manager.reset();
        if (_server.pid > 0) {
            ::kill(_server.pid, SIGTERM);
            ::waitpid(_server.pid, nullptr, 0);
        }
    }

    // The window as the X server has it once the game has written the script's last shot, shot();
    // then the game is closed as the desktop's close button does, and `closed` is its exit status.
    struct Seen {
        XWindows::State window;
        int closed = -1;
        std::string output;
    };
    std::string shot() const { return dir / "shot.png"; }
    // `maximize`: the player maximises the window before closing it. `settled`: the window's
    // state the desktop is to reach before it is looked at.
    Seen runUntilShot(const std::vector<std::string>& options, const std::string& script, bool maximize = false,
                      const std::function<bool(const XWindows::State&)>& settled = nullptr)
    {
        std::filesystem::remove(shot());
        std::ofstream(dir / "script.txt") << script << "@150 shot " << shot() << "\n";
        std::vector<std::string> arguments = {"--script", dir / "script.txt"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::unique_ptr<GameProcess> running = startInWindow(arguments, dir / "output.txt");
        GameProcess& game = *running;
        Seen seen;
        XWindows windows(_server.display);
        if (waitFor(game, [&] { return std::filesystem::exists(shot()); })) {
            // The picture is taken after the frame that followed the switch was drawn.
            waitFor(game, [&] {
                const XWindows::State state = windows.of(game.pid());
                return state.window != 0 && (!settled || settled(state));
            });
            seen.window = windows.of(game.pid());
            if (maximize) {
                windows.maximize(seen.window.window);
                // Closed once the game has heard of it: its window took the new size.
                waitFor(game, [&] { return windows.of(game.pid()).maximized; });
            }
            windows.close(seen.window.window);
        }
        seen.closed = game.wait();
        seen.output = game.output();
        return seen;
    }

    nlohmann::json settings() const { return readSettings(dir / "data/settings.json"); }

    std::unique_ptr<GameProcess> startInWindow(const std::vector<std::string>& options, const std::string& output,
                                               const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> arguments = {"--data-dir", dir / "data", "--cloud-store", dir / "cloud.sqlite",
                                              "--scale", "1"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // SDL unloads the X libraries it opened before the leak check, which then cannot name
        // what they kept; the leak check has no part in these runs.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> variables{"DISPLAY=" + _server.display, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY=",
                                          "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=0",
                                          "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") +
                                              ":detect_leaks=0"};
        variables.insert(variables.end(), environment.begin(), environment.end());
        return std::make_unique<GameProcess>(TILVAN_EXECUTABLE, arguments, variables, output);
    }
    const std::string& display() const { return _server.display; }

    tilvan::test::TempDir dir;

private:
    engine::test::XvfbDisplay::Server _server;
    std::unique_ptr<tilvan::test::WindowManager> _manager;
};

// Started with --fullscreen the game fills the screen for that run only. F11 in a film, the
// first thing a start shows, takes it to fullscreen and the frame follows (the film keeps its
// picture whole), the choice is stored, and the next start, its menu laid out for the screen,
// is fullscreen too; --window opens the window once, where a script's resize leaves it, and
// the start after that reopens it at that size. F11 leaves fullscreen for good; a window the
// desktop maximised reopens maximised, keeping the size it comes back to. A maximised window
// comes back from fullscreen maximised, and stays so behind a fullscreen that was closed.
TEST_F(DesktopWindowTest, FullscreenIsSwitchedByKeyOrOptionAndTheWindowIsRememberedAsClosed)
{
    struct Run {
        const char* what;
        std::vector<std::string> options;
        std::string script;
        bool fullscreen;
        // 0 x 0: maximised, at whatever size the desktop gives it.
        std::pair<int, int> window;
        bool storedFullscreen;
        bool maximizeBeforeClosing = false;
        // Closed fullscreen, the window it leaves was maximised.
        bool maximizedBehindFullscreen = false;
    };
    const std::string keys = "@20 keyboard F11 down\n@21 keyboard F11 up\n";
    const std::string keysTwice = keys + "@60 keyboard F11 down\n@61 keyboard F11 up\n";
    const Run runs[] = {
        {"--fullscreen", {"--fullscreen"}, "", true, {1024, 768}, false},
        {"F11 in the film", {}, keys, true, {1024, 768}, true},
        {"remembered fullscreen", {}, "", true, {1024, 768}, true},
        {"--window, resized", {"--window"}, "@20 resize 480x600\n", false, {480, 600}, true},
        {"--window, reopened", {"--window"}, "", false, {480, 600}, true},
        {"F11 back to the window, then maximised", {}, keys, false, {480, 600}, false, true},
        {"reopened maximised", {}, "", false, {0, 0}, false},
        {"maximised, F11 twice", {}, keysTwice, false, {0, 0}, false},
        {"maximised, closed fullscreen", {}, keys, true, {1024, 768}, true, false, true},
        {"reopened fullscreen, F11 back to the maximised window", {}, keys, false, {0, 0}, false},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const bool maximized = run.window == std::make_pair(0, 0);
        const Seen seen = runUntilShot(run.options, run.script, run.maximizeBeforeClosing,
                                       [&run, maximized](const XWindows::State& state) {
                                           return state.fullscreen == run.fullscreen && state.maximized == maximized;
                                       });
        if (seen.output.find("could not start") != std::string::npos)
            GTEST_SKIP() << "no GL ES 3 window on Xvfb: " << seen.output;
        EXPECT_EQ(seen.closed, 0) << seen.output;
        EXPECT_EQ(seen.window.fullscreen, run.fullscreen);
        EXPECT_EQ(seen.window.maximized, maximized);
        const std::pair<int, int> window = maximized ? std::make_pair(seen.window.width, seen.window.height) : run.window;
        EXPECT_EQ(std::make_pair(seen.window.width, seen.window.height), window);
        EXPECT_EQ(pictureSize(shot()), window);
        const nlohmann::json stored = settings();
        EXPECT_EQ(stored.value("WindowFullscreen", false), run.storedFullscreen) << stored.dump();
        EXPECT_EQ(stored.value("WindowMaximized", false),
                  run.maximizeBeforeClosing || maximized || run.maximizedBehindFullscreen)
            << stored.dump();
    }
    // Out of fullscreen and unmaximised, the window is the size it was last given.
    const nlohmann::json stored = settings();
    EXPECT_EQ(stored.value("WindowWidth", 0.0), 480.0) << stored.dump();
    EXPECT_EQ(stored.value("WindowHeight", 0.0), 600.0) << stored.dump();
}

// A start in fullscreen, asked for or remembered, shows the player one window filling the screen
// from the first: the desktop never maps it framed at its size in points and then fills the
// screen with it.
TEST_F(DesktopWindowTest, AFullscreenStartIsMappedFillingTheScreen)
{
    struct Run {
        const char* what;
        std::vector<std::string> options;
    };
    const Run runs[] = {{"--fullscreen", {"--fullscreen"}}, {"remembered fullscreen", {}}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        if (run.options.empty()) {
            nlohmann::json stored = settings();
            if (!stored.is_object())
                stored = nlohmann::json::object();
            stored["WindowFullscreen"] = true;
            std::ofstream(dir / "data/settings.json") << stored.dump();
        }
        ShownSizes shown(display());
        std::unique_ptr<GameProcess> game = startInWindow(run.options, dir / "output.txt");
        XWindows windows(display());
        const bool filled = waitFor(*game, [&] { return windows.of(game->pid()).fullscreen; });
        if (game->output().find("could not start") != std::string::npos)
            GTEST_SKIP() << "no GL ES 3 window on Xvfb: " << game->output();
        ASSERT_TRUE(filled) << game->output();
        EXPECT_EQ(shown.of(game->pid()), (std::vector<std::pair<int, int>>{{1024, 768}}));
        windows.close(windows.of(game->pid()).window);
        EXPECT_EQ(game->wait(), 0) << game->output();
    }
}

// Closed by the desktop's close button (what Alt+F4 sends) or by SIGTERM while the cloud store
// keeps every answer for a minute, not yet initialised or stuck on the slots' fetches: the
// window goes and the program ends well before the store could have answered, and the window
// the player resized is in their settings, the save slot whole beside it.
TEST_F(DesktopWindowTest, AClosingGameLeavesASlowStoreAndKeepsThePlayersFiles)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::seconds storeDelay{60};
    const std::string allDelayed = "TILVAN_CLOUD_FAULTS=*=delay:60000";
    const std::string recordsDelayed = "TILVAN_CLOUD_FAULTS=fetchRecord=delay:60000,saveRecord=delay:60000";
    struct Close {
        const char* what;
        std::string faults;
        bool bySignal;
    };
    const Close closes[] = {
        {"close button, store silent from the start", allDelayed, false},
        {"SIGTERM, store silent from the start", allDelayed, true},
        {"close button, store stuck on the records", recordsDelayed, false},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(close.what);
        tilvan::test::writeReturningPlayer(dir / "data");
        std::filesystem::remove(dir / "data/settings.json");
        std::filesystem::remove(shot());
        std::ofstream(dir / "script.txt") << "@20 resize 480x600\n@150 shot " << shot() << "\n";
        const Clock::time_point started = Clock::now();
        std::unique_ptr<GameProcess> game = startInWindow({"--window", "--script", dir / "script.txt"},
                                                          dir / "output.txt", {close.faults});
        XWindows windows(display());
        const bool shown = waitFor(*game, [&] {
            return std::filesystem::exists(shot()) && windows.of(game->pid()).window != 0;
        });
        if (game->output().find("could not start") != std::string::npos)
            GTEST_SKIP() << "no GL ES 3 window on Xvfb: " << game->output();
        ASSERT_TRUE(shown) << game->output();
        if (close.bySignal)
            ::kill(game->pid(), SIGTERM);
        else
            windows.close(windows.of(game->pid()).window);
        EXPECT_TRUE(waitFor(*game, [&] { return windows.of(game->pid()).window == 0; }));
        EXPECT_EQ(game->wait(), 0) << game->output();
        EXPECT_LT(Clock::now() - started, storeDelay) << "the close waited for the store's answer";

        const nlohmann::json stored = settings();
        EXPECT_EQ(stored.value("WindowWidth", 0.0), 480.0) << stored.dump();
        EXPECT_EQ(stored.value("WindowHeight", 0.0), 600.0) << stored.dump();
        const nlohmann::json slot = readSettings(dir / "data/slot0_save.json");
        EXPECT_EQ(slot.value("tutorialComplete", false), true) << slot.dump();
    }
}

// A second start on the same saves while the game runs in a window behind another program's:
// the running game's window comes to the top and the second start ends with 4.
TEST_F(DesktopWindowTest, ASecondStartBringsTheRunningGameToTheFront)
{
    std::unique_ptr<GameProcess> first = startInWindow({}, dir / "first.txt");
    XWindows windows(display());
    ASSERT_TRUE(waitFor(*first, [&] { return windows.of(first->pid()).window != 0; })) << first->output();
    const Window game = windows.of(first->pid()).window;
    const Window other = windows.openOther();
    const auto above = [&windows](Window top, Window below) {
        const std::vector<unsigned long> order = windows.stacking();
        const auto topAt = std::find(order.begin(), order.end(), top);
        const auto belowAt = std::find(order.begin(), order.end(), below);
        return topAt != order.end() && belowAt != order.end() && topAt > belowAt;
    };
    ASSERT_TRUE(waitFor(*first, [&] { return above(other, game); }));

    std::unique_ptr<GameProcess> second = startInWindow({}, dir / "second.txt");
    EXPECT_EQ(second->wait(), 4) << second->output();
    EXPECT_NE(second->output().find("its window is brought to the front"), std::string::npos) << second->output();
    EXPECT_TRUE(waitFor(*first, [&] { return above(game, other); }));
    EXPECT_TRUE(first->running()) << first->output();
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = readFileBytes(entry.path().string());
    return files;
}

// The process holding the lock in the folder, or 0.
pid_t lockHolder(const std::string& folder)
{
    const int descriptor = ::open((folder + "/" + SaveFolderLock::FILE_NAME).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool asked = ::fcntl(descriptor, F_GETLK, &probe) == 0;
    ::close(descriptor);
    return asked && probe.l_type != F_UNLCK ? probe.l_pid : 0;
}

class OneGamePerFolderTest : public ::testing::Test {
protected:
    // A headless game that plays until it is stopped, on `options`' folders.
    std::unique_ptr<GameProcess> startFirst(const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments = {"--headless", "--frames", "1000000000", "--cloud-store",
                                              dir / "cloud.sqlite"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<GameProcess>(TILVAN_EXECUTABLE, arguments, std::vector<std::string>{"SDL_AUDIODRIVER=dummy"},
                                             dir / "first.txt");
    }
    // A short headless start; its exit status and output.
    std::pair<int, std::string> startSecond(const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments = {"--headless", "--frames", "5", "--cloud-store", dir / "cloud.sqlite"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        GameProcess second(TILVAN_EXECUTABLE, arguments, {"SDL_AUDIODRIVER=dummy"}, dir / "second.txt");
        const int status = second.wait();
        return {status, second.output()};
    }

    tilvan::test::TempDir dir;
};

// A second start on the saves a game plays on (one --data-dir, or the same XDG folders) says
// the game is already running, naming the folder and the process, and ends with 4 having
// changed nothing there; a start on folders of its own plays alongside. The lock goes with the
// first game however it ends: after SIGKILL the next start plays.
TEST_F(OneGamePerFolderTest, ASecondStartOnTheSameSavesEndsWithFourAndTheLockDiesWithTheFirst)
{
    const std::string data = std::filesystem::weakly_canonical(dir / "data").string();
    const auto xdgFolder = [](const char* variable) {
        const char* home = std::getenv(variable);
        return std::filesystem::weakly_canonical(std::string(home != nullptr ? home : "") + "/tilvan").string();
    };
    // The settings' folder is the first a game locks, and the one a second start names.
    const std::string configFolder = xdgFolder("XDG_CONFIG_HOME");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"--data-dir", {"--data-dir", data}, {data}},
        {"XDG folders", {}, {configFolder, xdgFolder("XDG_DATA_HOME")}},
    };
    const auto contents = [](const std::vector<std::string>& folders) {
        std::map<std::string, std::string> files;
        for (const std::string& folder : folders)
            files.merge(folderContents(folder));
        return files;
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::unique_ptr<GameProcess> first = startFirst(each.options);
        for (const std::string& folder : each.folders)
            ASSERT_TRUE(waitFor(*first, [&] { return lockHolder(folder) == first->pid(); })) << first->output();
        // Stopped, the first game changes nothing while the second starts.
        ::kill(first->pid(), SIGSTOP);
        const std::map<std::string, std::string> before = contents(each.folders);
        const auto [status, said] = startSecond(each.options);
        EXPECT_EQ(status, 4) << said;
        EXPECT_NE(said.find("already running on the saves in " + each.folders.front() + " (process " +
                            std::to_string(first->pid()) + ")"),
                  std::string::npos)
            << said;
        EXPECT_EQ(contents(each.folders), before);
        ::kill(first->pid(), SIGCONT);

        const auto [alongside, alongsideSaid] = startSecond({"--data-dir", dir / "own"});
        EXPECT_EQ(alongside, 0) << alongsideSaid;

        ::kill(first->pid(), SIGKILL);
        first->wait();
        const auto [after, afterSaid] = startSecond(each.options);
        EXPECT_EQ(after, 0) << afterSaid;
    }
}

} // namespace
