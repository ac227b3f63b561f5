/*
 * Pins the easing curves to hand-computed points, in a four-argument form and in a form over the
 * unit range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/visual/Easing.h"

namespace {

TEST(EasingTest, FourArgumentCurves)
{
    // The arguments are time, start, change and duration: 0.1 of 0.2 is halfway, and 0.5 squared
    // is 0.25.
    EXPECT_FLOAT_EQ(easeInQuad(0.1f, 0.0f, 1.0f, 0.2f), 0.25f);
    EXPECT_FLOAT_EQ(easeOutQuad(0.1f, 0.0f, 1.0f, 0.2f), 0.75f);
    EXPECT_FLOAT_EQ(easeInOutQuad(0.05f, 0.0f, 1.0f, 0.2f), 0.125f);
    EXPECT_FLOAT_EQ(easeInOutQuad(0.15f, 0.0f, 1.0f, 0.2f), 0.875f);
    // Start 2 plus change 8 times 0.5 cubed gives 3.
    EXPECT_FLOAT_EQ(easeInCubic(0.5f, 2.0f, 8.0f, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(easeOutCubic(0.7f, 2.0f, 3.0f, 0.7f), 5.0f);
    EXPECT_FLOAT_EQ(easeOutQuad(0.2f, 1.0f, -1.0f, 0.2f), 0.0f);
}

TEST(EasingTest, UnitCurvesRunFromZeroToOneAndAreNotClamped)
{
    const float xs[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const float inOut[] = {0.0f, 0.125f, 0.5f, 0.875f, 1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(easeInOutQuadUnit(xs[i]), inOut[i]) << xs[i];
    EXPECT_EQ(easeOutCubicUnit(0.0f), 0.0f);
    EXPECT_EQ(easeOutCubicUnit(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(easeOutQuadUnit(0.5f), 0.75f);
    // Input past 1 is extrapolated: 1.5 squared is 2.25.
    EXPECT_FLOAT_EQ(easeInQuadUnit(1.5f), 2.25f);
    // NaN and 1 take the second in-out branch; NaN stays NaN.
    EXPECT_TRUE(std::isnan(easeInOutQuadUnit(std::nanf(""))));
}

TEST(EasingTest, TheElasticCurveOvershootsAndSettles)
{
    EXPECT_NEAR(easeOutElasticUnit(0.0f), 0.0f, 1e-6f);
    // The decay 2^-1 times sin(30 degrees) adds 0.25 to 1.
    EXPECT_FLOAT_EQ(easeOutElasticUnit(0.1f), 1.25f);
    EXPECT_FLOAT_EQ(easeOutElasticUnit(0.5f), 1.0f + 1.0f / 64.0f);
    // The curve does not land exactly on 1: half of 2^-10 is left over.
    EXPECT_FLOAT_EQ(easeOutElasticUnit(1.0f), 1.0f + 1.0f / 2048.0f);

    EXPECT_NEAR(elasticOut(0.0), 0.0, 1e-12);
    EXPECT_NEAR(elasticOut(1.0), 1.0, 1e-3);
    double highest = 0.0;
    for (int i = 0; i <= 100; ++i)
        highest = std::max(highest, elasticOut(i / 100.0));
    EXPECT_GT(highest, 1.1);
}

}  // namespace
