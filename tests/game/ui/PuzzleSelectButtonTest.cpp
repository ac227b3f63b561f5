/*
 * Checks the puzzle select box in its completed, locked and open looks, and the reveal that leads
 * from one look to another. A box is built with the status it shows first and the status it really
 * has. startReveal() followed by updates plays the wait and the scale pop, after which the shown
 * status has caught up. Touches go through the shared button fixture, whose log records sounds and
 * the release.
 */
#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "game/ui/PuzzleSelectButton.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/support/BuiltArtFrame.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
// Three clearly different colours, so a child's tint alone tells which line it is.
const engine::Color3B kLine1{255, 0, 0};
const engine::Color3B kLine2{0, 255, 0};
const engine::Color3B kLine3{0, 0, 255};

class PuzzleSelectButtonTest : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<64, 64>> {
protected:
    PuzzleSelectButton* make(int shown, int status, int stars = 0, int delaySteps = 0)
    {
        // The autorelease gives up the creation reference, and the parent keeps the box alive
        // after that.
        auto* box = new PuzzleSelectButton();
        EXPECT_TRUE(box->init({40, 40}, {40, 40}, shown, status, delaySteps, false, {200, 200, 200}, 0.25f, kLine1,
                              kLine2, kLine3, {50, 50, 50}, 10, false,
                              [this](SimpleButton*) { log.push_back("release"); }, 3, stars, false));
        box->autorelease();
        parent->addChild(box);
        return box;
    }

    // Returns the tints in child order, so a comparison checks which parts exist and also that the
    // check mark comes after the lines.
    static std::vector<engine::Color3B> completedTints(PuzzleSelectButton* box)
    {
        std::vector<engine::Color3B> tints;
        for (engine::Node* each : box->getCompletedNode()->getChildren())
            tints.push_back(each->getColor());
        return tints;
    }
};

TEST_F(PuzzleSelectButtonTest, CompletedBoxesShowTheCheckAndALinePerStarPastTheFirst)
{
    const engine::Color3B check{200, 200, 200};
    // One star shows just the check, two stars add the first two lines and three stars add all
    // three. The index is the star count less one.
    const std::vector<engine::Color3B> expected[] = {
        {check}, {kLine1, kLine2, check}, {kLine1, kLine2, kLine3, check}};
    for (int stars = 1; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        PuzzleSelectButton* box = make(PuzzleSelectButton::kCompleted, PuzzleSelectButton::kCompleted, stars);
        ASSERT_NE(box->getCompletedNode(), nullptr);
        EXPECT_TRUE(box->getCompletedNode()->isVisible());
        EXPECT_EQ(completedTints(box), expected[stars - 1]);
        EXPECT_FALSE(box->getLockSprite()->isVisible());
    }
}

TEST_F(PuzzleSelectButtonTest, ALockedBoxWaitsItsTurnPopsThenOpens)
{
    PuzzleSelectButton* box = make(PuzzleSelectButton::kLocked, PuzzleSelectButton::kOpen, 0, 2);
    ASSERT_NE(box->getLockSprite(), nullptr);
    EXPECT_TRUE(box->getLockSprite()->isVisible());
    tap(20, 20);
    EXPECT_EQ(take(), Lines{}) << "a locked box claims touches silently";

    box->startReveal();
    // A twentieth of the 0.25 s pop. The 60 updates cover 0.75 s: two delay steps of 20 updates
    // each, then 20 updates of pop.
    const float dt = 0.25f / 20;
    std::vector<float> scales;
    for (int frame = 0; frame < 60; ++frame) {
        box->update(dt);
        scales.push_back(box->getScale());
        if (frame == 55) {
            EXPECT_TRUE(box->getLockSprite()->isVisible()) << "the look changes when the pop ends";
        }
    }
    // Stops at index 38. Index 39 lands exactly on the end of the wait, where rounding in the
    // summed time could tip it either way.
    for (int frame = 0; frame < 39; ++frame)
        EXPECT_FLOAT_EQ(scales[frame], 1.0f) << frame;
    const float highest = *std::max_element(scales.begin() + 40, scales.begin() + 60);
    const float lowest = *std::min_element(scales.begin() + 40, scales.begin() + 60);
    EXPECT_NEAR(highest, 1.25f, 0.02f);
    EXPECT_NEAR(lowest, 0.75f, 0.05f);
    EXPECT_FLOAT_EQ(scales[59], 1.0f);
    const auto peak = std::max_element(scales.begin() + 40, scales.end()) - scales.begin();
    const auto dip = std::min_element(scales.begin() + 40, scales.end()) - scales.begin();
    // The box swells to about 1.25 before it shrinks to about 0.75, and by the last update it is
    // back at 1.
    EXPECT_LT(peak, dip);

    EXPECT_EQ(box->getShownStatus(), PuzzleSelectButton::kOpen);
    EXPECT_FALSE(box->getLockSprite()->isVisible());
    tap(20, 20);
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2", "release", "sound 3"}));
}

TEST_F(PuzzleSelectButtonTest, AnUnchangedStatusNeverAnimates)
{
    // Both statuses are equal, so startReveal() has nothing to reveal and the scale must not move.
    PuzzleSelectButton* box = make(PuzzleSelectButton::kOpen, PuzzleSelectButton::kOpen);
    box->startReveal();
    for (int frame = 0; frame < 30; ++frame)
        box->update(1.0f / 60);
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f);
    box->press(false);
    box->cancelPress();
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2"})) << "cancelling releases silently";
    EXPECT_TRUE(box->getNormalNode()->isVisible());
}

}  // namespace
}  // namespace tilvan::test
