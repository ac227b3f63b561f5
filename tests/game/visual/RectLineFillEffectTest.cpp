#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/visual/RectLineFillEffect.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class RectLineFillEffectTest : public BuiltArtFrameTest<64, 64> {};

struct LineRun {
    std::vector<int> reached;   // frame numbers, one per call
    std::vector<int> finished;
    int frames = 0;
};

constexpr float kMillisecond = 0.001f;

// Steps the line a millisecond at a time until it reports finished; `watch` sees every frame.
void runLine(RectLineFillEffect* line, LineRun& run, const std::function<void(int)>& watch = nullptr)
{
    while (!line->isFinished() && run.frames < 5000) {
        line->update(kMillisecond);
        ++run.frames;
        if (watch)
            watch(run.frames);
    }

}

TEST_F(RectLineFillEffectTest, WithoutCornerTheLegsShareTheTimeByLength)
{
    LineRun run;
    auto* line = new RectLineFillEffect(Color3B(1, 2, 3), 7, [&run](int id) { run.reached.push_back(id == 7 ? run.frames + 1 : -1); },
        [&run](int id) { run.finished.push_back(id == 7 ? run.frames + 1 : -1); }, false, 0, 0, 300, 100, 10, 0.5f, 1.0f);
    line->autorelease();
    const auto& bars = line->getChildren();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars.at(0)->getContentSize(), Size(305, 10));
    EXPECT_EQ(bars.at(1)->getContentSize(), Size(10, 95));
    EXPECT_EQ(bars.at(2)->getPosition(), Vec2(295, 0));
    EXPECT_EQ(bars.at(3)->getPosition(), Vec2(300, 100));
    EXPECT_EQ(bars.at(0)->getOpacity(), 127);
    EXPECT_FALSE(bars.at(2)->isVisible());

    int drawAcross = 0;
    runLine(line, run, [&](int) { drawAcross += bars.at(0)->isVisible() && bars.at(0)->getScaleX() < 1.0f ? 1 : 0; });
    // 0.375 s across and 0.125 s up to reach the end, the same again to wipe. A step that ends a
    // stage also runs the next, so each hand-over saves up to a frame.
    EXPECT_NEAR(drawAcross, 375, 1);
    ASSERT_EQ(run.reached.size(), 1u);
    EXPECT_NEAR(run.reached[0], 500, 2);
    ASSERT_EQ(run.finished.size(), 1u);
    EXPECT_NEAR(run.finished[0], 1000, 4);
    EXPECT_EQ(run.frames, run.finished[0]);
    for (int i = 0; i < 10; ++i)
        line->update(kMillisecond);
    EXPECT_EQ(run.reached.size(), 1u);
    EXPECT_EQ(run.finished.size(), 1u);
}

TEST_F(RectLineFillEffectTest, WithCornerTheLinePausesAtTheCornerBothWays)
{
    LineRun run;
    auto* line = new RectLineFillEffect(Color3B(1, 2, 3), 1, [&run](int) { run.reached.push_back(run.frames + 1); },
        nullptr, true, 0, 0, 300, 100, 20, 1.0f, 1.0f);
    line->autorelease();
    const auto& bars = line->getChildren();
    int drawAcross = 0;
    int pausedIn = 0;
    int pausedOut = 0;
    runLine(line, run, [&](int) {
        const bool drawing = bars.at(0)->isVisible();
        if (drawing && bars.at(0)->getScaleX() < 1.0f)
            ++drawAcross;
        if (drawing && bars.at(0)->getScaleX() == 1.0f && bars.at(1)->getScaleY() == 0.0f)
            ++pausedIn;
        if (!drawing && bars.at(2)->getScaleX() == 0.0f && bars.at(3)->getScaleY() == 1.0f)
            ++pausedOut;
    });
    // t = 440: across 320/880 s, up 100/880 s, each pause 20/440 = 1/22 s.
    EXPECT_NEAR(drawAcross, 1000.0f * 320 / 880, 1);
    EXPECT_NEAR(pausedIn, 1000.0f / 22, 1);
    EXPECT_NEAR(pausedOut, 1000.0f / 22, 1);
    ASSERT_EQ(run.reached.size(), 1u);
    EXPECT_NEAR(run.reached[0], 1000.0f * (320 + 40 + 100) / 880, 3);
    // The legs share half the time each way; the pauses come on top of it.
    EXPECT_NEAR(run.frames, 1000.0f * (420.0f / 440 + 2.0f / 22), 6);
}

TEST_F(RectLineFillEffectTest, AVerticalPathDrawsAndWipesOnlyItsVerticalLeg)
{
    LineRun run;
    auto* line = new RectLineFillEffect(Color3B(1, 2, 3), 1, nullptr, nullptr, false, 50, 200, 50, 0, 10, 1.0f, 1.0f);
    line->autorelease();
    const auto& bars = line->getChildren();
    EXPECT_FALSE(bars.at(0)->isVisible());
    EXPECT_EQ(bars.at(1)->getPosition(), Vec2(50, 205));
    EXPECT_EQ(bars.at(1)->getAnchorPoint(), Vec2(0.5f, 1));
    line->update(0.25f);
    EXPECT_FLOAT_EQ(bars.at(1)->getScaleY(), 0.25f);
    runLine(line, run);
    EXPECT_NEAR(run.frames + 250, 1000, 3);

    // A line of no length and no time still finishes.
    auto* still = new RectLineFillEffect(Color3B(1, 2, 3), 1, nullptr, nullptr, false, 5, 5, 5, 5, 0, 1.0f, 0.0f);
    still->autorelease();
    still->update(kMillisecond);
    EXPECT_TRUE(still->isFinished());
}

}  // namespace
}  // namespace engine::test
