// The selection scene on the pop-up test window: which menu and chooser each mode stacks, the
// opaque backdrop, what a final choice starts (the run scenes written down through the scene
// routes instead of built), the first-visit explanations, and the way back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/EventCustom.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "game/app/TrackInfo.h"
#include "game/board/BaseGameScene.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/modes/venture/ChooserTrail.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/modes/venture/VenturePopUp.h"
#include "game/modes/venture/VentureSelectPopUp.h"
#include "game/modes/venture/VentureSelectScene.h"
#include "game/popups/CasualModeInfoPopUp.h"
#include "game/popups/VenturePackPopUp.h"
#include "game/popups/RankInfoPopUp.h"
#include "game/popups/RankPopUp.h"
#include "game/popups/RankSelectPopUp.h"
#include "game/popups/SkinPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/popups/TempoModeInfoPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/PuzzleSelectButton.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Runs a real selection scene under the director while the routes out of it are replaced by notes
// in the log, so a test can read what a choice would have started. open brings a scene up, step
// runs its frames and leave takes it down. The helpers that look at the stack need an open scene.
class VentureSelectSceneTest : public TempoCardFixture {
protected:
    void SetUp() override
    {
        TempoCardFixture::SetUp();
        // A skip inside the base SetUp returns from that function only, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        // A slot file left by an earlier test would be loaded below. Removing a file that is not
        // there is no error.
        std::filesystem::remove(engine::FileUtils::getInstance()->getWritablePath() +
                                data->getCurrentSlotFileName());
        // The three marks that follow count the explanations as seen, so each mode opens straight
        // on its chooser. Tests of a first visit set a mark back to 0.
        data->loadSlotSave();
        (*data->getPlayerStats())[SaveKeys::seenSkinSelect] = 1;
        (*data->getPlayerStats())[SaveKeys::seenCasualInfo] = 1;
        (*data->getPlayerStats())[SaveKeys::seenTempoInfo] = 1;
        LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, true);
        // Each entry writes its arguments into one line, with enums as their numbers: "route tempo
        // 2 3" is mode 2 on track 3.
        SceneRoutes::Table table;
        table.menu = [this](bool fromLaunch, bool showLogos) {
            return noted("menu " + std::to_string(fromLaunch) + " " + std::to_string(showLogos));
        };
        table.ventureSelect = [this](int episode, int pack, GameMode mode) {
            return noted("select " + std::to_string(episode) + " " + std::to_string(pack) + " " +
                         std::to_string(static_cast<int>(mode)));
        };
        table.classicGame = [this](GameMode mode, const nlohmann::json& settings) {
            return noted("classic " + std::to_string(static_cast<int>(mode)) + " " + settings.dump());
        };
        table.tempoGame = [this](TempoMode mode, TempoTrackType track) {
            return noted("tempo " + std::to_string(static_cast<int>(mode)) + " " +
                         std::to_string(static_cast<int>(track)));
        };
        // Kept in a member so that the replaced routes last for the whole test, until TearDown
        // resets them.
        routes = std::make_unique<SceneRoutes::Substitution>(std::move(table));
        // The way home is set apart from the route table, which is why it gives a line of its own,
        // "route home".
        PopUpManager::setHomeSceneFactory([this] { return noted("home"); });
    }

    void TearDown() override
    {
        // The scene goes first, while the routes it may still use are in place. The home factory
        // is static and holds this fixture, so it must be cleared before the fixture is gone.
        leave();
        routes.reset();
        PopUpManager::setHomeSceneFactory(nullptr);
        TempoCardFixture::TearDown();
    }

    // The route is written down; the scene stays.
    engine::Scene* noted(const std::string& route)
    {
        log.push_back("route " + route);
        return nullptr;
    }

    // The scene as the director runs it.
    VentureSelectScene* open(GameMode mode, int episode = 0, int pack = 0)
    {
        // A test may open several scenes in turn; what it still needs from the former one has to
        // be copied before this call.
        leave();
        scene = VentureSelectScene::createScene(episode, pack, mode);
        // The scene comes autoreleased and would go with the next clearing of the pool; this
        // reference keeps it until leave.
        scene->retain();
        director->setRunningScene(scene);
        scene->onEnter();
        // The selection layer is a child of the scene that createScene returns, so it is searched
        // for. Without such a child the result is null.
        for (engine::Node* each : scene->getChildren())
            if (auto* layer = dynamic_cast<VentureSelectScene*>(each))
                venture = layer;
        return venture;
    }

    void leave()
    {
        // With no scene there is nothing to do, so open and TearDown can both call this at any
        // time.
        if (scene == nullptr)
            return;
        // Undoes open in the reverse order. The pool is cleared last, after the release, so that
        // autoreleased nodes of the old scene do not reach into the next one.
        scene->onExit();
        scene->cleanup();
        director->setRunningScene(nullptr);
        scene->release();
        scene = nullptr;
        venture = nullptr;
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void step(float duration)
    {
        // Whole frames at 60 to the second, rounded to the nearest: 0.1 gives 6 frames and 2.0f /
        // 60.0f gives 2. Without the added half, a product just under a whole number would lose a
        // frame.
        for (int i = 0; i < static_cast<int>(duration * 60.0f + 0.5f); ++i)
            director->getScheduler()->update(kFrame);
    }

    PopUpManager* stack() const { return venture->getPopUpManager(); }
    PopUp* top() const { return stack()->getTopPopUp(); }

    // The stack in words, bottom first. A pop-up of a kind not listed appears under its type name,
    // so a failed comparison still tells what was there.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> names;
        for (PopUp* each : stack()->getPopUps()) {
            if (dynamic_cast<MenuPopUp*>(each))
                names.push_back("menu");
            else if (dynamic_cast<SkinSelectPopUp*>(each))
                names.push_back("skins");
            else if (dynamic_cast<RankSelectPopUp*>(each))
                names.push_back("ranks");
            else if (dynamic_cast<RankInfoPopUp*>(each))
                names.push_back("rank info");
            else if (dynamic_cast<CasualModeInfoPopUp*>(each))
                names.push_back("casual info");
            else if (dynamic_cast<TrackSelectPopUp*>(each))
                names.push_back("tracks");
            else if (dynamic_cast<TempoModeSelectPopUp*>(each))
                names.push_back("tempo modes");
            else if (dynamic_cast<TempoModeInfoPopUp*>(each))
                names.push_back("tempo info");
            else if (dynamic_cast<VenturePackSelectPopUp*>(each))
                names.push_back("packs");
            else
                names.push_back(typeid(*each).name());
        }
        return names;
    }

    // The labels of the menu at the bottom of the stack, top row first.
    std::vector<std::string> menuRows() const
    {
        std::vector<std::string> rows;
        auto* menu = dynamic_cast<MenuPopUp*>(stack()->getPopUps().front());
        // Buttons are kept from the bottom row up, hence the walk backwards. If the bottom pop-up
        // is not a menu, the list is empty.
        if (menu != nullptr)
            for (auto it = menu->getButtons().rbegin(); it != menu->getButtons().rend(); ++it)
                rows.push_back((*it)->getLabel()->getString());
        return rows;
    }

    // Drives the button itself and bypasses the touch dispatch, so it also works where a finger
    // would not reach; tapWhereItIs is for tests about touch. A null button fails the test but
    // returns from this helper only, and the test runs on.
    static void press(RoundedButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->press(false);
        button->release(false, button->getParent()->localToWorld(button->getPosition()));
    }

    // A finger's tap where the button is now, in window points; the point must lie in the window.
    void tapWhereItIs(const RoundedButton* button)
    {
        ASSERT_NE(button, nullptr);
        const engine::Vec2 at = button->getParent()->localToWorld(button->getPosition());
        // A tap outside the window would hit nothing, and a test expecting an ignored tap would
        // then pass for the wrong reason.
        ASSERT_TRUE(at.x > 0.0f && at.x < kWidth && at.y > 0.0f && at.y < kHeight) << at.x << ", " << at.y;
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }

    // Finds a button by its shown text, translated from the key. Gives null for a null pop-up, for
    // one that is not a BasicPopUp and for one without such a button, which press then reports.
    static RoundedButton* buttonLabelled(const PopUp* popUp, const std::string& key)
    {
        if (const auto* panel = dynamic_cast<const BasicPopUp*>(popUp))
            for (RoundedButton* button : panel->getButtons())
                if (button->getLabel()->getString() == LocManager::getInstance()->getText(key))
                    return button;
        return nullptr;
    }

    // The current card of each carousel on the stack, bottom first.
    std::vector<int> carouselCards() const
    {
        // Pop-ups without pages, such as the menu, are left out: menu, ranks and skins give two
        // numbers.
        std::vector<int> cards;
        for (const PopUp* each : stack()->getPopUps())
            if (const auto* carousel = dynamic_cast<const HorizontalSelectPopUp*>(each))
                cards.push_back(carousel->getCurrentIndex());
        return cards;
    }

    // The skin in the slot save, as an id; it is stored apart from the current skin in
    // LayoutMetrics, so tests check both.
    std::string savedSkin() const { return data->slotSave.value(SaveKeys::selectedSkin, std::string()); }

    std::unique_ptr<SceneRoutes::Substitution> routes;
    // scene holds the reference taken in open; venture is the layer inside it and is valid just as
    // long.
    engine::Scene* scene = nullptr;
    VentureSelectScene* venture = nullptr;
};

