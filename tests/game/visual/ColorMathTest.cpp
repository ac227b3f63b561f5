/*
 * Pins the colour helpers to known values: distance, luminance, contrast, mixing and darkening.
 */
#include <gtest/gtest.h>

#include "game/visual/ColorMath.h"

namespace {

using engine::Color3B;

TEST(ColorMathTest, DistanceAndLuminance)
{
    // The distance stays squared: lightness runs from 0 for black to 100 for white, and 100 * 100
    // = 10000.
    EXPECT_EQ(colorDistanceLab(Color3B::BLACK, Color3B::WHITE), 10000.0f);
    EXPECT_EQ(colorDistanceLab(Color3B(12, 200, 77), Color3B(12, 200, 77)), 0.0f);
    EXPECT_EQ(colorDistanceLab(Color3B::WHITE, Color3B::BLACK), colorDistanceLab(Color3B::BLACK, Color3B::WHITE));
    EXPECT_DOUBLE_EQ(luminanceDifference(Color3B::BLACK, Color3B::WHITE), 255.0);
    // Green weighs 0.7152 and red 0.2126, so the difference is 0.5026 * 255 = 128.163.
    EXPECT_NEAR(luminanceDifference(Color3B(255, 0, 0), Color3B(0, 255, 0)), 128.163, 1e-3);
}

TEST(ColorMathTest, ContrastIsSymmetricFromOneToTwentyOne)
{
    // Contrast adds 0.05 to both luminances, so the extremes give 1.05 / 0.05 = 21.
    EXPECT_FLOAT_EQ(contrastRatio(Color3B::BLACK, Color3B::WHITE), 21.0f);
    EXPECT_FLOAT_EQ(contrastRatio(Color3B::WHITE, Color3B::BLACK), 21.0f);
    EXPECT_FLOAT_EQ(contrastRatio(Color3B(40, 90, 10), Color3B(40, 90, 10)), 1.0f);
    EXPECT_NEAR(contrastRatio(Color3B::WHITE, Color3B(119, 119, 119)), 4.48f, 0.005f);
}

TEST(ColorMathTest, MixAndDarken)
{
    // Halfway is 127.5, and the fraction is dropped.
    EXPECT_EQ(lerpColor(Color3B::BLACK, Color3B::WHITE, 0.5f), Color3B(127, 127, 127));
    EXPECT_EQ(lerpColor(Color3B(10, 20, 30), Color3B(200, 100, 0), 0.0f), Color3B(10, 20, 30));
    EXPECT_EQ(lerpColor(Color3B(10, 20, 30), Color3B(200, 100, 0), 1.0f), Color3B(200, 100, 0));
    // Past the ends the channels stop at the byte's range instead of wrapping.
    EXPECT_EQ(lerpColor(Color3B::BLACK, Color3B::WHITE, 2.0f), Color3B::WHITE);
    EXPECT_EQ(lerpColor(Color3B::BLACK, Color3B::WHITE, -1.0f), Color3B::BLACK);
    // Each channel shrinks by its own factor: red 255 * 0.95 = 242.25 becomes 242, green 255 *
    // 0.75 = 191.25 becomes 191.
    EXPECT_EQ(darkenColor(Color3B::WHITE), Color3B(242, 191, 184));
    EXPECT_EQ(darkenColor(Color3B(200, 100, 40)), Color3B(190, 75, 29));
}

}  // namespace
