// The won level's card: its title, its button's label and action, the crown's layers, the
// ribbons' overhang, and that neither a swipe nor a moving stack gets past its modal button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/TileType.h"
#include "game/modes/venture/VentureCompletedPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Drives the card through the pop-up manager and simulated fingers of TempoCardFixture. The action
// handed to the card only counts its calls, which lets a test tell a press that fired from one
// that was swallowed.
class VentureCompletedPopUpTest : public TempoCardFixture {
protected:
    VentureCompletedPopUp* completedCard()
    {
        // Null when the stack is empty or its top is another kind of pop-up, so callers assert on
        // the result before using it.
        return dynamic_cast<VentureCompletedPopUp*>(manager->getTopPopUp());
    }

    void pressAndRelease(const RoundedButton* button)
    {
        // The button's position is relative to its parent, while finger() is given world
        // coordinates; converting through the parent keeps the press on the button wherever the
        // card stands.
        const engine::Vec2 at = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }

    int continued = 0;
};

TEST_F(VentureCompletedPopUpTest, TitleLabelAndActionFollowTheLevelAndTheFlag)
{
    // Level 12 appears with both flags, so the change from button_next to menu_home can come only
    // from the flag and not from the level number.
    const struct {
        int level;
        int flag;
        const char* title;
        const char* labelKey;
    } cases[] = {{1, 0, "level 1", "button_next"}, {12, 0, "level 12", "button_next"}, {12, 1, "level 12", "menu_home"}};
    for (const auto& c : cases) {
        manager->pushVentureCompleted(c.level, [this] { ++continued; }, c.flag);
        seconds(1.0f);
        VentureCompletedPopUp* card = completedCard();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isModalPopUp());
        EXPECT_FALSE(manager->isBackButtonShown());
        EXPECT_EQ(card->getTitleLabel()->getString(), c.title);
        ASSERT_EQ(card->getButtons().size(), 1u);
        const RoundedButton* button = card->getButtons()[0];
        EXPECT_EQ(button->getLabel()->getString(), LocManager::getInstance()->getText(c.labelKey));
        // The button is the card's single touch target, so there is no second way to dismiss it by
        // touch.
        EXPECT_EQ(card->getTouchManager()->getTouchPointCount(), 1u);
        // continued keeps growing from row to row, so each press is measured against the count
        // just before it.
        const int before = continued;
        pressAndRelease(button);
        EXPECT_EQ(continued, before + 1) << "the action is the asker's for the final level too";
        EXPECT_EQ(manager->getTopPopUp(), card) << "the card never pops itself";
        // The card is still on the stack after its action, so the test clears it itself before the
        // next row pushes another.
        manager->popAllPopUps();
        seconds(1.0f);
    }
}

TEST_F(VentureCompletedPopUpTest, LayoutAndColoursFollowTheUnitsAndTheSkins)
{
    // The current skin differs on purpose from the tilvan3 given to init: the panel has to follow
    // the current skin, while ribbons, button, crown and word follow the one passed in.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan5, false);
    const struct {
        float g;
        float t;
    } sizes[] = {{4.0f, 160.0f}, {2.5f, 86.25f}};
    for (const auto& s : sizes) {
        // Built without the manager so that both sizes can be passed straight to init instead of
        // coming from the current layout.
        auto* card = new VentureCompletedPopUp();
        ASSERT_TRUE(card->init(SkinType::tilvan3, 7, nullptr, false, s.g, s.t));
        card->autorelease();
        // For g = 4 and t = 160 this gives W = 520, q = 118, h = 110, y0 = 83 and H = 497. The
        // checks below are built from these five values.
        const float W = 10.0f * s.g + 3.0f * s.t;
        const float q = (W - 12.0f * s.g) / 4.0f;
        const float h = q - 2.0f * s.g;
        const float y0 = 6.0f * s.g + q / 2.0f;
        const float H = 21.0f * s.g + 3.5f * q;
        EXPECT_FLOAT_EQ(card->getContentSize().width, W);
        EXPECT_NEAR(card->getContentSize().height, H, 1e-3f);
        EXPECT_EQ(card->getPanel()->getColor(), getSkinBackgroundColor(SkinType::tilvan5));

        // The ribbons overhang the left edge by 9g and 7g and stop at the right one.
        RectangleSprite* back = card->getRibbonBack();
        RectangleSprite* front = card->getRibbonFront();
        // With g = 4 and W = 520 the back ribbon starts at -36 and is 556 wide, the front one
        // starts at -28 and is 548 wide. Adding the width to the position works because the
        // position is the left edge.
        EXPECT_NEAR(back->getPositionX(), -9.0f * s.g, 1e-3f);
        EXPECT_NEAR(front->getPositionX(), -7.0f * s.g, 1e-3f);
        EXPECT_NEAR(back->getPositionX() + back->getContentSize().width, W, 1e-3f);
        EXPECT_NEAR(front->getPositionX() + front->getContentSize().width, W, 1e-3f);
        EXPECT_NEAR(back->getContentSize().height, q / 2.0f + 4.0f * s.g, 1e-3f);
        const engine::Color3B c2 = getSkinTileColor(SkinType::tilvan3, TileType::circle);
        EXPECT_EQ(front->getColor(), c2);
        EXPECT_EQ(back->getColor(), RoundedButton::lighten(c2));
        // In the first row this is 497 - 52 - 29.5 = 415.5.
        EXPECT_NEAR(card->getTitleLabel()->getPositionY(), H - 13.0f * s.g - q / 4.0f, 1e-3f);

        const RoundedButton* button = card->getButtons()[0];
        EXPECT_EQ(button->getPosition(), engine::Vec2(W / 2.0f, y0));
        EXPECT_NEAR(button->getContentSize().height, h, 1e-3f);
        EXPECT_EQ(button->getAccentLightColor(),
                  RoundedButton::lighten(getSkinTileColor(SkinType::tilvan3, TileType::triangle)));

        // Six layers at one place and scale, the box 1.5h wide and drawn over the rest.
        const TileType tints[] = {TileType::circle,  TileType::square,   TileType::hexagon,
                                  TileType::hexagon, TileType::triangle, TileType::circle};
        // Layer 0 is the reference for the other five: they must share its scale and place or the
        // crown's parts would not line up.
        engine::Sprite* box = card->getCrownLayers()[0];
        ASSERT_NE(box, nullptr);
        // Scale times content width is the drawn width, 165 for h = 110, whatever the size of the
        // image.
        EXPECT_NEAR(box->getScale() * box->getContentSize().width, 1.5f * h, 1e-3f);
        // In the first row the crown sits at x = 118 + 8 = 126 and y = 83 + 165 + 8 = 256.
        const engine::Vec2 crown(q + 2.0f * s.g, y0 + 1.5f * h + 2.0f * s.g);
        for (std::size_t i = 0; i < 6; ++i) {
            engine::Sprite* layer = card->getCrownLayers()[i];
            ASSERT_NE(layer, nullptr) << i;
            EXPECT_NEAR(layer->getPositionX(), crown.x, 1e-3f);
            EXPECT_NEAR(layer->getPositionY(), crown.y, 1e-3f);
            EXPECT_FLOAT_EQ(layer->getScale(), box->getScale());
            EXPECT_EQ(layer->getColor(), getSkinTileColor(SkinType::tilvan3, tints[i])) << i;
            // The box is skipped here because it cannot be ordered below itself.
            if (i > 0) {
                EXPECT_LT(layer->getZOrder(), box->getZOrder());
            }
        }

        engine::Label* word = card->getCompleteLabel();
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->getString(), "complete!");
        // The word starts 2g right of the box's edge: 126 + 82.5 + 8 = 216.5 in the first row. The
        // position is its left edge, which the last check relies on when it adds the width.
        EXPECT_NEAR(word->getPositionX(), crown.x + 0.75f * h + 2.0f * s.g, 1e-3f);
        EXPECT_NEAR(word->getPositionY(), crown.y, 1e-3f);
        EXPECT_EQ(word->getColor(), getSkinTileColor(SkinType::tilvan3, TileType::square));
        EXPECT_NEAR(card->getUnderline()->getContentSize().width, word->getContentSize().width, 1e-3f);
        EXPECT_NEAR(card->getUnderline()->getPositionY(), y0 + q, 1e-3f);
        EXPECT_LE(word->getPositionX() + word->getContentSize().width, W) << "the word stays on the panel";
    }
}

