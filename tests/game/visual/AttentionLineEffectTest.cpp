/*
 * Steps AttentionLineEffect by a fixed time and reads its strokes back as line segments from its
 * draw node. Ends of the strokes are compared with points worked out by hand for the circle form
 * and the box form, and loop counting is checked on exact step numbers. No pixels are involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/content/DrawNode.h"
#include "game/visual/AttentionLineEffect.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/game/visual/DrawnShapes.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const engine::Color4F kInk{1, 1, 0, 1};
const engine::Vec2 kCentre{200, 100};

// On the frame fixture, although nothing is drawn: the renderer's programs must be made for
// the device the frame tests of this program draw with.
class AttentionLineEffectTest : public engine::test::DirectorFrameTest<64, 32> {
protected:

    // Hands the reference from new to the pool, so that an effect can be built inside an
    // expression without a matching release().
    static AttentionLineEffect* own(AttentionLineEffect* effect)
    {
        effect->autorelease();
        return effect;
    }
    // Half a loop of one second: every stroke is then a whole line from its outer end back
    // to its inner end.
    static std::vector<DrawnSegment> wholeStrokes(AttentionLineEffect* effect)
    {
        // 32 steps make half a second, so a step is 1/64 s; effects passed in must have a loop of
        // one second.
        for (int i = 0; i < 32; ++i)
            effect->update(kFrameStep);
        return drawnSegments(effect->getDrawNode());
    }
};

void expectNear(engine::Vec2 actual, engine::Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(AttentionLineEffectTest, TheCircleFormStartsAlongXAndTurnsAnticlockwiseBetweenTheCircles)
{
    // 40 and 100 are diameters, so strokes run between radii 20 and 50. Stroke 2, at 90 degrees,
    // goes from (200, 150) to (200, 120).
    AttentionLineEffect* ring = own(new AttentionLineEffect(8, 0, kCentre, 40, 100, 3, 1.0f, kInk, 0.0f));
    const std::vector<DrawnSegment> strokes = wholeStrokes(ring);
    ASSERT_EQ(strokes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const float a = i * kPi / 4;
        const engine::Vec2 d(std::cos(a), std::sin(a));
        expectNear(strokes[i].to, kCentre + d * 20.0f);
        expectNear(strokes[i].from, kCentre + d * 50.0f);
        EXPECT_NEAR(strokes[i].radius, 3.0f, 1e-4f);
    }

    // A start angle of a quarter turn makes the first stroke point straight up.
    AttentionLineEffect* turned = own(new AttentionLineEffect(4, 0, kCentre, 40, 100, 3, 1.0f, kInk, kPi / 2));
    expectNear(wholeStrokes(turned).front().from, kCentre + engine::Vec2(0, 50));
}

TEST_F(AttentionLineEffectTest, TheBoxFormRunsBetweenTheBordersOfTwoRectangles)
{
    // Strokes end on the borders, at half of each size: 50 and 100 along x, 25 and 50 along y.
    AttentionLineEffect* box = own(new AttentionLineEffect(4, {100, 50}, {200, 100}, 0, kCentre, 3, 1.0f, kInk));
    const std::vector<DrawnSegment> strokes = wholeStrokes(box);
    ASSERT_EQ(strokes.size(), 4u);
    expectNear(strokes[0].to, kCentre + engine::Vec2(50, 0));
    expectNear(strokes[0].from, kCentre + engine::Vec2(100, 0));
    // Stroke 1 points down: the box form turns clockwise, unlike the circle form.
    expectNear(strokes[1].to, kCentre + engine::Vec2(0, -25));
    expectNear(strokes[1].from, kCentre + engine::Vec2(0, -50));
    expectNear(strokes[2].from, kCentre + engine::Vec2(-100, 0));
    expectNear(strokes[3].from, kCentre + engine::Vec2(0, 50));
}

TEST_F(AttentionLineEffectTest, BoxEdgePointsLieOnTheBorderClockwiseFromX)
{
    // The half sizes are 50 and 25, so the corner lies at about 26.6 degrees. At 45 degrees the
    // ray meets the bottom edge, where x = 25. The angle with tangent 1/4 meets the right edge,
    // where y = -50 / 4 = -12.5.
    const struct {
        float theta;
        engine::Vec2 point;
    } cases[] = {
        {0.0f, {50, 0}},
        {kPi / 4, {25, -25}},             // above the corner's angle: the bottom edge
        {std::atan2(1.0f, 4.0f), {50, -12.5f}},
        {kPi, {-50, 0}},
        {-kPi / 2, {0, 25}},
        {3 * kPi / 2, {0, 25}},           // brought back into -pi..pi first
        {-3 * kPi / 4, {-25, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theta);
        expectNear(AttentionLineEffect::getBoxEdgePoint({100, 50}, c.theta), c.point);
    }
}

TEST_F(AttentionLineEffectTest, ALoopLimitFinishesTheRingButTheStrokesGoOn)
{
    AttentionLineEffect* ring = own(new AttentionLineEffect(4, 2, kCentre, 40, 100, 3, 1.0f, kInk, 0.0f));
    int loops = 0;
    ring->setOnLoop([&loops] { ++loops; });
    // Two loops take 128 steps. After 127 the second is one step short, and 1/64 s has an exact
    // float value, so no rounding shifts the end.
    for (int i = 0; i < 127; ++i)
        ring->update(kFrameStep);
    EXPECT_EQ(ring->getLoopCount(), 1);
    EXPECT_FALSE(ring->isFinished());
    ring->update(kFrameStep);
    EXPECT_EQ(ring->getLoopCount(), 2);
    EXPECT_TRUE(ring->isFinished());
    EXPECT_EQ(loops, 2) << "one call per loop of the ring, not per stroke";
    // Being finished is only reported: updates must keep moving and drawing the strokes.
    for (int i = 0; i < 20; ++i)
        ring->update(kFrameStep);
    EXPECT_EQ(ring->getDrawNode()->getTriangleCount(), 4 * kSegmentVertices) << "one shape per stroke, still drawn";

    ring->clear();
    EXPECT_EQ(ring->getDrawNode()->getTriangleCount(), 0);
    // Zero means no limit, so the ring counts as unfinished again although its loop count is still
    // 2.
    ring->loopLimit = 0;
    EXPECT_FALSE(ring->isFinished());
}

}  // namespace
}  // namespace tilvan::test