TEST_F(VentureSelectSceneTest, EachModeStacksItsMenuAndChooserOverAnOpaqueBackdrop)
{
    const LocManager* loc = LocManager::getInstance();
    // stack is listed bottom first, slot names the one callback out of three that the mode fills
    // in, and skin is the current skin once the scene is open.
    struct Case {
        GameMode mode;
        int seenCasualInfo;
        std::vector<std::string> stack;
        std::string onwardRow;
        std::string slot;
        SkinType skin;
    };
    // In the last row the mode number 9 gets the same menu, packs and callback as explore, but it
    // keeps the skin it came with, where explore changes to tilvan1.
    const std::vector<Case> cases{
        {GameMode::classic, 1, {"menu", "skins"}, "menu_continue", "skin", SkinType::tilvan3},
        {GameMode::casual, 1, {"menu", "ranks"}, "menu_continue", "skin", SkinType::tilvan3},
        {GameMode::casual, 0, {"menu", "casual info"}, "menu_continue", "skin", SkinType::tilvan3},
        {GameMode::tempo, 1, {"menu", "tracks"}, "menu_continue", "tempo", SkinType::tilvan3},
        {GameMode::explore, 1, {"menu", "packs"}, "menu_level", "level", SkinType::tilvan1},
        {static_cast<GameMode>(9), 1, {"menu", "packs"}, "menu_level", "level", SkinType::tilvan3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.seenCasualInfo));
        // Set again for each round, because explore leaves its own skin behind.
        LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, true);
        (*data->getPlayerStats())[SaveKeys::seenCasualInfo] = c.seenCasualInfo;
        ASSERT_NE(open(c.mode), nullptr);
        EXPECT_EQ(venture->getMode(), c.mode);
        EXPECT_EQ(kinds(), c.stack);
        EXPECT_EQ(menuRows(), (std::vector<std::string>{loc->getText("menu_home"), loc->getText("menu_options"),
                                                        loc->getText(c.onwardRow)}));
        // Each callback is compared with a yes or no, so this also fails if a mode fills in a
        // second one.
        EXPECT_EQ(static_cast<bool>(stack()->skinSelectedCallback), c.slot == "skin");
        EXPECT_EQ(static_cast<bool>(stack()->tempoModeSelectedCallback), c.slot == "tempo");
        EXPECT_EQ(static_cast<bool>(stack()->levelSelectCallback), c.slot == "level");
        EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), c.skin);
        EXPECT_EQ(savedSkin(), getSkinInfo(c.skin).id) << "explore's base skin is saved";

        // The backdrop hides the board completely, from the skin's circle colour on.
        EXPECT_EQ(stack()->getBackdrop()->getColor(), getSkinTileColor(c.skin, TileType::circle));
        // Sampled at once, after the opening, six frames into a pop and after the pop, so that a
        // fade in any of these phases would show.
        EXPECT_EQ(stack()->getBackdrop()->getOpacity(), 255);
        step(1.0f);
        EXPECT_EQ(stack()->getBackdrop()->getOpacity(), 255);
        stack()->popPopUp();
        step(0.1f);
        EXPECT_EQ(stack()->getBackdrop()->getOpacity(), 255) << "while the top leaves too";
        step(1.0f);
        EXPECT_EQ(stack()->getBackdrop()->getOpacity(), 255);
        // Drops the lines of this round so that the next one starts with an empty log.
        takeLines("route");
        takeLines("sound");
    }
}

