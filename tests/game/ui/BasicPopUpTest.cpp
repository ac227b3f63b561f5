/*
 * Checks a pop-up first by its numbers, then by sampled pixels of a drawn frame. Tests build one
 * with make(), add rows, which enlarge the panel, and, where touch or drawing matters, push it to
 * the fixture's manager and let a second pass before reading positions or pixels. Expected lengths
 * are written in the grid unit u, the tile side t and the row height h, so they follow the layout
 * metrics instead of fixed pixel sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/TileType.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

using engine::test::showsColour;

class BasicPopUpTest : public PopUpFixture {
protected:
    // The pop-up is handed to the autorelease pool, so no test deletes it. A failed init is
    // reported but does not stop the test.
    BasicPopUp* make(SkinType skin = SkinType::tilvan1)
    {
        auto* popUp = new BasicPopUp();
        EXPECT_TRUE(popUp->init(skin));
        popUp->autorelease();
        return popUp;
    }

    static float unit() { return LayoutMetrics::getInstance()->gridUnit; }
    static float tile() { return LayoutMetrics::getInstance()->getTileSize(4); }
};

// Each row adds h + 3u to a bare height of 10u. With t = 40 and u = 4 a row is 104 wide and 26
// high, and three rows make 40 + 3 * 38 = 154. The row centres lie at 37, 75 and 113, so the top
// row ends at 126 and leaves 28, which is 7u.
TEST_F(BasicPopUpTest, ThePanelGrowsUpwardsOneRowAtATime)
{
    const float u = unit();
    const float t = tile();
    BasicPopUp* empty = make();
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 3 * t + 10 * u);
    EXPECT_FLOAT_EQ(empty->getContentSize().height, 10 * u);
    EXPECT_FLOAT_EQ(empty->getButtonSize().width, 3 * t - 4 * u);
    EXPECT_FLOAT_EQ(empty->getButtonSize().height, (3 * t - 4 * u) / 4);

    BasicPopUp* three = make();
    for (const char* label : {"one", "two", "three"})
        three->addButton(label, three->getTileColor(0), nullptr, "ui_icon_okay");
    const float h = three->getButtonSize().height;
    // Compared with a tolerance because the height is a sum of several float terms, where rounding
    // can exceed what EXPECT_FLOAT_EQ allows.
    EXPECT_NEAR(three->getContentSize().height, 10 * u + 3 * (h + 3 * u), 1e-3);
    EXPECT_EQ(three->getPanel()->getContentSize().width, three->getContentSize().width);
    ASSERT_EQ(three->getButtons().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(three->getButtons()[k]->getPositionY(), 6 * u + h / 2 + static_cast<float>(k) * (h + 3 * u), 1e-3);
        EXPECT_FLOAT_EQ(three->getButtons()[k]->getPositionX(), three->getContentSize().width / 2);
    }
    EXPECT_EQ(three->getTouchManager()->getTouchPointCount(), 3u);
    EXPECT_FALSE(three->getTouchManager()->leftEnabled);
    EXPECT_FALSE(three->getTouchManager()->rightEnabled);
    EXPECT_NEAR(three->getContentSize().height - (three->getButtons()[2]->getPositionY() + h / 2), 7 * u, 1e-3)
        << "7u stay free above the top row";
}

// Which tile shape lends its colour depends on the skin, so the pairs are spelled out. The colours
// themselves are looked up: a changed palette passes, a changed pairing fails.
TEST_F(BasicPopUpTest, TheBackdropColourComesFromTheSkinsTiles)
{
    struct Case {
        SkinType skin;
        TileType tile;
    };
    for (const Case& c : {Case{SkinType::tilvan5, TileType::square}, Case{SkinType::figura3, TileType::hexagon},
                          Case{SkinType::tilvan3, TileType::circle}, Case{SkinType::tilvan1, TileType::hexagon},
                          Case{SkinType::tilvan2, TileType::hexagon}, Case{SkinType::figura1, TileType::circle}}) {
        BasicPopUp* popUp = make(c.skin);
        EXPECT_TRUE(popUp->hasOwnBackdropColor());
        EXPECT_EQ(popUp->getBackdropColor(), getSkinTileColor(c.skin, c.tile)) << static_cast<int>(c.skin);
        EXPECT_EQ(popUp->getSkinType(), c.skin);
        EXPECT_EQ(popUp->getBackgroundColor(), getSkinBackgroundColor(c.skin));
    }
}

TEST_F(BasicPopUpTest, TheAccessPointTargetIsMadeOnceFarBeyondTheUpperRightCorner)
{
    BasicPopUp* popUp = make();
    popUp->addButton("row", popUp->getTileColor(0), nullptr, "ui_icon_okay");
    SimpleButton* first = popUp->createFakeGCButton();
    SimpleButton* second = popUp->createFakeGCButton();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getName(), "FakeGCAccessPoint");
    // One point for the row and one for the target. A second target made by the repeated call
    // would give 3.
    EXPECT_EQ(popUp->getTouchManager()->getTouchPointCount(), 2u);
    const float h = popUp->getButtonSize().height;
    // The position lies one row height past the screen's right and upper edges, so it follows the
    // button size.
    EXPECT_FLOAT_EQ(first->getPositionX(), kWidth + h);
    EXPECT_FLOAT_EQ(first->getPositionY(), kHeight + h);
}

// The finger lifts exactly where it went down, which would normally count as a release. Only the
// pop-up pushed in between makes the row drop the touch.
TEST_F(BasicPopUpTest, ACoveredOrDraggedPopUpCancelsItsHeldRow)
{
    BasicPopUp* popUp = make();
    int released = 0;
    RoundedButton* row = popUp->addButton("row", popUp->getTileColor(0), [&] { ++released; }, "ui_icon_okay");
    manager->pushPopUp(popUp, 0);
    seconds(1.0f);
    // A row's position is in its parent's space, so the parent converts it. This is done after the
    // wait, when the row is where the finger will meet it.
    const engine::Vec2 centre = row->getParent()->localToWorld(row->getPosition());
    finger(Code::BEGAN, centre.x, centre.y);
    push("cover");
    finger(Code::ENDED, centre.x, centre.y);
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(row->isCancelled());
}

TEST_F(BasicPopUpTest, AOneRowPopUpOverTheSceneShowsBackdropPanelRowAndTitle)
{
    BasicPopUp* popUp = make(SkinType::tilvan1);
    popUp->addButton("Okay", popUp->getTileColor(0), nullptr, "ui_icon_okay");
    popUp->setTitle("Title");
    const float h = popUp->getButtonSize().height;
    const float u = unit();
    ASSERT_NE(popUp->getTitleLabel(), nullptr);
    EXPECT_FLOAT_EQ(popUp->getTitleLabel()->getPositionY(), popUp->getContentSize().height + h);

    manager->pushPopUp(popUp, 0);
    // The origin below and the frame must describe the same moment, so the time passes before
    // either is taken.
    seconds(1.0f);
    const engine::Vec2 origin = popUp->localToWorld(engine::Vec2(0, 0));
    const engine::Size size = popUp->getContentSize();
    const auto frame = draw({manager});
    const engine::Color3B backdrop = popUp->getBackdropColor();
    const engine::Color3B panel = popUp->getBackgroundColor();
    const engine::Color3B accent = popUp->getTileColor(0);
    // Scene coordinates count from the bottom and are cut to whole pixels. The panel sample at 3u
    // is clear of the row, whose lower edge is at 6u.
    auto at = [&](float x, float y) { return frame.fromBottom(static_cast<int>(x), static_cast<int>(y)); };

    // The backdrop covers the scene at full dim, faintly patterned.
    EXPECT_TRUE(showsColour(at(20, 300), backdrop, 40));
    // The panel between its rim and the row.
    EXPECT_TRUE(showsColour(at(origin.x + size.width / 2, origin.y + 3 * u), panel, 2));
    // The row's face well right of its icon and label.
    const float rowY = origin.y + 6 * u + h / 2;
    // The face reaches 0.5 of the button's width from its centre, so 0.45 stays just inside the
    // right edge.
    EXPECT_TRUE(showsColour(at(origin.x + size.width / 2 + popUp->getButtonSize().width * 0.45f, rowY), accent, 40));
    // The title's rules in the panel's colour, broken around the text.
    const float titleY = origin.y + size.height + h;
    const float halfText = popUp->getTitleLabel()->getContentSize().width / 2;
    EXPECT_TRUE(showsColour(at(origin.x + 4, titleY), panel, 2));
    // This point and the next bracket the inner end of the left rule: the rule is seen at a margin
    // plus 2u from the text, but no longer at half a margin.
    EXPECT_TRUE(showsColour(at(origin.x + size.width / 2 - halfText - popUp->getMargin() - 2 * u, titleY), panel, 2));
    EXPECT_FALSE(showsColour(at(origin.x + size.width / 2 - halfText - popUp->getMargin() / 2, titleY), panel, 2))
        << "a gap of 6u between a rule and the text";
    EXPECT_TRUE(showsColour(at(origin.x + size.width - 4, titleY), panel, 2));
}

TEST_F(BasicPopUpTest, TheBackdropDimsTheSceneBelowTheMenu)
{
    RectangleSprite* scene = RectangleSprite::create(engine::Size(kWidth, kHeight));
    ASSERT_NE(scene, nullptr);
    scene->setAnchorPoint(engine::Vec2(0, 0));
    scene->setColor(engine::Color3B{250, 250, 250});
    // Half of 255 is 127.5, which is cut to the 127 expected below.
    manager->setDimMaxOpacity(0.5f);
    BasicPopUp* popUp = make(SkinType::tilvan1);
    popUp->addButton("Okay", popUp->getTileColor(0), nullptr, "ui_icon_okay");
    popUp->setTitle("Title");
    const engine::Color3B tint = popUp->getBackdropColor();
    manager->pushPopUp(popUp, 0);
    // Draws a new frame on each call, so the same corner can be read before and after the dimming.
    // The scene comes first in the list, as the backdrop has to lie over it.
    auto sceneCorner = [&] {
        const auto frame = draw({scene, manager});
        return frame.fromBottom(20, 20);
    };
    // No time has passed since the push, so the colour must match exactly, with a tolerance of 0.
    EXPECT_TRUE(showsColour(sceneCorner(), engine::Color3B{250, 250, 250}, 0)) << "nothing dimmed yet";
    seconds(1.0f);
    EXPECT_EQ(backdropOpacity(), 127);
    // An even mix of scene and tint: a tint channel of 50 gives (250 + 50) / 2 = 150. The sum is
    // formed as int, so 250 + 255 does not wrap before it is halved.
    const engine::Color3B half{static_cast<std::uint8_t>((250 + tint.r) / 2), static_cast<std::uint8_t>((250 + tint.g) / 2),
                               static_cast<std::uint8_t>((250 + tint.b) / 2)};
    EXPECT_TRUE(showsColour(sceneCorner(), half, 30)) << "half dimmed in the backdrop's colour, faintly patterned";
}

}  // namespace
}  // namespace tilvan::test
