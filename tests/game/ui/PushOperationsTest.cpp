// Every push operation of the manager: the pop-up it leaves on top, the tag it keeps with the
// entry, whether the player may dismiss it, and the menus whose rows the pushes choose.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/core/Controller.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/modes/tempo/TrackUnlockedPopUp.h"
#include "game/modes/venture/VentureCompletedPopUp.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/modes/venture/VentureSelectPopUp.h"
#include "game/popups/CasualMenuPopUp.h"
#include "game/popups/ClassicSaveSelectPopUp.h"
#include "game/popups/CreditsPopUp.h"
#include "game/popups/DebugPopUp.h"
#include "game/popups/DevDebugPopUp.h"
#include "game/popups/FMODPopUp.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/GameplayOptionsPopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/popups/MainMenuPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/PuzzleCompletedPopUp.h"
#include "game/popups/PuzzleMenuPopUp.h"
#include "game/popups/TrackCompletedPopUp.h"
#include "game/popups/TrackPopUp.h"
#include "game/popups/RankSelectPopUp.h"
#include "game/popups/RankUpPopUp.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/SaveSlotSelectPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/popups/TrackModeUnlockedPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class PushOperationsTest : public TempoCardFixture {
protected:
    void TearDown() override
    {
        // Drops the rank data before the base takes down its own parts, so the next test starts
        // with a new instance.
        RankData::destroyInstance();
        TempoCardFixture::TearDown();
    }

    // Wraps a type test in a plain predicate so that each table row can name its own class. The
    // cast also accepts classes derived from T.
    template <class T>
    static std::function<bool(const PopUp*)> is()
    {
        return [](const PopUp* popUp) { return dynamic_cast<const T*>(popUp) != nullptr; };
    }

    void settleAndClear()
    {
        // Popping everything removes all but the last pop-up at once, and that one still has to
        // slide out. The wait covers the slide, and take() then drops the log lines it left
        // behind.
        manager->popAllPopUps();
        seconds(1.5f);
        take();
    }

    void tapButton(RoundedButton* button)
    {
        // The position is relative to the button's parent, while the finger works in world
        // coordinates. Callers let the menu settle first, since a moving row would have left the
        // computed point.
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }

    static Lines labelsTopFirst(const BasicPopUp* menu)
    {
        // The buttons are stored from the bottom row up, so walking them backwards gives the order
        // a player reads.
        Lines labels;
        for (auto it = menu->getButtons().rbegin(); it != menu->getButtons().rend(); ++it)
            labels.push_back((*it)->getLabel()->getString());
        return labels;
    }

    // Expected labels go through the same lookup as the menus, so the tests hold for whatever the
    // current language says.
    static std::string text(const char* key) { return LocManager::getInstance()->getText(key); }
};