TEST_F(VentureSelectSceneTest, TheExploreMenusLevelRowOpensThePacksAgain)
{
    open(GameMode::explore);
    step(1.0f);
    // The packs must have left before the row can be pressed, since buttonLabelled looks at the
    // top pop-up.
    stack()->popPopUp();
    step(1.0f);
    ASSERT_EQ(kinds(), std::vector<std::string>{"menu"});
    press(buttonLabelled(top(), "menu_level"));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"menu", "packs"}));
    // Both variants are of this class and count as "packs" in kinds, so the name is what tells
    // them apart.
    auto* packs = dynamic_cast<VenturePackSelectPopUp*>(top());
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(packs->getName(), "VenturePackSelect") << "the explore episodes, not the puzzle packs";
}

// A box of an explore episode opens the episode's levels over the running board, and the
// carousel's play button starts the level.
TEST_F(VentureSelectSceneTest, AnEpisodesBoxOpensItsLevelsOverTheRunningBoard)
{
    // Opens the level through its record, as a locked card has no play button. prevStatus gets the
    // same value, so the record holds no change still to be shown.
    nlohmann::json& record = *data->getLevelRecord(SaveKeys::venture, 0, 2);
    record[SaveKeys::status] = 1;
    record[SaveKeys::prevStatus] = 1;
    std::vector<std::string> started;
    // Fills in the one route this test needs. The substitution is a local, so it ends before
    // TearDown resets the fixture's own.
    SceneRoutes::Table levels;
    levels.scoreLimitGame = [&started](int episode, int level, const nlohmann::json&) {
        started.push_back(std::to_string(episode) + " " + std::to_string(level));
        return nullptr;
    };
    SceneRoutes::Substitution levelRoutes(std::move(levels));
    open(GameMode::explore);
    // The running board is the layer and not the scene around it; after leave, at the end of the
    // test, there must be none.
    EXPECT_EQ(BaseGameScene::getRunningGameScene(), venture);
    step(1.0f);
    auto* packs = dynamic_cast<VenturePackSelectPopUp*>(top());
    ASSERT_NE(packs, nullptr);
    auto* page = dynamic_cast<VenturePackPopUp*>(packs->getCurrentPage());
    ASSERT_NE(page, nullptr);
    // The third box stands for level 2, so the carousel has to open at index 2 and the play button
    // has to report "0 2", episode first.
    page->onButtonReleased(page->getButtons()[2]);
    auto* carousel = dynamic_cast<VentureSelectPopUp*>(top());
    ASSERT_NE(carousel, nullptr) << "the level carousel goes over the pager";
    EXPECT_EQ(carousel->getCurrentIndex(), 2);
    step(1.0f);
    const auto* card = dynamic_cast<VenturePopUp*>(carousel->getCurrentPage());
    ASSERT_NE(card, nullptr);
    press(card->getButtons()[0]);
    EXPECT_EQ(started, std::vector<std::string>{"0 2"});
    leave();
    EXPECT_EQ(BaseGameScene::getRunningGameScene(), nullptr);
}

