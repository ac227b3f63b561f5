// The sound-bank panel: its layout from the grid unit and tile size, its colours, its four
// actions and which held presses a covering pop-up cancels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "game/board/TileType.h"
#include "game/popups/FMODPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

// Each test builds its own panel through build, presses it with finger events and reads what ran
// from heard. A panel is seen by touch only after pushPopUp; the layout and colour tests leave it
// unpushed and read its nodes directly.
class FMODPopUpTest : public PopUpFixture {
protected:
    // EXPECT_TRUE is used for init because ASSERT_TRUE needs a function returning void. The four
    // callbacks go in as bank, strings, download, reload, the reverse of the order getButtons
    // gives them.
    FMODPopUp* build(SkinType skin, float g, float t)
    {
        auto* panel = new FMODPopUp();
        EXPECT_TRUE(panel->init(
            skin, [this] { heard.push_back("bank"); }, [this] { heard.push_back("strings"); },
            [this] { heard.push_back("download"); }, [this] { heard.push_back("reload"); }, g, t));
        panel->autorelease();
        return panel;
    }

    // Runs between a push and the first centreOf, and after popAllPopUps, so a position is read
    // once the pop-up has had a second to come to rest.
    void settle() { seconds(1.0f); }

    // A node's position is in its parent's space, so the parent converts it to the window
    // coordinates that finger takes. The node must have a parent.
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        return node->getParent()->localToWorld(node->getPosition());
    }

    // Nothing empties this during a test, so an expectation at the end covers every panel built
    // before it.
    std::vector<std::string> heard;
};

TEST_F(FMODPopUpTest, LayoutFollowsTheGridUnitAndTileSizeOnly)
{
    // The two pairs differ in ratio (4/160 is 0.025, 2.5/90 about 0.028), so a layout that merely
    // scaled one size would fail the other.
    const struct {
        float g;
        float t;
    } sizes[] = {{4.0f, 160.0f}, {2.5f, 90.0f}};
    for (const auto& s : sizes) {
        FMODPopUp* panel = build(SkinType::tilvan3, s.g, s.t);
        // For g 4 and t 160 the button pitch w is (480 - 8) / 4 = 118, the width V is 520 and the
        // height H is 531 + 100 = 631.
        const float w = (3.0f * s.t - 2.0f * s.g) / 4.0f;
        const float V = 3.0f * s.t + 10.0f * s.g;
        const float H = 4.5f * w + 25.0f * s.g;
        EXPECT_FLOAT_EQ(panel->getContentSize().width, V);
        EXPECT_FLOAT_EQ(panel->getContentSize().height, H);
        EXPECT_EQ(panel->getPanel()->getPosition(), engine::Vec2(V / 2.0f, H / 2.0f));

        const std::vector<std::string> expected{"reload", "download", "strings", "bank"};
        const std::vector<RoundedButton*>& buttons = panel->getButtons();
        ASSERT_EQ(buttons.size(), expected.size());
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            EXPECT_EQ(buttons[k]->getLabel()->getString(), expected[k]);
            EXPECT_FLOAT_EQ(buttons[k]->getPositionX(), V / 2.0f);
            // With the first size the centres are at 83, 201, 319 and 437: one pitch apart,
            // leaving a gap of 2g = 8 between buttons 110 high.
            EXPECT_NEAR(buttons[k]->getPositionY(), 6.0f * s.g + (static_cast<float>(k) + 0.5f) * w, 1e-3f) << k;
            EXPECT_FLOAT_EQ(buttons[k]->getContentSize().width, V - 14.0f * s.g);
            EXPECT_FLOAT_EQ(buttons[k]->getContentSize().height, w - 2.0f * s.g);
        }

        // The ribbon reaches past the left edge and ends at the right one.
        RectangleSprite* border = panel->getRibbonBorder();
        RectangleSprite* band = panel->getRibbonBand();
        ASSERT_NE(border, nullptr);
        ASSERT_NE(band, nullptr);
        EXPECT_NEAR(border->getPositionX() + border->getContentSize().width, V, 1e-3f);
        EXPECT_NEAR(band->getPositionX() + band->getContentSize().width, V, 1e-3f);
        EXPECT_NEAR(border->getPositionY(), H - 11.0f * s.g, 1e-3f);
        EXPECT_NEAR(band->getContentSize().height, 0.5f * w, 1e-3f);
        EXPECT_NEAR(border->getContentSize().height, 0.5f * w + 4.0f * s.g, 1e-3f);
        engine::Label* title = panel->getTitleLabel();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "fmod");
        // The title sits half the border's height below the border's own y: 587 - 75 / 2 = 549.5
        // for the first size.
        EXPECT_NEAR(title->getPositionY(), H - 13.0f * s.g - 0.25f * w, 1e-3f);
    }
}

TEST_F(FMODPopUpTest, TheBodyFollowsTheScreensSkinAndTheRestTheChosenOne)
{
    // The screen's skin and the one given to build differ on purpose: with the same skin in both
    // places the test could not tell which one a part took its colour from.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan5, false);
    FMODPopUp* panel = build(SkinType::tilvan2, 4.0f, 160.0f);
    EXPECT_EQ(panel->getPanel()->getColor(), getSkinBackgroundColor(SkinType::tilvan5));
    const engine::Color3B ribbon = getSkinTileColor(SkinType::tilvan2, TileType::circle);
    EXPECT_EQ(panel->getRibbonBand()->getColor(), ribbon);
    EXPECT_EQ(panel->getRibbonBorder()->getColor(), RoundedButton::lighten(ribbon));
    // In getButtons order, from reload to bank. Reload shares the circle colour with the ribbon.
    const std::vector<TileType> accents{TileType::circle, TileType::triangle, TileType::hexagon, TileType::square};
    for (std::size_t k = 0; k < accents.size(); ++k)
        EXPECT_EQ(panel->getButtons()[k]->getAccentLightColor(),
                  RoundedButton::lighten(getSkinTileColor(SkinType::tilvan2, accents[k])))
            << k;
}

TEST_F(FMODPopUpTest, EachButtonRunsItsOwnActionAndThePanelStays)
{
    FMODPopUp* panel = build(SkinType::tilvan1, 4.0f, 160.0f);
    manager->pushPopUp(panel, 16);
    settle();
    for (RoundedButton* button : panel->getButtons()) {
        const engine::Vec2 at = centreOf(button);
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"reload", "download", "strings", "bank"}));
    EXPECT_EQ(manager->getTopPopUp(), panel);
}

TEST_F(FMODPopUpTest, ACoveringPopUpCancelsHeldPressesExceptTheBanks)
{
    // Indices follow getButtons, so 3 is the bank.
    const struct {
        std::size_t index;
        bool cancelled;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        FMODPopUp* panel = build(SkinType::tilvan1, 4.0f, 160.0f);
        manager->pushPopUp(panel, 16);
        settle();
        RoundedButton* button = panel->getButtons()[c.index];
        const engine::Vec2 at = centreOf(button);
        finger(Code::BEGAN, at.x, at.y);
        // The cover arrives while the finger is still down, and the flag is read before the finger
        // lifts. The release then comes at the same point, so only the cancellation can keep the
        // action from running.
        push("cover");
        EXPECT_EQ(button->isCancelled(), c.cancelled) << c.index;
        finger(Code::ENDED, at.x, at.y);
        // Clears both the panel and its cover, so the next round's touches meet only the new
        // panel.
        manager->popAllPopUps();
        settle();
    }
    EXPECT_EQ(heard, std::vector<std::string>{"bank"}) << "only the uncancelled press fires";
}

}  // namespace
}  // namespace tilvan::test
