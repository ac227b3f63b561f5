// The mode offers at the end of a classic run, played on the director's own frames with the real
// scene routes: a returning player opens their saved run from the menu, ends it from the corner
// menu, reads the results, takes what the run offers and answers "play now"; the menu that comes
// opens where the offer said.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Controller.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ArtifactTile.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/modes/classic/ClassicGameScene.h"
#include "game/popups/ABPopUp.h"
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/GameModePopUp.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/scenes/MenuScene.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/scenes/StartUpRoadFixture.h"
#include "tests/support/WorldTap.h"

namespace tilvan::test {
namespace {

// A saved classic run well under way: its board, its counters and the levels it has cleared.
nlohmann::json savedClassicRun(Rank rank, int levelsCleared)
{
    nlohmann::json grid = nlohmann::json::array();
    const int types[] = {6, 6, 0, 6, 1, 2, 0, 6, 2, 0, 1, 2, 0, 1, 2, 6};
    for (int type : types)
        grid.push_back({{"connectionDirection", 0}, {"firstBlockedDirection", -1}, {"number", 3}, {"specialType", 0},
                        {"splitLayout", -1}, {"splitType", 15}, {"type", type}});
    return {{"score", 3120}, {"rank", valueOf(rank)}, {"levelsCleared", levelsCleared},
            {"specialsCompleted", levelsCleared}, {"startingLevel", levelsCleared}, {"clearCounter", 5},
            {"clearsToNextSpecial", 35}, {"movesCompleted", 240}, {"totalMatches", 130}, {"undoOkay", false},
            {"isGameOver", false}, {"grid", grid}};
}

class ModeOfferRoadTest : public StartUpRoadFixtureOn<390, 844> {
protected:
    // The rank ladder reads the slot of this test, not one an earlier test left loaded.
    void SetUp() override
    {
        StartUpRoadFixtureOn::SetUp();
        RankData::destroyInstance();
    }
    void TearDown() override
    {
        RankData::destroyInstance();
        StartUpRoadFixtureOn::TearDown();
    }

    // A player who has finished the tutorial and has been to the menu, with a classic run saved.
    void writePlayer(Rank rank, int levelsCleared, const nlohmann::json& stats)
    {
        writeData("local_save.json", R"({"saveSlot":0,"seenArcadeSplash":1})");
        writeSlot(0, {{"tutorialComplete", true}, {"selectedSkin", "tilvan1"}, {"rank", valueOf(rank)},
                      {"lastModeSelected", 0}, {"playerStats", stats},
                      {"classicRun", savedClassicRun(rank, levelsCleared)}});
    }

    void tapCentreOf(const engine::Node* node)
    {
        const engine::Rect box = node->getBoundingBox();
        tapWorldPoint(node->getParent()->localToWorld(
            engine::Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f)));
    }
    // The row of the pop-up on top that reads `text`.
    void tapRow(const std::string& text)
    {
        auto* popUp = dynamic_cast<BasicPopUp*>(popUps()->getTopPopUp());
        ASSERT_NE(popUp, nullptr);
        for (RoundedButton* row : popUp->getButtons())
            if (row->getLabel() != nullptr && row->getLabel()->getString() == text) {
                tapCentreOf(row);
                return;
            }
        FAIL() << "no row reads " << text;
    }
    void tapFirstRowOf(BasicPopUp* popUp)
    {
        ASSERT_NE(popUp, nullptr);
        ASSERT_FALSE(popUp->getButtons().empty());
        tapCentreOf(popUp->getButtons().front());
    }
    void pressBack()
    {
        engine::Controller::onKeyboardButton(engine::Controller::BUTTON_B, true);
        engine::Controller::onKeyboardButton(engine::Controller::BUTTON_B, false);
    }

    ClassicGameScene* run() const { return running<ClassicGameScene>(); }
    PopUpManager* popUps() const { return run()->getPopUpManager(); }
    template <typename T>
    T* top() const
    {
        return dynamic_cast<T*>(popUps()->getTopPopUp());
    }
    // Frames while `busy` holds, at most `limit`; whether it stopped holding.
    bool framesWhile(const std::function<bool()>& busy, int limit = 600)
    {
        for (int i = 0; i < limit && busy(); ++i)
            frame();
        return !busy();
    }
    // Frames until the pop-ups have finished coming in or going.
    void settle() { frames(90); }

    // From the menu into the saved run, ended from the corner menu and confirmed: the board shows
    // the run's end.
    void openRunAndEndIt()
    {
        // As the intro leaves them.
        GameDataManager::getInstance()->loadSlotSave();
        IntroScene::preloadSheets();
        director->runWithScene(SceneRoutes::menu(false, false));
        ASSERT_TRUE(framesWhile([this] { return running<MenuScene>() == nullptr; }));
        frames(60);
        MainMenuModeSelectPopUp* pager = running<MenuScene>()->getModePager();
        ASSERT_EQ(pager->getCurrentCard()->getMode(), GameMode::classic);
        // A card is drawn around its position.
        const GameModePopUp* classic = pager->getCurrentCard();
        tapWorldPoint(classic->getParent()->localToWorld(classic->getPosition()));
        ASSERT_TRUE(framesWhile([this] { return run() == nullptr; })) << "the saved run opens";
        ASSERT_TRUE(framesWhile([this] { return run()->isBusy(); }));
        frames(60);

        pressBack();
        settle();
        tapRow(LocManager::getInstance()->getText(TextKeys::menu_endRun));
        settle();
        ASSERT_NE(top<ABPopUp>(), nullptr) << "ending the run is confirmed first";
        tapFirstRowOf(top<ABPopUp>());
        ASSERT_TRUE(framesWhile([this] { return popUps()->hasPopUps(); }));
        frames(120);
    }
    void tapBoard() { tapCentreOf(run()->getTile(1, 1)); }

