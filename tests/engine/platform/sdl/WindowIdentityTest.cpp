#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/PngWriter.h"
#include "engine/platform/sdl/SDLWindowView.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

// Last: Xlib's macros (None, Success, Status) would rename words of the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace engine {
namespace {

// An environment variable set for the test and put back as it was.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name))
            _old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (_old)
            setenv(_name.c_str(), _old->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::optional<std::string> _old;
};

// The window's _NET_WM_ICON: width, height, then one ARGB word a pixel.
std::vector<unsigned long> windowIcon(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> words;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        words.assign(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    return words;
}

// What the desktop reads off the game's window: its title, its class (which desktop entry it
// belongs to, so the running game shows under the entry's icon) and its icon in the colours of
// the picture, which the engine holds premultiplied and the window system takes straight.
TEST(WindowIdentity, TheDesktopReadsTitleClassAndIconOffTheWindow)
{
    std::string why;
    if (!test::XvfbDisplay::ensure(why))
        GTEST_SKIP() << why;
    const EnvironmentValue x11Class("SDL_VIDEO_X11_WMCLASS", nullptr);
    const EnvironmentValue driver("SDL_VIDEODRIVER", "x11");
    tilvan::test::TempDir dir;
    const std::string icon = dir / "icon.png";
    constexpr int kSide = 24;
    // Half-transparent orange: premultiplied it would reach the desktop at half its brightness.
    std::vector<unsigned char> pixels;
    for (int i = 0; i < kSide * kSide; ++i)
        pixels.insert(pixels.end(), {200, 100, 50, 128});
    ASSERT_TRUE(PngWriter::write(icon, pixels.data(), kSide, kSide));

    const std::string id = "com.example.WindowIdentityTest";
    std::unique_ptr<SDLWindowView> view = SDLWindowView::create({"Tilvan", id, icon}, 64, 64);
    if (view == nullptr)
        GTEST_SKIP() << "no GL ES 3 window on the display";
    test::keepGLDriverLoaded();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(view->getWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    XSync(display, False);

    XClassHint hint{};
    ASSERT_NE(XGetClassHint(display, window, &hint), 0);
    EXPECT_STREQ(hint.res_class, id.c_str());
    XFree(hint.res_name);
    XFree(hint.res_class);
    char* title = nullptr;
    ASSERT_NE(XFetchName(display, window, &title), 0);
    EXPECT_STREQ(title, "Tilvan");
    XFree(title);

    const std::vector<unsigned long> words = windowIcon(display, window);
    ASSERT_EQ(words.size(), 2u + kSide * kSide);
    EXPECT_EQ(words[0], static_cast<unsigned long>(kSide));
    EXPECT_EQ(words[1], static_cast<unsigned long>(kSide));
    const unsigned long argb = words[2 + kSide * kSide / 2];
    EXPECT_EQ(argb >> 24 & 0xff, 128u);
    EXPECT_NEAR(static_cast<double>(argb >> 16 & 0xff), 200.0, 1.0);
    EXPECT_NEAR(static_cast<double>(argb >> 8 & 0xff), 100.0, 1.0);
    EXPECT_NEAR(static_cast<double>(argb & 0xff), 50.0, 1.0);
}

}  // namespace
}  // namespace engine
