// A window manager on a test's X server, for what only a managed window does: fullscreen and
// maximised states, the desktop's close button. Openbox: small, and it keeps the desktop's
// window-state conventions.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/ChildProgram.h"

// Last: Xlib's macros (None, Success, Status) would rename words of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tilvan::test {

class WindowManager {
public:
    // Started on `display` (":N"); running() says whether it manages the screen.
    explicit WindowManager(const std::string& display)
    {
        _pid = startChildProgram("/usr/bin/openbox", {"--sm-disable"}, {"DISPLAY=" + display});
        if (_pid > 0)
            _running = waitUntilManaging(display);
    }
    ~WindowManager()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return _running; }

private:
    // A manager that follows the conventions names its check window on the root window once it
    // has taken the screen. A hang guard only: it does so at once.
    bool waitUntilManaging(const std::string& name)
    {
        Display* display = XOpenDisplay(name.c_str());
        if (display == nullptr)
            return false;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        bool managing = false;
        for (int attempt = 0; attempt < 6000 && !managing; ++attempt) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            managing = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == 0 &&
                       count == 1;
            if (data != nullptr)
                XFree(data);
            if (!managing && ::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;  // it gave up: another manager has the screen, or it cannot run
                break;
            }
            if (!managing)
                ::usleep(20000);
        }
        XCloseDisplay(display);
        return managing;
    }

    pid_t _pid = -1;
    bool _running = false;
};

}  // namespace tilvan::test