    // What the menu's pager shows in a frame: the card in front and how far the cards are
    // from rest.
    struct PagerFrame {
        GameMode front;
        float offset;
    };
    // Play now on the offer on top; frames until the new menu runs, then its pager every frame
    // from its first.
    std::vector<PagerFrame> playNowAndWatchTheMenu(BasicPopUp* offer)
    {
        tapFirstRowOf(offer);
        std::vector<PagerFrame> seen;
        for (int i = 0; i < 600 && running<MenuScene>() == nullptr; ++i)
            frame();
        MenuScene* menu = running<MenuScene>();
        if (menu == nullptr)
            return seen;
        const MainMenuModeSelectPopUp* pager = menu->getModePager();
        for (int i = 0; i < 90; ++i) {
            seen.push_back({pager->getCurrentCard()->getMode(), pager->getContainer()->getPositionX()});
            frame();
        }
        return seen;
    }

    nlohmann::json savedStats() const { return readData(GameDataManager::getSlotFileName(0))["playerStats"]; }
};

// A Gold I run with levels cleared earns a skin, announced with its results; shown again, the
// results offer casual, and "play now" opens the menu on casual's card and keeps it there.
TEST_F(ModeOfferRoadTest, PlayNowOnTheCasualOfferOpensTheMenuOnCasual)
{
    writePlayer(Rank::GoldI, 3, {{"seenTempoUnlocked", 1}, {"seenMainMenuSelect", 1}});
    substitution.reset();
    ASSERT_NO_FATAL_FAILURE(openRunAndEndIt());

    tapBoard();
    settle();
    ASSERT_NE(top<SkinUnlockedPopUp>(), nullptr) << "the run's levels earned a skin";
    ASSERT_NO_FATAL_FAILURE(tapFirstRowOf(top<SkinUnlockedPopUp>()));
    settle();
    ASSERT_NE(top<GameOverPopUp2>(), nullptr);
    pressBack();
    ASSERT_TRUE(framesWhile([this] { return popUps()->hasPopUps(); }));

    tapBoard();
    settle();
    ASSERT_NE(top<CasualModeUnlockedPopUp>(), nullptr) << "shown again, the results offer casual";
    const std::vector<PagerFrame> pager = playNowAndWatchTheMenu(top<CasualModeUnlockedPopUp>());
    ASSERT_FALSE(pager.empty()) << "play now leads to the menu";
    for (std::size_t i = 0; i < pager.size(); ++i) {
        EXPECT_EQ(pager[i].front, GameMode::casual) << "frame " << i << " of the menu";
        EXPECT_EQ(pager[i].offset, 0.0f) << "frame " << i << " of the menu: casual's card stands, it does not slide in";
    }

    // The menu took its flag; the menu's own save has the answer counted and the flag spent.
    const nlohmann::json stats = savedStats();
    EXPECT_EQ(stats.value("seenCasualMode", 0), 1);
    EXPECT_EQ(stats.value("showCasualMode", true), false);
    EXPECT_EQ(stats.value("showTempoMode", false), false);
    EXPECT_EQ(stats.value("seenMainMenuSelect", 0), 1) << "no tempo opening was played";
}

// The tempo offer, at a Bronze III run's first results, still opens the menu the tempo way: from
// classic's card with the opening step, which is counted.
TEST_F(ModeOfferRoadTest, PlayNowOnTheTempoOfferOpensTheMenuTheTempoWay)
{
    writePlayer(Rank::BronzeIII, 1, {{"seenMainMenuSelect", 1}});
    substitution.reset();
    ASSERT_NO_FATAL_FAILURE(openRunAndEndIt());

    tapBoard();
    settle();
    ASSERT_NE(top<TempoModeUnlockedPopUp>(), nullptr);
    const std::vector<PagerFrame> pager = playNowAndWatchTheMenu(top<TempoModeUnlockedPopUp>());
    ASSERT_FALSE(pager.empty()) << "play now leads to the menu";
    EXPECT_NE(pager.front().offset, 0.0f) << "the opening step slides the cards from classic's";
    EXPECT_EQ(pager.back().offset, 0.0f);

    const nlohmann::json stats = savedStats();
    EXPECT_EQ(stats.value("seenTempoUnlocked", 0), 1);
    EXPECT_EQ(stats.value("showTempoMode", true), false);
    EXPECT_EQ(stats.value("showCasualMode", false), false);
    EXPECT_EQ(stats.value("seenMainMenuSelect", 0), 2);
}

} // namespace
} // namespace tilvan::test