TEST_F(VentureSelectSceneTest, TheTwoNumbersChangeNothing)
{
    open(GameMode::classic, 5, 9);
    // Taken as text, since opening the second scene takes the first one's pop-ups down.
    const std::vector<std::string> odd = kinds();
    const std::vector<std::string> oddRows = menuRows();
    open(GameMode::classic, 0, 0);
    EXPECT_EQ(kinds(), odd);
    EXPECT_EQ(menuRows(), oddRows);
}

TEST_F(VentureSelectSceneTest, DismissingEveryPopUpReturnsToTheMenuOnceTheLastHasSlidOff)
{
    open(GameMode::classic);
    step(1.0f);
    // The classic stack is the menu with the skins on it: this pop leaves the menu, the next one
    // empties the stack.
    stack()->popPopUp();
    step(1.0f);
    EXPECT_TRUE(takeLines("route").empty()) << "the menu is still there";
    stack()->popPopUp();
    EXPECT_TRUE(takeLines("route").empty()) << "not while it slides";
    step(1.0f);
    // Both flags are false: neither from the launch nor with the logos.
    EXPECT_EQ(takeLines("route"), Lines{"route menu 0 0"});

    // The menu's home row leaves for the menu scene too.
    open(GameMode::tempo);
    step(1.0f);
    stack()->popPopUp();
    step(1.0f);
    press(buttonLabelled(top(), "menu_home"));
    // The row goes through the home factory, so the line differs from the "route menu 0 0" of an
    // emptied stack.
    EXPECT_EQ(takeLines("route"), Lines{"route home"});
}

