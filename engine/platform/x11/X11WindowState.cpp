#include "engine/platform/x11/X11WindowState.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/SharedLibrary.h"

// SDL_syswm.h brings in Xlib and its macros (None, Bool, Status): this file is alone in its
// folder so that no unity batch compiles other sources after them.

namespace engine {
namespace {

// Xlib is in the process already whenever SDL drives an X11 window; it is looked up there
// rather than linked, so a build for a desktop without X11 needs none of it.
struct Xlib {
    decltype(&::XInternAtom) internAtom = nullptr;
    decltype(&::XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&::XChangeProperty) changeProperty = nullptr;
    decltype(&::XFree) free = nullptr;
    decltype(&::XFlush) flush = nullptr;
};

bool resolve(SharedLibrary& library, Xlib& x)
{
    std::string failure;
    library.resolveUnlessFailed("XInternAtom", x.internAtom, failure);
    library.resolveUnlessFailed("XGetWindowProperty", x.getWindowProperty, failure);
    library.resolveUnlessFailed("XChangeProperty", x.changeProperty, failure);
    library.resolveUnlessFailed("XFree", x.free, failure);
    library.resolveUnlessFailed("XFlush", x.flush, failure);
    if (!failure.empty())
        printLog("X11: %s", failure.c_str());
    return failure.empty();
}

// The states the window has been given so far (SDL sets some of them itself, maximised among
// them), less `left`.
std::vector<Atom> statesOf(const Xlib& x, Display* display, Window window, Atom property, Atom left)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> states;
    if (x.getWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                            &data) == Success &&
        data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            if (atoms[i] != left)
                states.push_back(atoms[i]);
    }
    if (data != nullptr)
        x.free(data);
    return states;
}

}  // namespace

bool X11WindowState::markFullscreenBeforeMapping(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    SharedLibrary library("libX11.so.6");
    Xlib x;
    if (!resolve(library, x))
        return false;
    Display* display = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    // Before its window is mapped a client sets the property itself; the window manager reads it
    // as it maps the window. Afterwards only a message to the window manager would change it.
    const Atom property = x.internAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = x.internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    std::vector<Atom> states = statesOf(x, display, xWindow, property, fullscreen);
    states.push_back(fullscreen);
    x.changeProperty(display, xWindow, property, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    x.flush(display);
    return true;
}

}  // namespace engine
