/*
 * Checks what the device reports about its GL context, what it creates when no view was given, and
 * how it hands out depth-stencil states. The fixture tests share one device per suite, while the
 * standalone test installs, creates and destroys its own. GoogleTest runs the tests of a suite
 * together, so the fixture's device is gone before the standalone test asks for one, even though
 * that test sits between the others here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/DeviceInfo.h"
#include "engine/renderer/gl/DepthStencilStateGL.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using namespace engine::backend;
using Feature = DeviceInfo::FeatureType;

class DeviceGLTest : public GLTestFixture {};

// The limits are lower bounds, so a context that offers more still passes. The feature table is
// exact in both directions: a format listed as false must not be reported as supported.
TEST_F(DeviceGLTest, InfoReportsTheContextAndLeavesBlockFormatsToSoftware)
{
    DeviceInfo* info = device->getDeviceInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(std::strstr(info->getVersion(), "OpenGL ES 3"), nullptr) << info->getVersion();
    EXPECT_GT(std::strlen(info->getRenderer()), 0u);
    EXPECT_GE(info->getMaxTextureSize(), 2048);
    EXPECT_GE(info->getMaxAttributes(), 16);
    EXPECT_GE(info->getMaxTextureUnits(), 16);
    EXPECT_GE(info->getMaxSamplesAllowed(), 1);
    const std::pair<Feature, bool> features[] = {
        {Feature::ETC1, true},   {Feature::BGRA8888, true},  {Feature::PACKED_DEPTH_STENCIL, true},
        {Feature::DEPTH24, true}, {Feature::S3TC, false},    {Feature::ATITC, false},
        {Feature::PVRTC, false},
    };
    for (const auto& [feature, supported] : features)
        EXPECT_EQ(info->checkForFeatureSupported(feature), supported)
            << static_cast<int>(feature);
}

// Outside the fixture, so that the device is made here.
TEST(DeviceGLAloneTest, AskingWithoutAViewMakesAHeadlessOnePixelDrawable)
{
    // The last argument 0 keeps a value that the environment already sets.
    setenv("LP_NUM_THREADS", "0", 0);
    // Must come before the first getInstance call, which creates the device that was installed.
    DeviceGL::install();
    auto* device = dynamic_cast<DeviceGL*>(Device::getInstance());
    ASSERT_NE(device, nullptr);
    // A second request must return the same device, not make another.
    EXPECT_EQ(Device::getInstance(), device);
    EXPECT_EQ(device->getDrawableTexture()->getWidth(), 1u);
    EXPECT_EQ(device->getDrawableTexture()->getHeight(), 1u);
    EXPECT_EQ(device->getDefaultDepthStencilTexture()->getTextureFormat(), PixelFormat::D24S8);
    // One call resizes the colour and the depth-stencil texture together; the checks read the
    // width from one and the height from the other.
    device->resizeDrawable(20, 10);
    EXPECT_EQ(device->getDrawableTexture()->getWidth(), 20u);
    EXPECT_EQ(device->getDefaultDepthStencilTexture()->getHeight(), 10u);
    Device::destroyInstance();
}

TEST_F(DeviceGLTest, DepthStencilStatesAreAutoreleasedAndInactiveWhenAllIsOff)
{
    DepthStencilDescriptor off;
    DepthStencilState* state = device->createDepthStencilState(off);
    // The current pool holds the state, so the test neither keeps nor releases it; the fixture
    // empties the pool in TearDown.
    EXPECT_TRUE(PoolManager::getInstance()->getCurrentPool()->contains(state));
    EXPECT_FALSE(static_cast<DepthStencilStateGL*>(state)->isActive());
    // Depth writing alone, with no test switched on, is enough to make a state active.
    DepthStencilDescriptor writeOnly;
    writeOnly.depthWriteEnabled = true;
    EXPECT_TRUE(static_cast<DepthStencilStateGL*>(device->createDepthStencilState(writeOnly))
                    ->isActive());
}

}  // namespace
}  // namespace engine::test