TEST_F(VentureSelectSceneTest, ClassicAndCasualStartANewRankedRunInTheChosenSkin)
{
    (*data->getSkinRecord(getSkinInfo(SkinType::tilvan2).id))[SaveKeys::unlocked] = true;
    // The classic run has to take its rank from the save, so the settings below are those of rank
    // 3.
    data->slotSave[SaveKeys::rank] = 3;
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan2, true);
    open(GameMode::classic);
    step(1.0f);
    auto* skins = dynamic_cast<SkinSelectPopUp*>(top());
    ASSERT_NE(skins, nullptr);
    ASSERT_EQ(skins->getCurrentSkin(), SkinType::tilvan2);
    // Moves the current skin off the card's skin, so that finding tilvan2 below proves that the
    // card's button set it.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, true);
    press(dynamic_cast<SkinPopUp*>(skins->getCurrentPage())->getButtons().front());
    // The settings are compared as text with those made for the same rank; classic is mode 0, and
    // casual below is mode 3.
    EXPECT_EQ(takeLines("route"),
              Lines{"route classic 0 " + makeRankGameSettings(static_cast<Rank>(3), true).dump()});
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan2);
    EXPECT_EQ(savedSkin(), getSkinInfo(SkinType::tilvan2).id);

    // Casual starts at the rank picked in the carousel, not the saved one.
    open(GameMode::casual);
    step(1.0f);
    // Stands in for a pick in the rank carousel. The save still holds 3, so a 4 in the route shows
    // which of the two was used.
    setLastSelectedRank(4);
    // Calls what a skin card would call, without bringing up the skins.
    stack()->skinSelectedCallback(SkinType::tilvan1);
    EXPECT_EQ(takeLines("route"),
              Lines{"route classic 3 " + makeRankGameSettings(static_cast<Rank>(4), true).dump()});
    EXPECT_EQ(savedSkin(), getSkinInfo(SkinType::tilvan1).id);
}

TEST_F(VentureSelectSceneTest, TempoStartsOnTheTrackInItsSkinAndTheFirstTimeExplainsFirst)
{
    const auto track = static_cast<TempoTrackType>(3);
    const SkinType trackSkin = getTrackInfo(track).skin;
    open(GameMode::tempo);
    step(1.0f);
    // Calls what a mode card would call. With the explanation already seen, the run starts at
    // once: zen is 2, the track 3.
    stack()->tempoModeSelectedCallback(TempoMode::zen, track);
    EXPECT_EQ(takeLines("route"), Lines{"route tempo 2 3"});
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), trackSkin);
    EXPECT_EQ(savedSkin(), getSkinInfo(trackSkin).id);

    // The first time: track, mode, then the explanation; play starts the choice made before it.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, true);
    (*data->getPlayerStats())[SaveKeys::seenTempoInfo] = 0;
    open(GameMode::tempo);
    step(1.0f);
    // Drops the sounds of the opening, so that the one found below belongs to the explanation.
    takeLines("sound");
    stack()->pushTempoModeSelect(track);
    step(1.0f);
    // The same call as before, but with the mark at 0 it puts the explanation on the stack and
    // starts nothing.
    stack()->tempoModeSelectedCallback(TempoMode::finite, track);
    step(1.0f);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"menu", "tracks", "tempo modes", "tempo info"}));
    EXPECT_EQ(top()->getSkinType(), trackSkin) << "in the track's colours";
    EXPECT_EQ(takeLines("sound 124"), Lines{"sound 124"});
    EXPECT_TRUE(takeLines("route").empty());
    press(buttonLabelled(top(), "button_play"));
    // The mark is set by the play button and not by showing the explanation.
    EXPECT_EQ(data->getPlayerStat(SaveKeys::seenTempoInfo), 1);
    // Finite is mode 1: the mode and track chosen before the explanation were kept and are used
    // now.
    EXPECT_EQ(takeLines("route"), Lines{"route tempo 1 3"});
}

