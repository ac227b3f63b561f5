/*
 * Steps a fill-up bar by hand and reads what it drew last, while the button fixture's log shows
 * the sounds it started and stopped. The tests cover popping in, filling, disappearing and the
 * delay timer. A fill takes two calls, setting the target and then starting the animation, and it
 * moves on as update() is called. The draw node is created outside the bar and handed to it, so
 * the fixture holds a reference to both.
 */
#include <gtest/gtest.h>

#include "engine/content/DrawNode.h"
#include "game/ui/FillUpBarNode.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;

class FillUpBarNodeTest : public ButtonFixture {
protected:
    void SetUp() override
    {
        ButtonFixture::SetUp();
        drawNode = engine::DrawNode::create();
        drawNode->retain();
        bar = new FillUpBarNode({0, 200, 0}, {200, 200, 0}, drawNode, 100, 0);
        // The pool takes over the reference from new, and the retain() after it gives the fixture
        // its own, so the bar survives a clearing of the pool.
        bar->autorelease();
        bar->retain();
        bar->setPosition(60, 30);
    }
    void TearDown() override
    {
        // Null when a test has already given up the bar itself.
        if (bar != nullptr)
            bar->release();
        drawNode->release();
        ButtonFixture::TearDown();
    }

    void run(float seconds)
    {
        // Counts whole steps, so the time run is rounded up to the next step.
        for (float t = 0; t < seconds; t += kFrameStep)
            bar->update(kFrameStep);
    }

    // Fills to the fraction and lets the animation end.
    void fillTo(float fraction)
    {
        bar->setTargetFill(fraction);
        bar->animateToTarget();
        run(0.25f);
    }

    engine::DrawNode* drawNode = nullptr;
    FillUpBarNode* bar = nullptr;
};

TEST_F(FillUpBarNodeTest, PopsInToItsFullLengthAndFillsWithItsSounds)
{
    bar->update(kFrameStep);
    EXPECT_LT(bar->getDrawn().length, 50);
    run(0.5f);
    EXPECT_FLOAT_EQ(bar->getDrawn().length, 100);

    bar->setTargetFill(0.8f);
    bar->animateToTarget();
    bar->update(kFrameStep);
    EXPECT_TRUE(bar->getDrawn().targetPart);
    run(0.25f);
    // The loop is kept, or nothing could stop it.
    EXPECT_EQ(take(), (Lines{"kept sound 109", "stop 109", "sound 110"}));
    EXPECT_FLOAT_EQ(bar->getShownFill(), 0.8f);

    // No loop is started for a fall, but the stop is still sent.
    fillTo(0.3f);
    EXPECT_EQ(take(), (Lines{"stop 109", "sound 110"})) << "a lower target plays only the finish";
    EXPECT_FLOAT_EQ(bar->getDrawn().fill, 0.3f);

    bar->setTargetFill(0.3f);
    bar->animateToTarget();
    // A single step is enough to see that no target part is drawn when the target equals the shown
    // fill.
    bar->update(kFrameStep);
    EXPECT_FALSE(bar->getDrawn().targetPart);
    run(0.25f);
    EXPECT_EQ(take(), (Lines{"stop 109"})) << "no sound of its own for an unchanged fill";

    fillTo(1.0f);
    EXPECT_FLOAT_EQ(bar->getDrawn().fill, 1.0f);
    EXPECT_FALSE(bar->getDrawn().targetPart);
    EXPECT_GT(drawNode->getTriangleCount(), 0);
}

TEST_F(FillUpBarNodeTest, ABarThatGoesWhileFillingStopsItsLoop)
{
    run(0.6f);
    bar->setTargetFill(0.5f);
    bar->animateToTarget();
    bar->update(kFrameStep);
    EXPECT_EQ(take(), Lines{"kept sound 109"});
    bar->removeFromParent();
    // Gives up the fixture's reference; clearing the pool then drops the one left from the setup,
    // and the bar's destruction has to stop the loop that is still playing.
    bar->release();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    // Keeps the teardown from releasing the bar a second time.
    bar = nullptr;
    EXPECT_EQ(take(), Lines{"stop 109"});
}

TEST_F(FillUpBarNodeTest, DisappearingShrinksThroughTheOvershootThenHidesAndCallsBack)
{
    run(0.6f);
    bool called = false;
    bar->disappear([&] { called = true; });
    float highest = 0;
    bool dipped = false;
    while (!called) {
        bar->update(kFrameStep);
        const float length = bar->getDrawn().length;
        // Counts as the dip only if the length falls under 96 before it has passed 105. The final
        // shrink to zero also goes under 96, but after the peak of about 110, so it cannot pass
        // for the dip.
        if (length < 96 && highest < 105)
            dipped = true;
        highest = std::max(highest, length);
        ASSERT_TRUE(drawNode->isVisible() || called);
    }
    EXPECT_TRUE(dipped) << "0.95 comes before 1.1";
    EXPECT_GT(highest, 109);
    EXPECT_FLOAT_EQ(bar->getDrawn().length, 0);
    EXPECT_FALSE(drawNode->isVisible());

    // A bar that has disappeared can be shown again, and it starts empty.
    bar->appear(nullptr);
    EXPECT_TRUE(drawNode->isVisible());
    EXPECT_FLOAT_EQ(bar->getShownFill(), 0);
}

TEST_F(FillUpBarNodeTest, TheDelayTimerCallsOnceHalfASecondAfterItsLastStart)
{
    int calls = 0;
    bar->startTimer([&] { ++calls; });
    run(0.25f);
    // A new start waits its whole half second again.
    bar->startTimer([&] { calls += 10; });
    int frames = 0;
    // The cap of 100 ends the loop even if the timer does not fire.
    while (calls == 0 && frames < 100) {
        bar->update(kFrameStep);
        ++frames;
    }
    // Counted from the second start; the quarter second already waited is not taken off.
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(calls, 10);
    // Another second passes without a second call, so the timer does not repeat.
    run(1.0f);
    EXPECT_EQ(calls, 10);
}

}  // namespace
}  // namespace tilvan::test