TEST_F(PushOperationsTest, EachPushLeavesItsPopUpOnTopWithItsTagAndDismissableUnlessModal)
{
    // One push operation and what it must leave on the stack. The push is stored as a function and
    // runs when the loop reaches its row, not when the table is built.
    struct Case {
        const char* name;
        std::function<void()> push;
        std::function<bool(const PopUp*)> type;
        int tag;
        bool modal;
        // An empty string means the row makes no claim about the node's name.
        const char* nodeName;
    };
    // A do-nothing action for operations that take a callback. The rows capture it by reference,
    // so it has to outlive the loop.
    auto nothing = [] {};
    // Tags are shared by several pop-ups, for example 1 by the in-game menus and 14 by the save
    // slots, languages and cloud copies, so a row needs both its type and its tag. Some classes
    // appear twice: the puzzle menu once modal and once not, and the pack select under two node
    // names.
    const std::vector<Case> cases{
        {"rank select", [&] { manager->pushRankSelect(GameMode::casual, false); }, is<RankSelectPopUp>(), 0, false, ""},
        {"credits", [&] { manager->pushCredits(); }, is<CreditsPopUp>(), 0, false, ""},
        {"menu", [&] { manager->pushMenu(nothing, nullptr); }, is<MenuPopUp>(), 1, false, ""},
        {"tutorial menu", [&] { manager->pushTutorialMenu(nothing, true); }, is<MenuPopUp>(), 1, false, ""},
        {"level menu", [&] { manager->pushLevelMenu(nothing); }, is<MenuPopUp>(), 1, false, ""},
        {"venture menu", [&] { manager->pushVentureMenu(); }, is<MenuPopUp>(), 1, false, ""},
        {"tempo menu", [&] { manager->pushTempoMenu("retry", nothing); }, is<MenuPopUp>(), 1, false, ""},
        {"classic menu", [&] { manager->pushClassicMenu("retry", nothing, nullptr); }, is<MenuPopUp>(), 1,
         false, ""},
        {"casual menu", [&] { manager->pushCasualMenu("retry", nothing, nullptr, nullptr); },
         is<CasualMenuPopUp>(), 1, false, ""},
        {"track select menu", [&] { manager->pushTrackSelectMenu(GameMode::tempo); }, is<MenuPopUp>(), 1, false, ""},
        {"skin select menu", [&] { manager->pushSkinSelectMenu(GameMode::classic); }, is<MenuPopUp>(), 1, false, ""},
        {"rank select menu", [&] { manager->pushRankSelectMenu(GameMode::casual); }, is<MenuPopUp>(), 1, false, ""},
        {"puzzle menu, modal", [&] { manager->pushPuzzleMenu(nothing, nothing, nothing, true); },
         is<PuzzleMenuPopUp>(), 1, true, "PuzzleMenuPopUp"},
        {"puzzle menu", [&] { manager->pushPuzzleMenu(nothing, nothing, nothing, false); }, is<PuzzleMenuPopUp>(), 1,
         false, "PuzzleMenuPopUp"},
        {"options", [&] { manager->pushOptions(nothing); }, is<OptionsSelectPopUp>(), 2, false, ""},
        {"debug", [&] { manager->pushDebug(); }, is<DebugPopUp>(), 2, false, ""},
        {"dev debug", [&] { manager->pushDevDebug(); }, is<DevDebugPopUp>(), 2, false, ""},
        {"track unlocked", [&] { manager->pushTrackUnlocked(TempoTrackType::vesk2, nothing, true); },
         is<TrackUnlockedPopUp>(), 2, true, ""},
        {"track mode unlocked", [&] { manager->pushTrackModeUnlocked(TempoTrackType::vesk2, nothing, false); },
         is<TrackModeUnlockedPopUp>(), 2, false, ""},
        {"tempo mode unlocked", [&] { manager->pushTempoModeUnlocked(TempoTrackType::vesk1, nothing, nothing, true); },
         is<TempoModeUnlockedPopUp>(), 2, true, ""},
        {"skin select", [&] { manager->pushSkinSelect(GameMode::classic); }, is<SkinSelectPopUp>(), 3, false, ""},
        {"track select", [&] { manager->pushTrackSelect(); }, is<TrackSelectPopUp>(), 3, false, ""},
        {"tempo mode select", [&] { manager->pushTempoModeSelect(TempoTrackType::vesk1); },
         is<TempoModeSelectPopUp>(), 3, false, ""},
        {"episode select", [&] { manager->pushVentureSelect(0, 0, nullptr); }, is<VentureSelectPopUp>(), 3, false,
         ""},
        {"puzzle completed", [&] { manager->pushPuzzleCompleted(10, 12, 8, nothing, nothing); },
         is<PuzzleCompletedPopUp>(), 5, false, ""},
        {"main menu", [&] { manager->pushMainMenu(nothing, nothing, nothing, nullptr); }, is<MainMenuPopUp>(), 8,
         false, ""},
        {"venture completed", [&] { manager->pushVentureCompleted(1, nothing, 0); }, is<VentureCompletedPopUp>(), 9,
         true, ""},
        {"track completed", [&] { manager->pushTrackCompleted(TempoTrackType::vesk1, TempoMode::zen, nothing); },
         is<TrackCompletedPopUp>(), 9, true, ""},
        {"puzzle packs", [&] { manager->pushPackSelect(true); }, is<VenturePackSelectPopUp>(), 10, false,
         "PuzzlePackSelect"},
        {"explore packs", [&] { manager->pushPackSelect(false); }, is<VenturePackSelectPopUp>(), 10, false,
         "VenturePackSelect"},
        {"skin unlocked", [&] { manager->pushSkinUnlocked(SkinType::tilvan3, nullptr, nullptr, ""); },
         is<SkinUnlockedPopUp>(), 11, false, ""},
        {"results",
         [&] {
             // The arguments just have to produce a results pop-up. Nothing computed from them is
             // checked here.
             manager->pushGameOver(GameMode::classic, TempoMode::finite, TempoTrackType::vesk1, 100, 0, 0, 0, 0, 0,
                                   0.0f, 0.0f, nullptr, 1, {}, false);
         },
         is<GameOverPopUp2>(), 12, false, ""},
        {"rank progress",
         [&] {
             // Carries the same tag 12 as the results above, so the type check is what tells the
             // two apart.
             manager->pushRankUpProgress(GameMode::classic, Rank::BronzeI, 1, 1, 1, nullptr, nullptr, 0.5f, nullptr,
                                         false);
         },
         is<RankUpProgressPopUp>(), 12, false, ""},
        {"save slots", [&] { manager->pushSaveSlotSelect(); }, is<SaveSlotSelectPopUp>(), 14, false, ""},
        {"languages", [&] { manager->pushLanguageSelect(); }, is<LanguageSelectPopUp>(), 14, false, ""},
        {"cloud copies", [&] { manager->pushClassicSaveSelect(0, nullptr); }, is<ClassicSaveSelectPopUp>(), 14, false,
         ""},
        {"ranked up", [&] { manager->pushRankedUpPopUp(0, nullptr, nullptr); }, is<RankUpPopUp>(), 15, false, ""},
    };
    // Each turn starts from an empty stack, because the previous one ended with settleAndClear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        PopUp* top = manager->getTopPopUp();
        // Stops the test on a missing pop-up, which also guarantees that the index size() - 1
        // below does not wrap around on an empty stack.
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(c.type(top));
        // Tags are looked up by position counted from the bottom, so the last index belongs to the
        // top.
        EXPECT_EQ(manager->getPopUpTag(manager->getPopUps().size() - 1), c.tag);
        EXPECT_EQ(top->isModalPopUp(), c.modal);
        if (*c.nodeName != '\0') {
            EXPECT_EQ(top->getName(), c.nodeName);
        }
        // Type, tag and modal flag hold right after the push, but the back button needs the slide
        // to settle before it can be judged.
        seconds(1.0f);
        // The back button and key dismiss what is not modal; a modal pop-up stays put.
        EXPECT_EQ(manager->isBackButtonShown(), !c.modal);
        padKey(static_cast<int>(engine::Controller::Key::BUTTON_B));
        EXPECT_EQ(top->isClosing(), !c.modal);
        // A modal pop-up has ignored the key and is still open, and any other is halfway out.
        // Popping everything brings both cases to the same empty stack.
        settleAndClear();
    }
    EXPECT_EQ(manager->getPopUpTag(0), -1) << "no entry, no tag";
}

