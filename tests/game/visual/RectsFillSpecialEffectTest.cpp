/*
 * Steps an effect frame by frame through its four phases and checks the scale and visibility of
 * its three child nodes at the phase boundaries. Two halves fill the rectangle first, then a
 * single node over the whole area takes their place to swell, settle and close. The callbacks
 * append to one list, so the tests see their order as well as their number. The frame counts rely
 * on a step of 1/64 s, which adds up to the phase lengths without rounding error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/visual/RectsFillSpecialEffect.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/FrameStep.h"

namespace engine::test {
namespace {

class RectsFillSpecialEffectTest : public BuiltArtFrameTest<64, 64> {};

using tilvan::test::kFrameStep;

TEST_F(RectsFillSpecialEffectTest, FillSwellSettleAndCloseInTheirPhases)
{
    std::vector<std::string> calls;
    auto* effect = new RectsFillSpecialEffect();
    effect->autorelease();
    ASSERT_TRUE(effect->init(Size(200, 40), Color3B(3, 4, 5), [&] { calls.push_back("filled"); },
        [&] { calls.push_back("finished"); }, Vec2(10, 20), 80));
    const auto& parts = effect->getChildren();
    Node* left = parts.at(0);
    Node* right = parts.at(1);
    Node* whole = parts.at(2);
    EXPECT_EQ(left->getBoundingBox(), Rect(10, 20, 100, 40));
    EXPECT_EQ(right->getBoundingBox(), Rect(110, 20, 100, 40));
    // The third child is placed by its middle, (10 + 200 / 2, 20 + 40 / 2), so that it can later
    // scale about the centre.
    EXPECT_EQ(whole->getPosition(), Vec2(110, 40));
    EXPECT_FALSE(whole->isVisible());
    EXPECT_FALSE(effect->isFinished());

    // Fill: 0.25 s, 16 frames. The frame that completes it only switches and calls back.
    for (int i = 0; i < 15; ++i)
        effect->update(kFrameStep);
    EXPECT_TRUE(calls.empty());
    EXPECT_LT(left->getScaleX(), 1.0f);
    effect->update(kFrameStep);
    EXPECT_EQ(calls, std::vector<std::string>{"filled"});
    EXPECT_TRUE(whole->isVisible());
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_FLOAT_EQ(whole->getScaleY(), 1.0f);
    // Swell: 0.125 s up to 1.25 times the height.
    for (int i = 0; i < 8; ++i)
        effect->update(kFrameStep);
    EXPECT_FLOAT_EQ(whole->getScaleY(), 1.25f);
    // Settle: 0.25 s down to the target height of 80, twice the rectangle's.
    for (int i = 0; i < 16; ++i)
        effect->update(kFrameStep);
    // The scale is the target height over the rectangle's own, 80 / 40 = 2. As that is above the
    // swell's 1.25, the node stretches during this phase.
    EXPECT_FLOAT_EQ(whole->getScaleY(), 2.0f);
    // Close: 0.25 s into the centre line.
    for (int i = 0; i < 15; ++i)
        effect->update(kFrameStep);
    EXPECT_FALSE(effect->isFinished());
    effect->update(kFrameStep);
    EXPECT_FLOAT_EQ(whole->getScaleX(), 0.0f);
    EXPECT_TRUE(effect->isFinished());
    EXPECT_EQ(calls, (std::vector<std::string>{"filled", "finished"}));
    // An update after the end must leave the list alone, or the owner would be told twice.
    effect->update(kFrameStep);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RectsFillSpecialEffectTest, WithoutCallbacksItStillRunsToItsEnd)
{
    auto* effect = new RectsFillSpecialEffect();
    effect->autorelease();
    ASSERT_TRUE(effect->init(Size(100, 50), Color3B(3, 4, 5), nullptr, nullptr, Vec2(0, 0), 50));
    int frames = 0;
    // The limit of 1000 frames ends the test with a failure, not a hang, if the effect never
    // finishes.
    while (!effect->isFinished() && frames < 1000) {
        effect->update(kFrameStep);
        ++frames;
    }
    EXPECT_EQ(frames, 16 + 8 + 16 + 16);
    // The target height equals the rectangle's own here, so settling returns the scale to 50 / 50
    // = 1, and closing narrows the width without touching it.
    EXPECT_FLOAT_EQ(effect->getChildren().at(2)->getScaleY(), 1.0f);
}

}  // namespace
}  // namespace engine::test