TEST_F(VentureSelectSceneTest, TheFirstCasualVisitExplainsAndEachContinueOpensTheRanks)
{
    (*data->getPlayerStats())[SaveKeys::seenCasualInfo] = 0;
    data->slotSave[SaveKeys::rank] = 6;
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, true);
    open(GameMode::casual);
    step(1.0f);
    EXPECT_EQ(takeLines("sound 124"), Lines{"sound 124"});
    // Kept to check later that the very same pop-up comes to light again, not a new one.
    PopUp* info = top();
    // The first round opens the ranks and pops them, back to the explanation; the second leaves
    // them open for the rest of the test.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        press(buttonLabelled(info, "menu_continue"));
        // A count of the presses and not a flag: 1 after the first, 2 after the second.
        EXPECT_EQ(data->getPlayerStat(SaveKeys::seenCasualInfo), visit);
        EXPECT_EQ(kinds(), (std::vector<std::string>{"menu", "casual info", "ranks"}));
        step(1.0f);
        if (visit == 2)
            break;
        stack()->popPopUp();
        step(1.0f);
        EXPECT_EQ(top(), info) << "the explanation is still under the carousel";
        // The sound belongs to the first showing; being uncovered again plays nothing.
        EXPECT_TRUE(takeLines("sound 124").empty()) << "and stays quiet";
    }

    // The rank leads on to the skins, and the skin to a casual run at that rank.
    auto* ranks = dynamic_cast<RankSelectPopUp*>(top());
    ASSERT_NE(ranks, nullptr);
    press(buttonLabelled(dynamic_cast<RankPopUp*>(ranks->getCurrentPage()), "button_next"));
    // The button stores the rank of the card, and the skin chosen later starts the run with it.
    EXPECT_EQ(getLastSelectedRank(), valueOf(ranks->getCurrentRank()));
    step(1.0f);
    ASSERT_NE(dynamic_cast<SkinSelectPopUp*>(top()), nullptr);
    auto* skins = dynamic_cast<SkinSelectPopUp*>(top());
    press(dynamic_cast<SkinPopUp*>(skins->getCurrentPage())->getButtons().front());
    // The rank carousel is still on the stack under the skins, so its current rank can be read
    // here.
    EXPECT_EQ(takeLines("route"),
              Lines{"route classic 3 " + makeRankGameSettings(ranks->getCurrentRank(), true).dump()});
}

// A pop-up pushed from a carousel's card covers the carousel: the card under it is no longer
// active, so it takes no input, the pad's A included, until the pop-up is popped. The cards stayed
// active and each A stacked another chooser: a skin carousel under a rank's information, another
// modes' chooser under the tempo modes.
TEST_F(VentureSelectSceneTest, ACarouselUnderWhatItsCardPushedTakesNoInput)
{
    // covered is the stack expected once the card's button has been pressed, bottom first.
    struct Case {
        std::string what;
        GameMode mode;
        // The button of the carousel's card that pushes the cover.
        std::function<RoundedButton*(engine::Node* card)> cover;
        std::vector<std::string> covered;
    };
    const std::vector<Case> cases{
        {"a rank's information over the rank carousel", GameMode::casual,
         [](engine::Node* card) { return buttonLabelled(dynamic_cast<PopUp*>(card), "button_info"); },
         {"menu", "ranks", "rank info"}},
        {"the tempo modes over the track carousel", GameMode::tempo,
         [](engine::Node* card) -> RoundedButton* {
             // The track card's button is taken by its place, the first, and the rank card's by
             // its label. Either lookup can give null, which press reports.
             auto* panel = dynamic_cast<BasicPopUp*>(card);
             return panel != nullptr && !panel->getButtons().empty() ? panel->getButtons().front() : nullptr;
         },
         {"menu", "tracks", "tempo modes"}},
    };
    data->slotSave[SaveKeys::rank] = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.mode);
        step(1.0f);
        // Leads past a pop-up with a continue button if one lies on top. With the marks from SetUp
        // the carousel is there from the start and nothing is pressed.
        while (dynamic_cast<HorizontalSelectPopUp*>(top()) == nullptr &&
               buttonLabelled(top(), "menu_continue") != nullptr) {
            press(buttonLabelled(top(), "menu_continue"));
            step(1.0f);
        }
        auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(top());
        ASSERT_NE(carousel, nullptr);
        auto* card = dynamic_cast<PopUp*>(carousel->getCurrentPage());
        ASSERT_NE(card, nullptr);
        // Active before the press, so the inactive state found below is the work of the cover.
        ASSERT_TRUE(card->isActive());
        press(c.cover(card));
        step(1.0f);
        ASSERT_EQ(kinds(), c.covered);
        // The carousel and its page are asked separately: a page left active under an inactive
        // carousel would still take input.
        EXPECT_FALSE(carousel->isActive());
        EXPECT_FALSE(card->isActive());

        // Stops at the last pop-up in any case, because an emptied stack would leave for the menu.
        while (top() != carousel && stack()->getPopUps().size() > 1) {
            stack()->popPopUp();
            step(1.0f);
        }
        ASSERT_EQ(top(), carousel);
        // Uncovering has to wake both again, or the player would be left with a chooser that does
        // nothing.
        EXPECT_TRUE(carousel->isActive());
        EXPECT_TRUE(card->isActive());
        takeLines("route");
    }
}

