#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/sdl/SDLWindowView.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "tests/engine/platform/ViewFrame.h"
#include "tests/support/LoadedLibraries.h"

namespace engine {
namespace {

// The same frame as the headless test, in a real window (Xvfb will do). The device, the view
// and the director stay alive to the end of the program.
TEST(WindowFrame, TheWholeChainDrawsIntoAWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::printf("WindowFrame skipped: no display (DISPLAY is not set)\n");
        GTEST_SKIP() << "no display (DISPLAY is not set)";
    }
    backend::Device::destroyInstance();
    backend::DeviceGL::install();
    std::unique_ptr<SDLWindowView> platformView =
        SDLWindowView::create("Tilvan window test", test::kFrameWidth, test::kFrameHeight);
    if (platformView == nullptr) {
        std::printf("WindowFrame skipped: no GL ES 3 window on display %s\n", display);
        GTEST_SKIP() << "no GL ES 3 window on display " << display;
    }
    test::keepGLDriverLoaded();
    const int width = platformView->getWidth();
    const int height = platformView->getHeight();
    GLViewImpl* view = GLViewImpl::createWithPlatformView(std::move(platformView));

    const test::Frame frame = test::drawTestFrame(view);
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);
    const int quarterX = width * 3 / 4;
    const int quarterY = height / 4;
    EXPECT_EQ(frame.at(width / 4, height / 2)[0], 255);      // red half
    EXPECT_EQ(frame.at(quarterX, quarterY)[1], 255);         // green top-right
    EXPECT_EQ(frame.at(quarterX, height - quarterY)[2], 255); // blue clear
    EXPECT_EQ(frame.batches, 1u);

    // The frame was copied into the window upright: the window's row 0 is its bottom.
    uint8_t top[4] = {};
    uint8_t bottom[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(quarterX, height - 1 - quarterY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
    glReadPixels(quarterX, quarterY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(bottom[2], 255);
}

}  // namespace
}  // namespace engine