TEST_F(PushOperationsTest, MenusWithoutAHomeOrRetryRowCloseTheGap)
{
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    // With false as the second argument the menu has no home row, and the remaining two rows are
    // expected without a gap in the list.
    manager->pushTutorialMenu([this] { log.push_back("retry"); }, false);
    auto* tutorial = dynamic_cast<MenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(labelsTopFirst(tutorial), (Lines{text("menu_options"), text("menu_retry")}));
    EXPECT_TRUE(tutorial->isAccessPointHidden());
    // The wait gives a request that comes only after the slide time to show up, so the check below
    // is not passed merely by being early.
    seconds(1.0f);
    EXPECT_FALSE(leaderboard->isAccessPointRequested());
    settleAndClear();

    // An empty retry text leaves out the retry row, while home, options and skins stay.
    manager->pushClassicMenu("", nullptr, nullptr);
    auto* classic = dynamic_cast<MenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(labelsTopFirst(classic), (Lines{text("menu_home"), text("menu_options"), text("menu_skins")}));
    settleAndClear();

    // The retry row appears although its action is null. For this menu the text decides whether
    // the row exists.
    manager->pushTempoMenu("again", nullptr);
    auto* tempo = dynamic_cast<MenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(labelsTopFirst(tempo), (Lines{text("menu_home"), text("menu_options"), text("menu_tracks"), "again"}));
    seconds(1.0f);
    // Index 0 is the bottom row, here the retry text, so index 1 is the tracks row directly above
    // it.
    tapButton(tempo->getButtons()[1]);
    seconds(1.0f);
    EXPECT_NE(dynamic_cast<TrackSelectPopUp*>(manager->getTopPopUp()), nullptr) << "the tracks row";
}