TEST_F(VentureCompletedPopUpTest, ASwipeSpringsBackAndAHeldPressDoesNotFireOnceTheStackMoves)
{
    manager->pushVentureCompleted(3, [this] { ++continued; }, 0);
    seconds(1.0f);
    VentureCompletedPopUp* card = completedCard();
    ASSERT_NE(card, nullptr);
    // The second after the drag gives a dismissal time to show, so a card that was merely slow to
    // close would be caught by the checks that follow.
    drag(0.0f, 0.4f, 0.5f);
    seconds(1.0f);
    EXPECT_EQ(manager->getTopPopUp(), card);
    EXPECT_FALSE(card->isClosing());

    const RoundedButton* button = card->getButtons()[0];
    const engine::Vec2 at = button->getParent()->localToWorld(button->getPosition());
    // The finger travels 100 units away in ten steps and returns to the exact starting point
    // before it lifts. Testing only the release point would count this as a press, so the movement
    // in between has to cancel it for good.
    finger(Code::BEGAN, at.x, at.y);
    for (int i = 1; i <= 10; ++i)
        finger(Code::MOVED, at.x, at.y + 10.0f * static_cast<float>(i));
    finger(Code::MOVED, at.x, at.y);
    finger(Code::ENDED, at.x, at.y);
    EXPECT_EQ(continued, 0);
}

TEST_F(VentureCompletedPopUpTest, TheCardIsDrawnWithItsRibbonCrownAndUnderline)
{
    manager->pushVentureCompleted(4, [this] { ++continued; }, 0);
    VentureCompletedPopUp* card = completedCard();
    ASSERT_NE(card, nullptr);
    // Removal from the parent drops the parent's reference, so the card is retained first to
    // survive until it is drawn. The release at the end balances this.
    card->retain();
    card->removeFromParent();
    engine::Vec2 offset;
    const auto frame = drawCentred(card, &offset);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const RectangleSprite* front = card->getRibbonFront();
    // Samples 2g inside the card's right edge at half the height of the front ribbon. Half the
    // height is subtracted because the ribbon's position is its top edge.
    const engine::Vec2 ribbon = offset + engine::Vec2(card->getContentSize().width - 2.0f * g,
                                                      front->getPositionY() - 0.5f * front->getContentSize().height);
    EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(ribbon.x), static_cast<int>(ribbon.y)),
                            getSkinTileColor(skin, TileType::circle), 12));
    // offset carries the card's own coordinates into the frame. Layer 0 is looked for in the
    // circle colour and layer 1 in the square colour, the same order as the tints in the layout
    // test.
    EXPECT_TRUE(showsColourWithin(frame, offset, card->getCrownLayers()[0], getSkinTileColor(skin, TileType::circle)));
    EXPECT_TRUE(showsColourWithin(frame, offset, card->getCrownLayers()[1], getSkinTileColor(skin, TileType::square)));
    EXPECT_TRUE(showsColourWithin(frame, offset, card->getCompleteLabel(), getSkinTileColor(skin, TileType::square)));
    card->release();
}

}  // namespace
}  // namespace tilvan::test
