/*
 * Checks the helpers that seek a tweeny tween by progress or by milliseconds and return the value
 * there. The tween types differ in what they carry: one float, one integer, or groups of two and
 * four floats that come back as arrays. Out of range input is clamped, and a tween without
 * segments gives zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/visual/Tweens.h"

namespace {

// The pop of a selected button: up, down past the rest, back to rest.
FloatTween popTween()
{
    // Each during and via applies to the segment opened by the to before it, so the lengths add up
    // to 600 + 300 + 100 = 1000 ms.
    return tweeny::from(1.0f)
        .to(1.25f).during(600).via(tweeny::easing::quadraticOut)
        .to(0.75f).during(300).via(tweeny::easing::quarticIn)
        .to(1.0f).during(100).via(tweeny::easing::quarticIn);
}

TEST(TweensTest, ASegmentedTweenSoughtByProgress)
{
    FloatTween tween = popTween();
    EXPECT_EQ(tween.duration(), 1000u);
    // Progress 0.3 is halfway through the rise: 1 + 0.25 * 0.75 = 1.1875. Progress 0.75 is halfway
    // through the drop, where the quartic ease has covered 0.0625: 1.25 - 0.5 * 0.0625 = 1.21875.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {0.3f, 1.1875f}, {0.6f, 1.25f}, {0.75f, 1.21875f}, {1.0f, 1.0f}};
    for (const auto& [progress, value] : cases)
        EXPECT_FLOAT_EQ(seekTween(tween, progress), value) << progress;
    EXPECT_FLOAT_EQ(seekTweenTime(tween, 300), 1.1875f);
    // Seeking moves the tween itself, so a later peek reads the same point.
    EXPECT_FLOAT_EQ(tween.peek(), 1.1875f);
}

TEST(TweensTest, ProgressOutsideTheRangeIsGuarded)
{
    FloatTween tween = popTween();
    EXPECT_FLOAT_EQ(seekTween(tween, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_FLOAT_EQ(seekTween(tween, -3.0f), 1.0f);
    EXPECT_FLOAT_EQ(seekTween(tween, std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_FLOAT_EQ(seekTween(tween, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(seekTweenTime(tween, -50), 1.0f);
    EXPECT_FLOAT_EQ(seekTweenTime(tween, 5000), 1.0f);
    EXPECT_FLOAT_EQ(tween.progress(), 1.0f);

    // Without a segment there is nothing to seek: tweeny would read past its one point.
    FloatTween single = tweeny::from(0.5f);
    // The result is zero, not the tween's single value of 0.5.
    EXPECT_EQ(seekTween(single, 0.5f), 0.0f);
    FloatTween empty;
    EXPECT_EQ(seekTweenTime(empty, 10), 0.0f);
}

TEST(TweensTest, IntegersAndGroupsOfFloats)
{
    IntTween fade = tweeny::from(0).to(255).during(1000).via(tweeny::easing::quadraticOut);
    // The ease gives 0.75 at half time; 255 * 0.75 = 191.25, and the integer result drops the
    // fraction.
    EXPECT_EQ(seekTween(fade, 0.5f), 191);
    EXPECT_EQ(seekTween(fade, 1.0f), 255);

    FloatTween fall = tweeny::from(1.0f).to(0.0f).during(1000).via(tweeny::easing::quadraticOut);
    EXPECT_FLOAT_EQ(seekTween(fall, 0.5f), 0.25f);

    PointTween slide = tweeny::from(0.0f, 10.0f).to(100.0f, 20.0f).during(250).via(tweeny::easing::linear);
    const std::array<float, 2> point = seekTween(slide, 0.5f);
    EXPECT_FLOAT_EQ(point[0], 50.0f);
    EXPECT_FLOAT_EQ(point[1], 15.0f);

    SegmentTween ends = tweeny::from(0.0f, 0.0f, 0.0f, 0.0f).to(4.0f, 8.0f, -4.0f, 1.0f).during(100);
    // Without a via the segment runs linearly, so a quarter of the way gives 8 * 0.25 = 2 and -4 *
    // 0.25 = -1.
    const std::array<float, 4> segment = seekTween(ends, 0.25f);
    EXPECT_FLOAT_EQ(segment[1], 2.0f);
    EXPECT_FLOAT_EQ(segment[2], -1.0f);
}

}  // namespace
