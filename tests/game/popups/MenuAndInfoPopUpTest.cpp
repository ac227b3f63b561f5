/*
 * Checks the notice panel and the menu of stacked button rows: their size, the order and accents
 * of the rows, the actions they run and when the menu asks for the access point. Sizes and accents
 * are read from pop-ups that are built but not shown. The tests that touch a button or look at the
 * access point push the menu onto the fixture's manager and step a second of frames to let it
 * settle before going on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/board/TileType.h"
#include "game/popups/InfoPopUp.h"
#include "game/popups/MenuPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/popups/PopUpFixture.h"

namespace tilvan::test {
namespace {

class MenuAndInfoPopUpTest : public PopUpFixture {
protected:
    static float unit() { return LayoutMetrics::getInstance()->gridUnit; }

    // Rows are given from the top down. An empty one makes no button, so two filled rows give two
    // buttons.
    MenuPopUp* makeMenu(SkinType skin, MenuPopUp::Row row1, MenuPopUp::Row row2, MenuPopUp::Row row3 = {},
                        MenuPopUp::Row row4 = {})
    {
        auto* menu = new MenuPopUp();
        EXPECT_TRUE(menu->initWithRows(skin, "Menu", std::move(row1), std::move(row2), std::move(row3),
                                       std::move(row4)));
        menu->autorelease();
        return menu;
    }

    static std::string labelOf(RoundedButton* button) { return button->getLabel()->getString(); }
};

// With grid unit u and button height h, the panel is 13u + 2h plus the text's height. For u = 4, h
// = 40 and a text of 60 that is 52 + 80 + 60 = 192.
TEST_F(MenuAndInfoPopUpTest, AnInfoPopUpGrowsByItsWrappedTextAndOneButtonHeight)
{
    auto* info = new InfoPopUp();
    const std::string text = "A notice long enough to wrap over three lines or so on the narrow panel of a phone";
    ASSERT_TRUE(info->init(SkinType::tilvan3, "Notice", text, "Okay", nullptr));
    info->autorelease();
    const float u = unit();
    const float h = info->getButtonSize().height;
    ASSERT_NE(info->getTextLabel(), nullptr);
    const float textHeight = info->getTextLabel()->getContentSize().height;
    // Makes sure the height below is tested with a text of several lines, not with one that
    // happened to fit.
    EXPECT_GT(textHeight, 2.5f * info->getFontSize()) << "the text wraps";
    EXPECT_NEAR(info->getContentSize().height, 10 * u + (h + 3 * u) + textHeight + h, 1e-3);
    EXPECT_FLOAT_EQ(info->getTextLabel()->getDimensions().width, info->getContentSize().width - 12 * u);
    EXPECT_NEAR(info->getTextLabel()->getPositionY() - textHeight / 2, info->getCursor().y, 1e-3)
        << "its bottom edge on the row above the button";
    ASSERT_EQ(info->getButtons().size(), 1u);
    EXPECT_EQ(info->getButtons()[0]->getAccentLightColor(),
              RoundedButton::lighten(getSkinTileColor(SkinType::tilvan3, TileType::square)));
    // The title stands outside the panel, one button height above its top edge.
    EXPECT_FLOAT_EQ(info->getTitleLabel()->getPositionY(), info->getContentSize().height + h);
}

// getButtons() runs from the bottom up, against the order of the arguments: the last row given is
// index 0.
TEST_F(MenuAndInfoPopUpTest, MenuRowsPackFromTheBottomWithTheirAccents)
{
    MenuPopUp* two = makeMenu(SkinType::tilvan1, {"first", "ui_icon_home", nullptr}, {"second", "ui_icon_settings", nullptr});
    ASSERT_EQ(two->getButtons().size(), 2u);
    EXPECT_EQ(labelOf(two->getButtons()[1]), "first") << "row 1 on top";
    EXPECT_EQ(labelOf(two->getButtons()[0]), "second");
    EXPECT_GT(two->getButtons()[1]->getPositionY(), two->getButtons()[0]->getPositionY());
    EXPECT_EQ(two->getTouchManager()->getTouchPointCount(), 3u) << "two rows and the access-point target";

    struct Case {
        SkinType skin;
        TileType topAccent;
    };
    for (const Case& c : {Case{SkinType::tilvan3, TileType::circle}, Case{SkinType::figura1, TileType::square},
                          Case{SkinType::tilvan1, TileType::circle}}) {
        MenuPopUp* menu = makeMenu(c.skin, {"1", "ui_icon_home", nullptr}, {"2", "ui_icon_home", nullptr},
                                   {"3", "ui_icon_home", nullptr}, {"4", "ui_icon_home", nullptr});
        // The three lower accents are the same for these skins. The top row's is square for
        // figura1 and circle, as at the bottom, for the other two.
        const std::vector<TileType> bottomFirst{TileType::circle, TileType::triangle, TileType::hexagon, c.topAccent};
        ASSERT_EQ(menu->getButtons().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(menu->getButtons()[i]->getAccentLightColor(),
                      RoundedButton::lighten(getSkinTileColor(c.skin, bottomFirst[i])))
                << static_cast<int>(c.skin) << " row from the bottom " << i;
    }
}

// The actions are passed as home, options, skins, restart and the buttons are listed in the
// reverse order, so home is index 3.
TEST_F(MenuAndInfoPopUpTest, TheInGameMenuShowsItsFourTextsAndRunsTheirActions)
{
    std::vector<std::string> ran;
    auto* menu = new MenuPopUp();
    ASSERT_TRUE(menu->init(SkinType::tilvan2, [&] { ran.push_back("home"); }, [&] { ran.push_back("options"); },
                           [&] { ran.push_back("skins"); }, [&] { ran.push_back("restart"); }));
    menu->autorelease();
    const LocManager* texts = LocManager::getInstance();
    ASSERT_EQ(menu->getButtons().size(), 4u);
    const std::vector<std::string> keys{"menu_restart", "menu_skins", "menu_options", "menu_home"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(labelOf(menu->getButtons()[i]), texts->getText(keys[i]));
    EXPECT_EQ(menu->getTitleLabel()->getString(), texts->getText("menu"));

    manager->pushPopUp(menu, 1);
    seconds(1.0f);
    RoundedButton* home = menu->getButtons()[3];
    // A button's position is in its parent's space, while the finger is given world points.
    const engine::Vec2 centre = home->getParent()->localToWorld(home->getPosition());
    finger(Code::BEGAN, centre.x, centre.y);
    finger(Code::ENDED, centre.x, centre.y);
    EXPECT_EQ(ran, std::vector<std::string>{"home"});
}

// The request changes in the same call as the push or pop, before any frame is stepped. The
// seconds in between let one change settle before the next.
TEST_F(MenuAndInfoPopUpTest, TheActiveMenuAsksForTheAccessPointUntilCoveredOrGone)
{
    LeaderboardManager* leaderboards = LeaderboardManager::instance();
    MenuPopUp* menu = makeMenu(SkinType::tilvan1, {"home", "ui_icon_home", nullptr}, {"options", "ui_icon_settings", nullptr});
    manager->pushPopUp(menu, 1);
    EXPECT_TRUE(leaderboards->isAccessPointRequested());
    push("options");
    EXPECT_FALSE(leaderboards->isAccessPointRequested()) << "covered";
    seconds(1.0f);
    manager->popPopUp();
    EXPECT_TRUE(leaderboards->isAccessPointRequested()) << "on top again";
    seconds(1.0f);
    manager->popPopUp();
    EXPECT_FALSE(leaderboards->isAccessPointRequested());
    seconds(1.0f);
    EXPECT_FALSE(manager->hasPopUps());
    EXPECT_FALSE(leaderboards->isAccessPointRequested()) << "the removed menu withdrew its request";

    MenuPopUp* tutorial = makeMenu(SkinType::tilvan1, {"retry", "ui_icon_retry", nullptr}, {});
    // Set before the push, since a menu asks as soon as it is on top.
    tutorial->setHideAccessPoint(true);
    manager->pushPopUp(tutorial, 1);
    EXPECT_FALSE(leaderboards->isAccessPointRequested()) << "the tutorial's menu never asks";
    manager->popAllPopUps();
    seconds(1.0f);
}

}  // namespace
}  // namespace tilvan::test
