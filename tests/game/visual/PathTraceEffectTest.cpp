/*
 * Steps a looping path trace frame by frame and reads back the vertices it leaves in a DrawNode. A
 * loop has four phases: a dot grows, the line grows from the start of the path, the line shrinks
 * towards the end, and the dot shrinks. frames() clears the node before each update, so the
 * vertices belong to the last frame alone. getTriangleCount() is compared with vertex counts, and
 * the same counts serve as offsets for vertex().
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/DrawNode.h"
#include "game/visual/PathTraceEffect.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/game/visual/DrawnShapes.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

// Frames of kFrameStep: one-second loops: 16 frames a phase.
const engine::Color4F kTraceInk{0, 1, 0, 1};
// Two legs of 100, so a share v of the path is v * 200 long.
const std::vector<engine::Vec2> kPath{{0, 0}, {100, 0}, {100, 100}};

// On the frame fixture, although nothing is drawn: the renderer's programs must be made for
// the device the frame tests of this program draw with.
class PathTraceEffectTest : public engine::test::DirectorFrameTest<64, 32> {
protected:
    void SetUp() override
    {
        DirectorFrameTest::SetUp();
        node = engine::DrawNode::create(2);
        node->retain();
    }
    void TearDown() override
    {
        node->release();
        DirectorFrameTest::TearDown();
    }

    std::unique_ptr<PathTraceEffect> make(float pause = 0.0f, float delay = 0.0f)
    {
        return std::make_unique<PathTraceEffect>(node, kPath, 5.0f, kTraceInk, 1.0f, pause, delay);
    }
    void frames(PathTraceEffect& trace, int count)
    {
        for (int i = 0; i < count; ++i) {
            node->clear();
            trace.update(kFrameStep);
        }
    }
    const engine::V2F_C4B_T2F* vertex(int i) const { return node->getTriangleVertices() + i; }

    engine::DrawNode* node = nullptr;
};

// The order of the two points counts: it tells from which end the line was drawn.
void expectSegment(const DrawnSegment& s, engine::Vec2 from, engine::Vec2 to)
{
    EXPECT_NEAR(s.from.x, from.x, 1e-3f);
    EXPECT_NEAR(s.from.y, from.y, 1e-3f);
    EXPECT_NEAR(s.to.x, to.x, 1e-3f);
    EXPECT_NEAR(s.to.y, to.y, 1e-3f);
}

TEST_F(PathTraceEffectTest, TheLineGrowsAlongThePathAndShrinksTowardsItsEnd)
{
    auto trace = make();
    frames(*trace, 8);
    ASSERT_EQ(node->getTriangleCount(), kCircleVertices);
    // Half way through phase 0 the radius has reached 1 - 0.5 squared = 0.75 of its full 5.
    EXPECT_NEAR(circleAt(vertex(0)).radius, 5.0f * 0.75f, 1e-3f);

    frames(*trace, 12);  // phase 1 at a quarter: v = 0.4375 of 200
    ASSERT_EQ(trace->getPhase(), 1);
    ASSERT_EQ(node->getTriangleCount(), kSegmentVertices);
    expectSegment(segmentAt(vertex(0)), {0, 0}, {87.5f, 0});

    frames(*trace, 4);  // half way: v = 0.75
    // 0.75 of 200 is 150: the whole first leg and 50 of the second.
    ASSERT_EQ(node->getTriangleCount(), 2 * kSegmentVertices);
    expectSegment(segmentAt(vertex(0)), {0, 0}, {100, 0});
    expectSegment(segmentAt(vertex(kSegmentVertices)), {100, 0}, {100, 50});

    frames(*trace, 16);  // phase 2 half way: v = 0.25, drawn from the end
    ASSERT_EQ(trace->getPhase(), 2);
    ASSERT_EQ(node->getTriangleCount(), kSegmentVertices + kCircleVertices);
    expectSegment(segmentAt(vertex(0)), {100, 100}, {100, 50});
    const DrawnCircle end = circleAt(vertex(kSegmentVertices));
    EXPECT_NEAR(end.centre.y, 100.0f, 1e-3f);
    EXPECT_NEAR(end.radius, 5.0f, 1e-3f);

    frames(*trace, 16);
    ASSERT_EQ(trace->getPhase(), 3);
    EXPECT_NEAR(circleAt(vertex(0)).radius, 5.0f * 0.25f, 1e-3f);
    EXPECT_EQ(trace->loopCount, 0);
    frames(*trace, 8);
    EXPECT_EQ(trace->loopCount, 1);
    EXPECT_EQ(trace->getPhase(), 0);
}

TEST_F(PathTraceEffectTest, TheDelayAndThePauseHoldTheirPhases)
{
    auto trace = make(0.0f, 0.5f);
    frames(*trace, 31);
    // A dot of radius 0 still writes its vertices, so vertex(0) can be read during the delay.
    EXPECT_EQ(circleAt(vertex(0)).radius, 0.0f) << "no dot while the delay runs";
    // The frame on which the delay runs out also moves the phase on by its whole step.
    frames(*trace, 1);
    EXPECT_GT(circleAt(vertex(0)).radius, 0.0f);
    // The frame that ended the delay was the first of phase 0, so 15 more complete its 16.
    frames(*trace, 15);
    EXPECT_EQ(trace->getPhase(), 1);

    auto paused = make(0.25f);
    // Phases 0 and 1 take 32 frames; the pause of 0.25 adds 16, so frame 48 starts phase 2.
    frames(*paused, 32);
    ASSERT_EQ(paused->getPhase(), 1);
    frames(*paused, 15);
    EXPECT_EQ(paused->getPhase(), 1) << "the whole line stays for the pause";
    ASSERT_EQ(node->getTriangleCount(), 2 * kSegmentVertices);
    expectSegment(segmentAt(vertex(kSegmentVertices)), {100, 0}, {100, 100});
    frames(*paused, 1);
    EXPECT_EQ(paused->getPhase(), 2);
}

TEST_F(PathTraceEffectTest, HoldingAfterTheLineKeepsTheWholePathUntilTheHoldIsCleared)
{
    auto trace = make();
    trace->holdAfterLine = true;
    frames(*trace, 32);
    // The trace raises `hold` itself when the line is complete; the test has to take it down.
    ASSERT_TRUE(trace->hold);
    frames(*trace, 200);
    EXPECT_EQ(trace->getPhase(), 2);
    EXPECT_EQ(trace->loopCount, 0);
    ASSERT_EQ(node->getTriangleCount(), 2 * kSegmentVertices + kCircleVertices);
    expectSegment(segmentAt(vertex(0)), {100, 100}, {100, 0});
    expectSegment(segmentAt(vertex(kSegmentVertices)), {100, 0}, {0, 0});
    EXPECT_NEAR(circleAt(vertex(2 * kSegmentVertices)).radius, 5.0f, 1e-3f);

    // The held frames have not used up any of phase 2, so phases 2 and 3 still need their full 32
    // frames.
    trace->hold = false;
    frames(*trace, 31);
    EXPECT_EQ(trace->loopCount, 0);
    frames(*trace, 1);
    EXPECT_EQ(trace->loopCount, 1);
}

TEST_F(PathTraceEffectTest, AOnePointPathDrawsOnlyItsDotsInTheColourLastSet)
{
    PathTraceEffect trace(node, {{30, 40}}, 5.0f, kTraceInk, 1.0f, 0.0f, 0.0f);
    trace.setColor({255, 0, 0});
    // 64 frames are one whole loop. A frame may be empty because a path of one point has no
    // segments to draw.
    for (int i = 0; i < 64; ++i) {
        node->clear();
        trace.update(kFrameStep);
        const int count = node->getTriangleCount();
        ASSERT_TRUE(count == 0 || count == kCircleVertices) << "frame " << i;
        if (count > 0) {
            EXPECT_EQ(vertex(0)->colors, engine::Color4B(255, 0, 0, 255));
        }
    }
    EXPECT_EQ(trace.loopCount, 1);
}

}  // namespace
}  // namespace tilvan::test
