#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "tests/engine/platform/ViewFrame.h"

namespace engine {
namespace {

// The device, the view and the director stay alive to the end of the program: the renderer
// keeps GL objects of this device for good.
TEST(HeadlessFrame, TheWholeChainDrawsAndReadsBack)
{
    backend::Device::destroyInstance();
    backend::DeviceGL::install();
    std::unique_ptr<EGLHeadlessView> platformView =
        EGLHeadlessView::create(test::kFrameWidth, test::kFrameHeight);
    ASSERT_NE(platformView, nullptr) << "no surfaceless EGL context";
    GLViewImpl* view = GLViewImpl::createWithPlatformView(std::move(platformView));
    EXPECT_EQ(view->getFrameSize(), Size(test::kFrameWidth, test::kFrameHeight));

    const test::Frame frame = test::drawTestFrame(view);
    ASSERT_EQ(frame.width, test::kFrameWidth);
    ASSERT_EQ(frame.height, test::kFrameHeight);
    // Row 0 is the top of the image.
    const struct {
        int x, y;
        test::Pixel rgba;
    } probes[] = {
        {0, 0, {255, 0, 0, 255}},      {31, 31, {255, 0, 0, 255}},
        {32, 0, {0, 255, 0, 255}},     {63, 15, {0, 255, 0, 255}},
        {32, 16, {0, 0, 255, 255}},    {63, 31, {0, 0, 255, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(frame.at(p.x, p.y), p.rgba) << p.x << ", " << p.y;
    // Two quads of one material: one draw.
    EXPECT_EQ(frame.batches, 1u);
    EXPECT_EQ(frame.vertices, 12u);
}

}  // namespace
}  // namespace engine
