// What the X server and the window manager say of a window: its size and the states the desktop
// keeps for it.
#pragma once

#include <climits>
#include <vector>

// Last: Xlib's macros (None, Success, Status) would rename words of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tilvan::test {

// A 32-bit property of the window (atoms, windows, cardinals), empty when it has none.
inline std::vector<unsigned long> windowProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, LONG_MAX, False, type, &actualType,
                           &format, &count, &after, &data) == 0 &&
        data != nullptr && format == 32) {
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        values.assign(words, words + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

struct XWindowState {
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool maximized = false;
};

inline XWindowState readXWindowState(Display* display, Window window)
{
    XSync(display, False);
    XWindowState state;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        state.width = attributes.width;
        state.height = attributes.height;
    }
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom maximized = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    for (const unsigned long atom : windowProperty(display, window, "_NET_WM_STATE", XA_ATOM)) {
        state.fullscreen = state.fullscreen || atom == fullscreen;
        state.maximized = state.maximized || atom == maximized;
    }
    return state;
}

} // namespace tilvan::test
