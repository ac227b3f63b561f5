#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/DrawNode.h"
#include "game/ui/LineTracer.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/game/visual/DrawnShapes.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

const engine::Color4F kInk{1, 0, 0, 1};
const engine::Vec2 kStart{10, 20};
const engine::Vec2 kEnd{110, 20};

// On the frame fixture, although nothing is drawn: the renderer's programs must be made for
// the device the frame tests of this program draw with.
class LineTracerTest : public engine::test::DirectorFrameTest<64, 32> {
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

    std::unique_ptr<LineTracer> make(float duration, float delay, engine::Vec2 start = kStart,
                                     engine::Vec2 end = kEnd)
    {
        return std::make_unique<LineTracer>(node, start, end, 4.0f, kInk, duration, delay);
    }
    // One frame as the owners run it: clear, then update.
    void frame(LineTracer& tracer, float dt = kFrameStep)
    {
        node->clear();
        tracer.update(dt);
    }

    engine::DrawNode* node = nullptr;
};

TEST_F(LineTracerTest, AnUndelayedLoopRunsItsFourPhasesWithEasedShapes)
{
    struct Expect {
        int frames;  // counted from the start
        int phase;
        bool dot;
        engine::Vec2 from;
        engine::Vec2 to;  // the segment's tip
        float radius;     // the dot's radius, or the segment's half-thickness
    };
    // One second a loop: 16 frames a phase; at half a phase the value is 0.75 or 0.25.
    const Expect expects[] = {
        {1, 0, true, kStart, {}, 4.0f * (1 - (1 - 1 / 16.0f) * (1 - 1 / 16.0f))},
        {8, 0, true, kStart, {}, 3.0f},
        {16, 1, false, kStart, {10.125f, 20}, 4.0f},
        {24, 1, false, kStart, {85, 20}, 4.0f},
        {32, 2, false, kEnd, {10, 20}, 4.0f},
        {40, 2, false, kEnd, {85, 20}, 4.0f},
        {56, 3, true, kEnd, {}, 1.0f},
        {64, 0, true, kStart, {}, 0.0f},
    };
    auto tracer = make(1.0f, 0.0f);
    int done = 0;
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.frames);
        for (; done < e.frames; ++done)
            frame(*tracer);
        EXPECT_EQ(tracer->phase, e.phase);
        if (e.dot) {
            ASSERT_EQ(node->getTriangleCount(), kCircleVertices);
            const DrawnCircle dot = drawnCircles(node).front();
            EXPECT_NEAR(dot.centre.x, e.from.x, 1e-3f);
            EXPECT_NEAR(dot.centre.y, e.from.y, 1e-3f);
            EXPECT_NEAR(dot.radius, e.radius, 1e-3f);
        } else {
            ASSERT_EQ(node->getTriangleCount(), kSegmentVertices);
            const DrawnSegment line = drawnSegments(node).front();
            EXPECT_NEAR(line.from.x, e.from.x, 1e-3f);
            EXPECT_NEAR(line.to.x, e.to.x, 1e-3f);
            EXPECT_NEAR(line.to.y, e.to.y, 1e-3f);
            EXPECT_NEAR(line.radius, e.radius, 1e-3f);
        }
    }
    EXPECT_EQ(tracer->loopCount, 1);
}

TEST_F(LineTracerTest, ADelayHoldsTheFirstPhaseAsAnEmptyDotOrAFullDotOnceSetToTheLine)
{
    auto growing = make(1.0f, 0.5f);
    auto shooting = make(1.0f, 0.5f);
    shooting->setPhase(1);
    for (int i = 0; i < 31; ++i) {
        frame(*growing);
        EXPECT_EQ(drawnCircles(node).front().radius, 0.0f);
        frame(*shooting);
        const DrawnSegment line = drawnSegments(node).front();
        EXPECT_NEAR(line.to.x - line.from.x, 100 * 0.00125f, 1e-4f) << "the line's round ends make a full dot";
        EXPECT_EQ(line.radius, 4.0f);
    }
    // The frame on which the delay runs out moves the phase timer by the whole step.
    frame(*growing);
    EXPECT_GT(drawnCircles(node).front().radius, 0.0f);
    EXPECT_EQ(growing->phase, 0);
}

TEST_F(LineTracerTest, ALongStepMovesOnOnePhaseAndALoopCallsBackBeforeTheFrameDraws)
{
    auto tracer = make(1.0f, 0.0f);
    std::vector<int> callbacks;
    tracer->onLoop = [&] { callbacks.push_back(node->getTriangleCount()); };
    for (int phase = 1; phase <= 3; ++phase) {
        frame(*tracer, 10.0f);
        EXPECT_EQ(tracer->phase, phase);
        EXPECT_EQ(tracer->loopCount, 0);
    }
    frame(*tracer, 10.0f);
    EXPECT_EQ(tracer->phase, 0);
    EXPECT_EQ(tracer->loopCount, 1);
    EXPECT_EQ(callbacks, std::vector<int>{0}) << "called once, with nothing drawn yet";
    for (int i = 0; i < 4; ++i)
        frame(*tracer, 10.0f);
    EXPECT_EQ(tracer->loopCount, 2);
    EXPECT_EQ(callbacks.size(), 2u);
}

TEST_F(LineTracerTest, WithoutLengthOrDurationEachUpdateIsOnePhaseDrawnAtItsStart)
{
    auto tracer = make(0.0f, 0.0f, kStart, kStart);
    // Phases 1 to 3 and then 0 again; the line phases of a point show its round end.
    const struct {
        int phase;
        float radius;
    } expects[] = {{1, 4.0f}, {2, 4.0f}, {3, 4.0f}, {0, 0.0f}};
    for (const auto& e : expects) {
        frame(*tracer);
        EXPECT_EQ(tracer->phase, e.phase);
        ASSERT_EQ(node->getTriangleCount(), kCircleVertices) << "phase " << e.phase;
        const DrawnCircle dot = drawnCircles(node).front();
        EXPECT_NEAR(dot.centre.x, kStart.x, 1e-3f);
        EXPECT_NEAR(dot.radius, e.radius, 1e-3f);
    }
    EXPECT_EQ(tracer->loopCount, 1);
}

}  // namespace
}  // namespace tilvan::test
