// The board scenes' corner menus: their rows top to bottom with their accents, the
// handlers they install and the carousels their rows open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/popups/CasualMenuPopUp.h"
#include "game/popups/RankSelectPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

// Opens the casual menu through the pop-up manager with handlers that write to the log. A test can
// then check the rows shown, tap them at their place on the screen, and see which handler ran.
class GameMenuPushesTest : public PopUpFixture {
protected:
    void SetUp() override
    {
        // The game data singleton is dropped before and after each test, so that nothing one test
        // changes there reaches the next.
        PopUpFixture::SetUp();
        GameDataManager::destroyInstance();
    }

    void TearDown() override
    {
        GameDataManager::destroyInstance();
        PopUpFixture::TearDown();
    }

    // The labels, top first.
    static Lines rowsOf(const BasicPopUp* menu)
    {
        Lines rows;
        // The menu keeps its buttons bottom row first, so they are read in reverse.
        for (auto it = menu->getButtons().rbegin(); it != menu->getButtons().rend(); ++it)
            rows.push_back((*it)->getLabel()->getString());
        return rows;
    }

    // The text is looked up by key, so the expected rows hold in whatever language is loaded.
    static std::string row(const char* key) { return LocManager::getInstance()->getText(key); }

    void pushCasual(const std::string& label)
    {
        // The handlers log the numeric value of the skin or rank they are given, which shows that
        // the right choice came through and not just that a handler ran.
        manager->pushCasualMenu(
            label, [this] { log.push_back("retry"); },
            [this](SkinType skin) { log.push_back("skin " + std::to_string(static_cast<int>(skin))); },
            [this](Rank rank) { log.push_back("rank " + std::to_string(valueOf(rank))); });
    }

    Lines takeActions()
    {
        Lines taken;
        // Tapping a row can log sounds as well, and these lines are dropped so that only the
        // handlers' lines are compared.
        for (const std::string& line : take())
            if (line.rfind("sound", 0) != 0)
                taken.push_back(line);
        return taken;
    }

    void tapRow(BasicPopUp* menu, std::size_t fromBottom)
    {
        // The index follows the menu's own order, so in the casual menu 0 is retry, 1 ranks and 2
        // skins. An index past the last row throws from at.
        RoundedButton* button = menu->getButtons().at(fromBottom);
        // The button's position is relative to its parent, while the finger needs a point on the
        // screen.
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }
};

TEST_F(GameMenuPushesTest, TheCasualMenuHasARanksRowAndLeavesRetryOutWithoutALabel)
{
    const Lines upper{row("menu_home"), row("menu_options"), row("menu_skins"), row("menu_ranks")};
    for (const std::string label : {"end run", ""}) {
        pushCasual(label);
        auto* menu = dynamic_cast<CasualMenuPopUp*>(manager->getTopPopUp());
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->isModalPopUp());
        Lines expected = upper;
        // The retry label is used as passed in, without a lookup. An empty one leaves four rows
        // instead of five.
        if (!label.empty())
            expected.push_back(label);
        EXPECT_EQ(rowsOf(menu), expected);
        EXPECT_EQ(menu->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu"));
        manager->popAllPopUps();
        // Gives the closed menu time to leave before the next one is pushed.
        seconds(1.0f);
    }
}

TEST_F(GameMenuPushesTest, TheCasualMenusAccentsFollowTheSkinAndTheHomeRowAvoidsAClash)
{
    // Accent tile per row, top first: home, options, skins, ranks, retry.
    struct Case {
        SkinType skin;
        std::vector<int> tiles;
    };
    // Only the home row differs between the skins: tile 2 for tilvan1 and tilvan3, tile 0 for
    // tilvan2 and figura1.
    for (const Case& c : {Case{SkinType::tilvan1, {2, 3, 1, 3, 2}}, Case{SkinType::tilvan3, {2, 3, 1, 3, 2}},
                          Case{SkinType::tilvan2, {0, 3, 1, 3, 2}}, Case{SkinType::figura1, {0, 3, 1, 3, 2}}}) {
        // The menu is built directly rather than pushed, so that the skin can be chosen. The
        // labels are plain text because only the colours are compared.
        auto* menu = new CasualMenuPopUp();
        ASSERT_TRUE(menu->init(c.skin, "menu", {"home", "i", nullptr}, {"options", "i", nullptr},
                               {"skins", "i", nullptr}, {"ranks", "i", nullptr}, {"retry", "i", nullptr}));
        menu->autorelease();
        const std::vector<RoundedButton*>& rows = menu->getButtons();
        ASSERT_EQ(rows.size(), 5u);
        // The table runs from the top and the buttons from the bottom, so top 0, the home row, is
        // rows[4].
        for (std::size_t top = 0; top < 5; ++top)
            EXPECT_EQ(rows[4 - top]->getAccentLightColor(),
                      RoundedButton::lighten(menu->getTileColor(c.tiles[top])))
                << static_cast<int>(c.skin) << " row " << top;
    }
}

TEST_F(GameMenuPushesTest, TheCasualMenuAsksForTheAccessPointOnlyWhileActive)
{
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    pushCasual("retry");
    auto* menu = dynamic_cast<CasualMenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(menu, nullptr);
    seconds(1.0f);
    EXPECT_TRUE(leaderboard->isAccessPointRequested());
    EXPECT_NE(menu->getChildByName("FakeGCAccessPoint"), nullptr);
    // Another pop-up on top makes the menu inactive while it stays in the stack, so the request
    // has to be withdrawn here and made again once the cover is popped.
    push("cover");
    seconds(1.0f);
    EXPECT_FALSE(leaderboard->isAccessPointRequested()) << "covered";
    manager->popPopUp();
    seconds(1.0f);
    EXPECT_TRUE(leaderboard->isAccessPointRequested()) << "uncovered";
    manager->popAllPopUps();
    seconds(1.0f);
    EXPECT_FALSE(leaderboard->isAccessPointRequested()) << "gone";
}

TEST_F(GameMenuPushesTest, TheCasualMenusRowsOpenTheCasualCarouselsThatReportToItsHandlers)
{
    pushCasual("retry");
    auto* menu = dynamic_cast<CasualMenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(menu, nullptr);
    seconds(1.0f);
    tapRow(menu, 0);
    // The menu stays open after retry, and the taps below use the same pointer.
    EXPECT_EQ(takeActions(), Lines{"retry"});

    tapRow(menu, 1);
    seconds(1.0f);
    auto* ranks = dynamic_cast<RankSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(ranks, nullptr);
    EXPECT_EQ(ranks->getGameMode(), GameMode::casual);
    // The choice is reported through the manager, as a carousel page would do it, and must reach
    // the handler given to pushCasualMenu.
    manager->rankSelectedCallback(Rank::SilverI);
    EXPECT_EQ(takeActions(), Lines{"rank " + std::to_string(valueOf(Rank::SilverI))});
    // The rank carousel is still on top after the choice. It has to be closed before the menu
    // underneath can be tapped again.
    manager->popPopUp();
    seconds(1.0f);

    tapRow(menu, 2);
    seconds(1.0f);
    auto* skins = dynamic_cast<SkinSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->getGameMode(), GameMode::casual);
    manager->onSkinSelected(SkinType::tilvan3);
    EXPECT_EQ(takeActions(), Lines{"skin 2"});
}

}  // namespace
}  // namespace tilvan::test