// A covered pop-up waits a screen below the top, but while the stack slides it passes, unseen,
// under the finger: its rows took the tap, and a second chooser of the same kind was stacked
// over the first. Likewise a row tapped twice, the second tap landing on the covered menu, and a
// card of a chooser the player has just dismissed, while it slides away.
TEST_F(VentureSelectSceneTest, APopUpCoveredByASlidingChooserTakesNoTap)
{
    struct Case {
        std::string what;
        GameMode mode;
        // What must be on the stack after the tap. A tap that got through would add a chooser on
        // top.
        std::vector<std::string> stack;
        // Leads from the opened scene to the moment of the tap; gives the button tapped then.
        std::function<RoundedButton*()> before;
    };
    // Looks at the bottom of the stack and not at the top: the menu is the covered pop-up here.
    const auto menuRow = [this] { return buttonLabelled(stack()->getPopUps().front(), "menu_continue"); };
    const auto whileTheChooserOpens = [this, menuRow] {
        // Six frames into the slide the menu's row has moved but is still inside the window.
        step(0.1f);
        return menuRow();
    };
    const auto continueTwice = [this, menuRow] {
        step(1.0f);
        stack()->popPopUp();
        step(1.0f);
        // The chooser was popped first, so this tap is a proper one and opens it again; the tap
        // under test follows three frames later at the row's new place.
        tapWhereItIs(menuRow());
        step(0.05f);
        return menuRow();
    };
    // The first button of the current track card, or null if the tracks are not on top or the card
    // has no button.
    const auto trackSelect = [this]() -> RoundedButton* {
        auto* tracks = dynamic_cast<TrackSelectPopUp*>(top());
        auto* card = tracks != nullptr ? dynamic_cast<BasicPopUp*>(tracks->getCurrentPage()) : nullptr;
        return card != nullptr && !card->getButtons().empty() ? card->getButtons().front() : nullptr;
    };
    const auto trackCardUnderTheModes = [this, trackSelect] {
        step(1.0f);
        // Fetched before the tap, since the modes are on top afterwards and the card could no
        // longer be found through top().
        RoundedButton* select = trackSelect();
        tapWhereItIs(select);
        step(2.0f / 60.0f);
        return select;
    };
    const auto trackCardLeaving = [this, trackSelect] {
        step(1.0f);
        // Fetched before the pop for the same reason. Two frames later the card is still sliding
        // away and under the finger.
        RoundedButton* select = trackSelect();
        stack()->popPopUp();
        step(2.0f / 60.0f);
        return select;
    };
    // In the last row the track card is already dismissed, so the menu alone may remain; a tap
    // that got through would bring up the tempo modes.
    const std::vector<Case> cases{
        {"the menu under the opening skins", GameMode::classic, {"menu", "skins"}, whileTheChooserOpens},
        {"the menu under the opening ranks", GameMode::casual, {"menu", "ranks"}, whileTheChooserOpens},
        {"the menu under the opening tracks", GameMode::tempo, {"menu", "tracks"}, whileTheChooserOpens},
        {"continue tapped twice", GameMode::classic, {"menu", "skins"}, continueTwice},
        {"continue tapped twice", GameMode::tempo, {"menu", "tracks"}, continueTwice},
        {"a track card under the opening modes", GameMode::tempo, {"menu", "tracks", "tempo modes"},
         trackCardUnderTheModes},
        {"a track card leaving after its pop", GameMode::tempo, {"menu"}, trackCardLeaving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.mode);
        RoundedButton* button = c.before();
        ASSERT_NE(button, nullptr);
        // The place is read now, in the middle of the slide, and not from where the button will
        // rest.
        tapWhereItIs(button);
        // The slide is given time to end before the stack is compared.
        step(1.0f);
        EXPECT_EQ(kinds(), c.stack);
        EXPECT_TRUE(takeLines("route").empty());
    }
}