// The pad reaches the access point's corner only from a menu that shows the access point: a
// lesson's menu shows none, so its focus stays on the rows the player sees.
TEST_F(PushOperationsTest, ThePadFocusReachesTheAccessPointOnlyWhereItIsShown)
{
    auto nothing = [] {};
    // reachesCorner says whether the menu shows the access point and therefore lets the focus
    // travel to its corner.
    const struct {
        const char* name;
        std::function<void()> push;
        bool reachesCorner;
    } cases[] = {{"tutorial menu", [&] { manager->pushTutorialMenu(nothing, true); }, false},
                 {"level menu", [&] { manager->pushLevelMenu(nothing); }, true}};
    for (const auto& c : cases) {
        c.push();
        seconds(1.0f);
        PopUp* menu = manager->getTopPopUp();
        ASSERT_NE(menu, nullptr) << c.name;
        // Four steps up and two to the right head past the top row towards the corner. Where the
        // corner is not reachable, the extra steps must leave the focus on the rows.
        for (int key : {engine::Controller::DPAD_UP, engine::Controller::DPAD_UP, engine::Controller::DPAD_UP,
                        engine::Controller::DPAD_UP, engine::Controller::DPAD_RIGHT, engine::Controller::DPAD_RIGHT})
            padKey(key);
        // The focus position is local to the pop-up and has to be converted before it can be
        // compared with the screen's bounds.
        const engine::Vec2 focus = menu->localToWorld(menu->getTouchManager()->getFocusPosition());
        const bool onScreen = focus.x >= 0 && focus.x <= kWidth && focus.y >= 0 && focus.y <= kHeight;
        // The corner's focus point lies outside the screen, so a focus that is still on screen
        // means the corner was not reached.
        EXPECT_EQ(onScreen, !c.reachesCorner) << c.name << " focus at " << focus.x << "," << focus.y;
        settleAndClear();
    }
}

TEST_F(PushOperationsTest, TheMainMenusSkinsRowOpensTheMenuCarouselAndOnlyTheTutorialAndSkinActionsCount)
{
    // Every action writes its own word to the log, so the lines found afterwards tell which of
    // them ran.
    manager->pushMainMenu([this] { log.push_back("first"); }, [this] { log.push_back("tutorial"); },
                          [this] { log.push_back("third"); },
                          [this](SkinType skin) { log.push_back("skin " + std::to_string(static_cast<int>(skin))); });
    auto* menu = dynamic_cast<MainMenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(menu, nullptr);
    seconds(1.0f);
    // The row is found by its label instead of its index, so the test does not depend on where the
    // menu places it.
    for (RoundedButton* row : menu->getButtons())
        if (row->getLabel()->getString() == text("menu_skins"))
            tapButton(row);
    seconds(1.0f);
    auto* skins = dynamic_cast<SkinSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(skins, nullptr);
    // The carousel opened from here runs in the menu's own mode, unlike the classic mode used for
    // the skin select in the table above.
    EXPECT_EQ(skins->getGameMode(), GameMode::menu);
    // Picks the card directly, without a tap. The skin action must then receive the skin the
    // carousel currently shows.
    skins->onCardSelected();
    EXPECT_EQ(takeLines("skin "), Lines{"skin " + std::to_string(static_cast<int>(skins->getCurrentSkin()))});
    // Neither opening the carousel nor choosing a skin may run the first or third action.
    EXPECT_TRUE(takeLines("first").empty());
    EXPECT_TRUE(takeLines("third").empty());
}