// The choosers a new window size stacks again turn to the player's cards, and the page a
// chosen card led on to opens again on its card: a classic run's skins; a casual rank and the
// skins it led to; a tempo track and the modes it led to, for that track; the casual ranks
// reached through the first visit's explanation, which the new stack no longer holds once read.
// All rest at once.
TEST_F(VentureSelectSceneTest, AChooserTrailBringsBackTheCardsThePlayerTurnedTo)
{
    (*data->getSkinRecord(getSkinInfo(SkinType::tilvan5).id))[SaveKeys::unlocked] = true;
    data->slotSave[SaveKeys::rank] = 6;
    // Turns the pages without frames in between and then lets the last turn settle.
    const auto turn = [this](int pages) {
        auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(top());
        ASSERT_NE(carousel, nullptr);
        for (int i = 0; i < pages; ++i)
            carousel->showNextPage();
        step(1.0f);
    };
    // Presses a button of the current card: the one with this label or, for an empty key, the
    // first one.
    const auto choose = [this](const std::string& key) {
        auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(top());
        ASSERT_NE(carousel, nullptr);
        auto* card = dynamic_cast<BasicPopUp*>(carousel->getCurrentPage());
        ASSERT_NE(card, nullptr);
        press(key.empty() ? card->getButtons().front() : buttonLabelled(card, key));
        step(1.0f);
    };
    const auto readExplanation = [this] {
        press(buttonLabelled(top(), "menu_continue"));
        step(1.0f);
    };
    struct Case {
        GameMode mode;
        bool firstVisit;
        // Leads from the opened scene to the stack that is to be recorded, settling after each
        // step.
        std::function<void()> play;
        std::vector<std::string> stack;
        // The stack laid out again, where it differs.
        std::vector<std::string> rebuilt;
    };
    // The comma operator runs the steps from left to right. In the two first visits the
    // explanation is read along the way, so the scene opened next starts with the ranks at once.
    const std::vector<Case> cases{
        {GameMode::classic, false, [&] { turn(2); }, {"menu", "skins"}, {}},
        {GameMode::casual, false, [&] { turn(1), choose("button_next"), turn(1); }, {"menu", "ranks", "skins"}, {}},
        {GameMode::tempo, false, [&] { turn(2), choose(""), turn(1); }, {"menu", "tracks", "tempo modes"}, {}},
        {GameMode::casual, true, [&] { readExplanation(), turn(1); }, {"menu", "casual info", "ranks"},
            {"menu", "ranks"}},
        {GameMode::casual, true, [&] { readExplanation(), turn(1), choose("button_next"), turn(1); },
            {"menu", "casual info", "ranks", "skins"}, {"menu", "ranks", "skins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.firstVisit ? " first visit" : ""));
        (*data->getPlayerStats())[SaveKeys::seenCasualInfo] = c.firstVisit ? 0 : 1;
        open(c.mode);
        step(1.0f);
        c.play();
        ASSERT_EQ(kinds(), c.stack);
        // The cards, the track and the trail are all taken before the second open, which takes
        // these pop-ups down. After that, modes only tells whether a tempo chooser was on top.
        const std::vector<int> cards = carouselCards();
        const auto* modes = dynamic_cast<const TempoModeSelectPopUp*>(top());
        const TempoTrackType track = modes != nullptr ? modes->getTrack() : TempoTrackType{};
        const ChooserTrail trail = ChooserTrail::record(*stack());

        open(c.mode);
        // Opening the scene plays sounds of its own; dropping them leaves just those of reopen for
        // the check below.
        takeLines("sound");
        // Works on the stack the scene has just built, which already holds the menu and the mode's
        // first chooser.
        trail.reopen(*stack());
        EXPECT_EQ(kinds(), c.rebuilt.empty() ? c.stack : c.rebuilt);
        EXPECT_EQ(carouselCards(), cards);
        if (modes != nullptr) {
            EXPECT_EQ(dynamic_cast<const TempoModeSelectPopUp*>(top())->getTrack(), track);
        }
        const float height = stack()->getSize().height;
        // No frame has run since reopen. The container rests one window height lower for each
        // pop-up: two of them put it at -2 * height.
        EXPECT_FLOAT_EQ(stack()->getContainer()->getPositionY(),
                        -static_cast<float>(stack()->getPopUps().size()) * height) << "at rest at once";
        EXPECT_FLOAT_EQ(top()->getAlpha(), 1.0f);
        // Reopening must stay silent, unlike a chooser the player opens.
        EXPECT_TRUE(takeLines("sound").empty()) << "the pages were open already";
        takeLines("route");
    }
}

TEST_F(VentureSelectSceneTest, ATurnedWindowLaysTheSameModeOutAgain)
{
    // One mode with the skins as its chooser and one with the tracks, to show that the mode is
    // handed on and not fixed.
    for (GameMode mode : {GameMode::classic, GameMode::tempo}) {
        open(mode);
        engine::EventCustom turned(SaveKeys::changedOrientation);
        // The event is sent directly through the director's dispatcher, so the route is already
        // noted when this call returns.
        director->getEventDispatcher()->dispatchEvent(&turned);
        // The two zeros are the episode and the pack given to open, and the last number is the
        // mode: classic gives "route select 0 0 0". The route builds no scene, so the old one
        // stays until the next open.
        EXPECT_EQ(takeLines("route"), Lines{"route select 0 0 " + std::to_string(static_cast<int>(mode))});
    }
}

}  // namespace
}  // namespace tilvan::test