TEST_F(PushOperationsTest, OptionsWithoutASoundEffectsActionIgnoreTheSoundRow)
{
    manager->pushOptions(nullptr);
    auto* options = dynamic_cast<OptionsSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(options, nullptr);
    seconds(1.0f);
    GameplayOptionsPopUp* gameplay = nullptr;
    // The pages are plain nodes, so the gameplay page is recognised by its type, and the first
    // match is kept.
    for (engine::Node* page : options->getPages())
        if (gameplay == nullptr)
            gameplay = dynamic_cast<GameplayOptionsPopUp*>(page);
    ASSERT_NE(gameplay, nullptr);
    for (RoundedButton* row : gameplay->getButtons()) {
        if (row->getLabel()->getString() != text("menu_sfx"))
            continue;
        // Press and release go straight to the row, so its page need not be the one in view. The
        // release is given the row's own centre in world space, because a release outside the
        // button would not run its action.
        row->press(false);
        row->release(false, row->getParent()->localToWorld(row->getPosition()));
    }
    EXPECT_EQ(manager->getTopPopUp(), options) << "pressed without an action, nothing happens";
}

TEST_F(PushOperationsTest, APickedTrackOpensItsModeChooserAboveTheTrackCarousel)
{
    manager->pushTrackSelect();
    auto* tracks = dynamic_cast<TrackSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(tracks, nullptr);
    // The current page and its buttons are read after the carousel has had three seconds to run.
    run(3.0f);
    auto* card = dynamic_cast<TrackPopUp*>(tracks->getCurrentPage());
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->getButtons().empty());
    RoundedButton* play = card->getButtons()[0];
    play->press(false);
    play->release(false, play->getParent()->localToWorld(play->getPosition()));
    auto* modes = dynamic_cast<TempoModeSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(modes, nullptr);
    // The chooser has to be opened for the track on the picked card, not for some default.
    EXPECT_EQ(modes->getTrack(), card->getTrack());
    EXPECT_EQ(manager->getPopUps().front(), tracks) << "the track carousel stays underneath";
    // Index 1 is the chooser. It carries tag 3 like the carousel underneath, so this tag does not
    // limit the stack to a single pop-up.
    EXPECT_EQ(manager->getPopUpTag(1), 3);
}

TEST_F(PushOperationsTest, SampleStatLinesPutTheBoldValueAtEveryMarkerAndLeaveOtherTextsAlone)
{
    // A source text with markers and the line it must turn into.
    struct Case {
        const char* text;
        const char* line;
    };
    // One marker, two markers and none. Both markers of the second text are replaced, so the
    // replacement does not stop at the first, and the text without a marker comes back unchanged.
    for (const Case& c : {Case{"score: [x]", "score: <b>22500</b>"}, Case{"[x] of [x]", "<b>22500</b> of <b>22500</b>"},
                          Case{"score", "score"}}) {
        // Replaces the text table for each case. The first sample line is built from this key,
        // which is why front() is the one compared.
        useTable({{"stat_scoreX", c.text}});
        EXPECT_EQ(PopUpManager::sampleStatLines().front(), c.line) << c.text;
    }
}

}  // namespace
}  // namespace tilvan::test
