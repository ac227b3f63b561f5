// The developer panels on a pop-up manager: what each row changes in the save data, the
// settings and the stack, pressed with a finger as a developer would.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/SettingsStore.h"
#include "game/app/SQLiteGameCenter.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/data/RankRewards.h"
#include "game/popups/TrackCompletedPopUp.h"
#include "game/modes/tempo/TrackUnlockedPopUp.h"
#include "game/popups/ABPopUp.h"
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/RankUpPopUp.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/popups/TryZenPopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/popups/ClassicDebugPopUp.h"
#include "game/popups/ClassicSaveSelectPopUp.h"
#include "game/popups/DebugPopUp.h"
#include "game/popups/DevDebugPopUp.h"
#include "game/popups/OptionsPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/TempoDebugPopUp.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/RoundedToggleButton.h"
#include "tests/game/app/GameCenterFixture.h"
#include "tests/support/MainThreadQueue.h"
#include "tests/support/PopUpFixture.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {
namespace {

using Labels = std::vector<std::string>;

// Gives each test its own folder for save data and settings, starts in developer mode, and works
// the panels through touches. The helpers keep one order: push a panel, let a second of slide
// pass, find a row by its label, touch its middle, let another second pass. useDeveloperMode
// rebuilds the singletons, so a GameDataManager pointer taken before such a call has to be fetched
// again.
class DeveloperPanelsTest : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        // The local Game Center opens its database where the fixture keeps it, before the
        // save data moves to a folder of this test's own.
        gameCenterDatabase = SQLiteGameCenter::defaultDatabasePath();
        LeaderboardManager::instance();
        engine::FileUtils::getInstance()->setWritablePath(data.str() + "/");
        SettingsStore::getInstance().setFilePath(data / "settings.json");
        // Last, because it reloads the save data and must find the new folder in place.
        useDeveloperMode(true);
    }

    void TearDown() override
    {
        if (!::testing::Test::IsSkipped()) {
            // Pop-ups are closed and their slides run out while the save data they were opened on
            // still exists; the next call replaces it.
            manager->popAllPopUps();
            run(1.0f);
            useDeveloperMode(false);
            SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
        }
        PopUpFixture::TearDown();
    }

    // Fresh save data with the slot file loaded, so saving writes it.
    static void useDeveloperMode(bool on)
    {
        LaunchOptions options = LaunchOptions::current();
        options.developer = on;
        // The options are set before the old instances go, so the new ones are created under the
        // new mode. Destroying them also drops what was changed since the last save, while the
        // slot file stays on disk and is read again.
        LaunchOptions::setCurrent(options);
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        GameDataManager* save = GameDataManager::getInstance();
        save->loadLocalSave();
        save->loadSlotSave();
    }

    static nlohmann::json slotFile()
    {
        // Reads the file and not the live document, which lets a test tell what was saved from
        // what is still only in memory.
        return GameDataManager::loadJsonFromWritablePath(GameDataManager::getInstance()->getCurrentSlotFileName());
    }

    template <class Panel>
    Panel* top()
    {
        // Null when the top pop-up is of another kind, so one call both finds a panel and checks
        // that it is on top.
        return dynamic_cast<Panel*>(manager->getTopPopUp());
    }

    template <class Panel>
    Panel* pushPanel()
    {
        auto* panel = new Panel();
        // The skin is fixed, and a sub-panel is later expected to take it over. The push takes the
        // new panel's reference, so nothing is released here, and the second that follows lets the
        // slide end before a row's position is used.
        EXPECT_TRUE(panel->init(SkinType::tilvan2));
        manager->pushIfBuilt(panel, true, 2);
        run(1.0f);
        return panel;
    }

    static RoundedButton* row(const BasicPopUp* panel, const std::string& label)
    {
        // The first row with exactly this label is taken, so a row whose label changes on a press
        // has to be reached another way, as the rank button is. A missing row is recorded as a
        // failure and returned as null, on which press stops.
        for (RoundedButton* button : panel->getButtons())
            if (button->getLabel()->getString() == label)
                return button;
        ADD_FAILURE() << "no row " << label;
        return nullptr;
    }
    static RoundedToggleButton* toggle(const BasicPopUp* panel, const std::string& label)
    {
        return dynamic_cast<RoundedToggleButton*>(row(panel, label));
    }
    static Labels labels(const BasicPopUp* panel)
    {
        Labels out;
        for (RoundedButton* button : panel->getButtons())
            out.push_back(button->getLabel()->getString());
        return out;
    }

    // A finger down and up on the middle of a row, then the slide that may follow.
    void press(const engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        // The position lies in the parent's coordinates, so the parent converts it. It is worked
        // out before the touch because the press may close the panel; after that the node is not
        // used again.
        const engine::Vec2 at = node->getParent()->localToWorld(node->getPosition());
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
        run(1.0f);
    }
    void press(const BasicPopUp* panel, const std::string& label) { press(row(panel, label)); }

    // Turns the chooser's cards to the first one that can be chosen and chooses it.
    void chooseTheDeviceCopy(ClassicSaveSelectPopUp* chooser)
    {
        // One turn per page is enough to see each card once. A card whose copy cannot be chosen
        // has no button and is passed over; the first card with one is pressed, which is the
        // device's as long as no valid cloud copy is pending.
        for (int turn = 0; turn < ClassicSaveSelectPopUp::pageCount; ++turn) {
            auto* card = dynamic_cast<BasicPopUp*>(chooser->getCurrentPage());
            if (card != nullptr && !card->getButtons().empty()) {
                press(card->getButtons().front());
                return;
            }
            chooser->showNextPage();
            run(1.0f);
        }
        ADD_FAILURE() << "no copy to choose";
    }

    TempDir data;
    // Path of the achievements database, taken before the writable folder moves; the tests read
    // the stored achievements from here.
    std::string gameCenterDatabase;
};

TEST_F(DeveloperPanelsTest, TheOptionsPageRowsOpenTheTwoPanels)
{
    manager->openOptions();
    run(1.0f);
    auto* options = top<OptionsSelectPopUp>();
    ASSERT_NE(options, nullptr);
    auto* page = dynamic_cast<OptionsPopUp*>(options->getCurrentPage());
    ASSERT_NE(page, nullptr);

    press(page, "debug");
    ASSERT_NE(top<DebugPopUp>(), nullptr);
    manager->popPopUp();
    run(1.0f);
    press(page, "devDebug");
    ASSERT_NE(top<DevDebugPopUp>(), nullptr);
    EXPECT_EQ(manager->getPopUps().size(), 2u);
}

TEST_F(DeveloperPanelsTest, TheDeveloperPanelOffersSamplePopUpsOnlyInDeveloperMode)
{
    const Labels always{"reset tutorials", "reset achievements", "test achievement", "debug undo", "hi-rez"};
    for (const bool developer : {false, true}) {
        useDeveloperMode(developer);
        // Only built and inspected, not pushed, so its reference is given up by hand.
        auto* panel = new DevDebugPopUp();
        ASSERT_TRUE(panel->init(SkinType::tilvan3));
        panel->autorelease();
        Labels expected = always;
        if (developer)
            expected.push_back("test pop ups");
        EXPECT_EQ(labels(panel), expected) << developer;
        EXPECT_EQ(panel->getTitleLabel()->getString(), "dev debug");
        // One accent per row, by index. The sixth belongs to the row that exists only in developer
        // mode, so the loop runs over the buttons and not over this list.
        const std::vector<int> accents{0, 1, 2, 2, 3, 0};
        for (std::size_t i = 0; i < panel->getButtons().size(); ++i)
            EXPECT_EQ(panel->getButtons()[i]->getAccentLightColor(),
                      RoundedButton::lighten(panel->getTileColor(accents[i])))
                << i;
    }
}

TEST_F(DeveloperPanelsTest, ResettingTutorialsZeroesTheHintsClosesEverythingAndWaitsForTheNextSave)
{
    GameDataManager* save = GameDataManager::getInstance();
    // A reference into the live document, so the checks after the press see the panel's changes
    // without asking again.
    nlohmann::json& stats = *save->getPlayerStats();
    stats["seenTempoInfo"] = 1;
    stats["seenUndoTutorial"] = 4;
    stats["seenPowerTutorial"] = 1;
    // A statistic outside the tutorial list, to show that the reset leaves it alone.
    stats["gamesPlayed"] = 9;
    // Saved first so that the file holds the non-zero values; otherwise it could not show that the
    // press wrote nothing.
    save->save();
    const nlohmann::json before = slotFile();

    push("below");
    DevDebugPopUp* panel = pushPanel<DevDebugPopUp>();
    press(panel, "reset tutorials");
    for (const char* stat : DevDebugPopUp::kTutorialStats) {
        ASSERT_TRUE(stats.contains(stat)) << stat;
        EXPECT_EQ(stats[stat], 0) << stat;
    }
    EXPECT_EQ(stats["gamesPlayed"], 9);
    EXPECT_FALSE(manager->hasPopUps());
    EXPECT_EQ(slotFile().at("playerStats"), before.at("playerStats")) << "nothing is written yet";
    save->save();
    const nlohmann::json written = slotFile().at("playerStats");
    // The default of -1 keeps a missing entry from passing as a zero.
    EXPECT_EQ(written.value("seenUndoTutorial", -1), 0);
    EXPECT_EQ(written.value("seenGoldRankTutorial", -1), 0);
}

TEST_F(DeveloperPanelsTest, AchievementRowsReportTheTestPairAndResetThem)
{
    MainThreadQueue queue;
    DevDebugPopUp* panel = pushPanel<DevDebugPopUp>();
    const std::string prefix = LeaderboardManager::kIdentifierPrefix;
    // The database lies outside this test's folder, so it is emptied first. The answers arrive as
    // posted work, so each check comes after runPosted has run the expected number: one for a
    // reset, and one for each of the two achievements.
    press(panel, "reset achievements");
    ASSERT_EQ(queue.runPosted(1), 1);
    EXPECT_TRUE(readStoredAchievements(gameCenterDatabase).empty());

    press(panel, "test achievement");
    ASSERT_EQ(queue.runPosted(2), 2);
    EXPECT_EQ(readStoredAchievements(gameCenterDatabase), (std::vector<std::pair<std::string, double>>{{prefix + "arcadeFTUX", 100.0},
                                                                                 {prefix + "completeTutorial", 100.0}}));
    press(panel, "reset achievements");
    ASSERT_EQ(queue.runPosted(1), 1);
    EXPECT_TRUE(readStoredAchievements(gameCenterDatabase).empty());
    EXPECT_EQ(top<DevDebugPopUp>(), panel) << "the panel stays open";
}

TEST_F(DeveloperPanelsTest, DebugUndoCountsOnlyWhileDeveloperModeAndTheFlagAreOn)
{
    DevDebugPopUp* panel = pushPanel<DevDebugPopUp>();
    RoundedToggleButton* undo = toggle(panel, "debug undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isOn());
    press(undo);
    EXPECT_TRUE(undo->isOn());
    EXPECT_TRUE(GameDataManager::getInstance()->isDebugUndoEnabled());
    press(undo);
    EXPECT_FALSE(GameDataManager::getInstance()->isDebugUndoEnabled());

    // Outside developer mode the flag alone turns nothing on.
    useDeveloperMode(false);
    // Set directly, past the panel, with the manager fetched again after the rebuild; the getter
    // asks for the mode as well as the flag.
    GameDataManager::getInstance()->debugUndo = true;
    EXPECT_FALSE(GameDataManager::getInstance()->isDebugUndoEnabled());
}

TEST_F(DeveloperPanelsTest, HiRezTwiceStoresTheFirstValueAgainAfterTwoRestartNotices)
{
    for (const bool first : {false, true}) {
        IOSUtilities::setHighResolutionEnabled(first);
        DevDebugPopUp* panel = pushPanel<DevDebugPopUp>();
        EXPECT_EQ(toggle(panel, "hi-rez")->isOn(), first);
        // From false the two presses store true and then false, from true the reverse. Starting
        // from both values shows that a press flips what is stored and doesn't set a fixed value.
        for (int pressNumber = 1; pressNumber <= 2; ++pressNumber) {
            press(panel, "hi-rez");
            EXPECT_EQ(IOSUtilities::isHighResolutionEnabled(), pressNumber == 1 ? !first : first);
            EXPECT_EQ(SettingsStore::getInstance().getBool("HighResolutionEnabled"),
                      IOSUtilities::isHighResolutionEnabled());
            auto* notice = top<InfoPopUp>();
            ASSERT_NE(notice, nullptr) << pressNumber;
            EXPECT_EQ(notice->getTitleLabel()->getString(), "restart required");
            EXPECT_EQ(notice->getTextLabel()->getString(), "a restart is required for the resolution to update.");
            ASSERT_EQ(labels(notice), Labels{"um, okay"});
            press(notice, "um, okay");
            EXPECT_EQ(top<DevDebugPopUp>(), panel) << "the notice closes itself only";
        }
        manager->popAllPopUps();
        run(1.0f);
    }
}

TEST_F(DeveloperPanelsTest, SamplePopUpsEndWithTheNewCloudSaveNoticeOverBothCloudPrompts)
{
    const LocManager* loc = LocManager::getInstance();
    DevDebugPopUp* panel = pushPanel<DevDebugPopUp>();
    // Counts what lay under the samples, the panel included; below is thus the index of the first
    // sample, and below - 1 the panel's.
    const std::size_t below = manager->getPopUps().size();
    press(panel, "test pop ups");
    const std::vector<PopUp*>& stack = manager->getPopUps();
    ASSERT_GE(stack.size(), below + 3);
    auto* notice = top<InfoPopUp>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getTitleLabel()->getString(), loc->getText("menu_newCloudSave"));
    EXPECT_EQ(notice->getTextLabel()->getString(), loc->getText("prompt_pickWhichSave"));
    EXPECT_TRUE(notice->isModalPopUp());
    auto* slow = dynamic_cast<ABPopUp*>(stack[stack.size() - 2]);
    auto* normal = dynamic_cast<ABPopUp*>(stack[stack.size() - 3]);
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(slow->getMessageLabel()->getString(), loc->getText("info_iCloudSlow"));
    EXPECT_EQ(normal->getMessageLabel()->getString(), loc->getText("info_iCloud"));
    EXPECT_EQ(stack[below - 1], panel) << "the run lies over the panel";
    // From the top down: the casual offer, zen suggestion, tempo mode, two completed tracks
    // (zen over finite), two tracks, the
    // features of ranks Gold I down to Bronze II, the progress card, the rank-up chain (its
    // announcement on top), the skin, and the results at the bottom of the run.
    std::size_t at = stack.size() - 4;
    // The top three entries are already accounted for, so the walk begins at the fourth from the
    // top; with 30 pop-ups that is index 26. From here each step lowers the index before reading,
    // so the order of these checks is the order of the stack.
    EXPECT_NE(dynamic_cast<CasualModeUnlockedPopUp*>(stack[at]), nullptr);
    EXPECT_TRUE(stack[at]->isModalPopUp());
    EXPECT_EQ(manager->getPopUpTag(at), 0);
    EXPECT_NE(dynamic_cast<TryZenPopUp*>(stack[--at]), nullptr);
    EXPECT_NE(dynamic_cast<TempoModeUnlockedPopUp*>(stack[--at]), nullptr);
    EXPECT_EQ(manager->getPopUpTag(at), 2);
    EXPECT_TRUE(stack[at]->isModalPopUp());
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(dynamic_cast<TrackCompletedPopUp*>(stack[--at]), nullptr) << i;
        EXPECT_EQ(manager->getPopUpTag(at), 9);
        EXPECT_TRUE(stack[at]->isModalPopUp());
    }
    EXPECT_NE(dynamic_cast<TrackUnlockedPopUp*>(stack[--at]), nullptr);
    EXPECT_NE(dynamic_cast<TrackUnlockedPopUp*>(stack[--at]), nullptr);
    std::size_t features = 0;
    // Counted through getRankWhatsNew and not written as a number, so a feature added to a rank
    // doesn't upset the walk. The check for more than zero keeps the loop after it from being
    // empty.
    for (Rank rank : {Rank::GoldI, Rank::SilverIII, Rank::SilverII, Rank::SilverI, Rank::BronzeIII, Rank::BronzeII})
        features += getRankWhatsNew(rank).size();
    ASSERT_GT(features, 0u);
    for (std::size_t i = 0; i < features; ++i)
        EXPECT_NE(dynamic_cast<WhatsNewPopUp*>(stack[--at]), nullptr) << i;
    EXPECT_NE(dynamic_cast<RankUpProgressPopUp*>(stack[--at]), nullptr);
    EXPECT_NE(dynamic_cast<RankUpPopUp*>(stack[--at]), nullptr);
    EXPECT_NE(dynamic_cast<GameOverPopUp2*>(stack[below]), nullptr) << "the results lie at the bottom of the run";
    EXPECT_EQ(manager->getPopUpTag(below), 12);
    EXPECT_NE(dynamic_cast<SkinUnlockedPopUp*>(stack[below + 1]), nullptr);

    // Its button opens the two copies; a choice closes them and the notice.
    const std::size_t withNotice = stack.size();
    // stack refers to the manager's own list, so the size had to be noted before this press puts
    // the chooser on top.
    press(notice, loc->getText("button_pickSave"));
    auto* chooser = top<ClassicSaveSelectPopUp>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(manager->getPopUps().size(), withNotice + 1);
}

// Every page of the samples closes as its kind closes in play: a page without a button of its
// own (a rank's features shown as information) with the back key or a swipe, a question by
// one of its buttons, the save chooser by picking the copy on the device. Walked from the top
// down, nothing of them is left over the panel.
TEST_F(DeveloperPanelsTest, EverySamplePageClosesAsInPlay)
{
    // Gives the device's copy a run; without one its card in the save chooser would have no button
    // and the walk could not go on.
    GameDataManager::getInstance()->slotSave[SaveKeys::classicRun] = {{"score", 10}};
    DevDebugPopUp* panel = pushPanel<DevDebugPopUp>();
    const std::size_t below = manager->getPopUps().size();
    press(panel, "test pop ups");
    std::map<const PopUp*, int> presses;  // a question's buttons are tried in turn
    std::string stuck;
    int backs = 0;
    // Ends when the samples are gone or a page offers no way on; 200 steps bound it if a page
    // refuses to close.
    for (int step = 0; step < 200 && manager->getPopUps().size() > below && stuck.empty(); ++step) {
        PopUp* top = manager->getTopPopUp();
        auto* question = dynamic_cast<BasicPopUp*>(top);
        // The chooser comes first because its buttons sit on its cards, which the branches below
        // do not look at.
        if (auto* chooser = dynamic_cast<ClassicSaveSelectPopUp*>(top)) {
            chooseTheDeviceCopy(chooser);
        } else if (!top->isModalPopUp()) {
            // Even tries use the back key and odd ones the swipe, so both ways of closing are
            // exercised.
            if (backs++ % 2 == 0)
                padKey(engine::Controller::BUTTON_B);
            else
                drag(0.0f, 0.4f, 0.2f);
        } else if (question != nullptr && !question->getButtons().empty()) {
            const std::vector<RoundedButton*>& buttons = question->getButtons();
            // A button that doesn't close its page is followed by the next one: with two buttons
            // the tries go 0, 1, 0.
            press(buttons[static_cast<std::size_t>(presses[top]++) % buttons.size()]);
        } else {
            stuck = typeid(*top).name();
        }
        run(1.0f);
    }
    EXPECT_EQ(stuck, "") << "a page with no way on";
    EXPECT_EQ(manager->getPopUps().size(), below);
    EXPECT_EQ(manager->getTopPopUp(), panel);
}

TEST_F(DeveloperPanelsTest, SampleStatLinesPutEachValueInBoldAtItsMarker)
{
    const std::vector<std::string> lines = PopUpManager::sampleStatLines();
    ASSERT_EQ(lines.size(), 11u);
    const LocManager* loc = LocManager::getInstance();
    const struct {
        std::size_t index;
        const char* key;
        std::string value;
    } cases[] = {{0, "stat_scoreX", "22500"}, {1, "stat_rankX", getRankTitle(Rank::SilverI)}, {10, "stat_uncoveredX", "15"}};
    for (const auto& c : cases) {
        std::string expected = loc->getText(c.key);
        // Without the marker, find gives npos and the replace below would throw. A text such as
        // "Score [x]" becomes "Score <b>22500</b>".
        ASSERT_NE(expected.find("[x]"), std::string::npos) << c.key;
        expected.replace(expected.find("[x]"), 3, "<b>" + c.value + "</b>");
        EXPECT_EQ(lines[c.index], expected) << c.key;
    }
}

TEST_F(DeveloperPanelsTest, TheRankRowStepsTheSavedRankAroundItsRing)
{
    // The step is one up for 7 and 9, to 8 and 10. Both 10 and 6 go back to 0, and a slot without
    // a rank is treated like rank 0 and moves to 1.
    const struct {
        int saved;  // -1: no "rank" in the slot
        std::string shown;
        int stored;
    } cases[] = {{6, "BronzeI", 0}, {9, "Diamond", 10}, {10, "BronzeI", 0}, {-1, "BronzeII", 1}, {0, "BronzeII", 1},
                 {7, "GoldII", 8}};
    for (const auto& c : cases) {
        // Rebuilt for each case. The new rank is not written to the file, so the case without a
        // rank starts without one although others ran before it.
        useDeveloperMode(true);
        GameDataManager* save = GameDataManager::getInstance();
        if (c.saved >= 0)
            save->slotSave["rank"] = c.saved;
        (*save->getClassicRun())["score"] = 1234;
        (*save->getClassicRun())["levelsCleared"] = 3;
        DebugPopUp* panel = pushPanel<DebugPopUp>();
        // Reached through its getter, since its label is the rank and changes with the press.
        press(panel->getRankButton());
        EXPECT_EQ(panel->getRankButton()->getLabel()->getString(), c.shown) << c.saved;
        EXPECT_EQ(save->slotSave["rank"], c.stored) << c.saved;
        // The clearing half is saved at once; the new rank waits for the next save.
        const nlohmann::json written = slotFile();
        EXPECT_FALSE(written.contains("rank")) << c.saved;
        // The empty default lets a missing run reach the checks as missing keys instead of an
        // exception.
        const nlohmann::json classicRun = written.value("classicRun", nlohmann::json::object());
        EXPECT_FALSE(classicRun.contains("score")) << c.saved;
        EXPECT_EQ(classicRun.value("levelsCleared", 0), 3) << c.saved;
        manager->popAllPopUps();
        run(1.0f);
    }
}

TEST_F(DeveloperPanelsTest, UnlockingEverythingOpensTheFirstRewardsWritesAndCloses)
{
    GameDataManager* save = GameDataManager::getInstance();
    // Skins past the range the row opens, 0 to 8, are locked beforehand so that an unlock would
    // show; a track outside the two that are opened is locked for the same reason.
    const std::vector<int> untouchedSkins{9, 11, 12};
    for (int skin : untouchedSkins)
        save->setSkinUnlocked(static_cast<SkinType>(skin), false);
    (*save->getTrackRecord(getTrackInfo(TempoTrackType::tandril2).key))["trackUnlocked"] = false;
    const nlohmann::json tracksBefore = *save->getTracks();

    DebugPopUp* debug = pushPanel<DebugPopUp>();
    press(debug, "unlock everything");
    EXPECT_FALSE(manager->hasPopUps());

    const nlohmann::json written = slotFile();
    const nlohmann::json writtenTracks = written.value("tempo", nlohmann::json::object()).value("tracks", nlohmann::json::object());
    for (int skin = 0; skin <= 8; ++skin)
        EXPECT_TRUE(save->isSkinUnlocked(static_cast<SkinType>(skin))) << skin;
    for (int skin : untouchedSkins)
        EXPECT_FALSE(save->isSkinUnlocked(static_cast<SkinType>(skin))) << skin;
    for (TempoTrackType track : {TempoTrackType::vesk1, TempoTrackType::vesk2}) {
        const nlohmann::json record = writtenTracks.value(getTrackInfo(track).key, nlohmann::json::object());
        EXPECT_EQ(record.value("infiniteUnlocked", false), true);
        EXPECT_EQ(record.value("trackUnlocked", false), true);
    }
    // Both sides use null for a record that is absent, so a track missing before and after counts
    // as unchanged.
    for (int track = 2; track <= 5; ++track) {
        const std::string key = getTrackInfo(static_cast<TempoTrackType>(track)).key;
        EXPECT_EQ(writtenTracks.value(key, nlohmann::json()), tracksBefore.value(key, nlohmann::json())) << key;
    }
    EXPECT_EQ(written.value("tutorialComplete", false), true);
    EXPECT_EQ(written.value("skins", nlohmann::json()), *save->getSkins()) << "written to disk";
}

TEST_F(DeveloperPanelsTest, SubPanelsStackOverTheDebugPanelAndCloseTheWholeStack)
{
    DebugPopUp* debug = pushPanel<DebugPopUp>();
    EXPECT_EQ(labels(debug), (Labels{"classic debug", "tempo debug", "ui", "unlock everything", "BronzeI"}));
    EXPECT_EQ(debug->getTitleLabel()->getString(), "debug");
    RoundedToggleButton* ui = toggle(debug, "ui");
    // The switch stands for the debug ui being shown, the flag for its being hidden, so turning
    // the switch off sets the flag.
    EXPECT_TRUE(ui->isOn());
    press(ui);
    EXPECT_TRUE(GameDataManager::getInstance()->isDebugUiHidden());

    for (const std::string name : {"classic debug", "tempo debug"}) {
        press(debug, name);
        auto* sub = dynamic_cast<BasicPopUp*>(manager->getTopPopUp());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->getTitleLabel()->getString(), name);
        EXPECT_EQ(sub->getSkinType(), SkinType::tilvan2);
        EXPECT_EQ(manager->getPopUps().size(), 2u);
        // close empties the whole stack and not just the sub-panel, hence the debug panel is
        // pushed anew for the next name.
        press(sub, "close");
        EXPECT_FALSE(manager->hasPopUps()) << name;
        debug = pushPanel<DebugPopUp>();
    }
}

TEST_F(DeveloperPanelsTest, ClassicEventsReachOnlyAListeningScene)
{
    GameDataManager* save = GameDataManager::getInstance();
    auto* classic = pushPanel<ClassicDebugPopUp>();
    EXPECT_EQ(labels(classic), (Labels{"close", "get super powers", "get powers", "fill matches", "gold level++ 1",
                                       "gold level-- 1", "start run on last level", "start run with powers"}));

    // Over the menu nobody listens: the rows change nothing.
    const nlohmann::json document = save->slotSave;
    for (const char* name : {"get super powers", "get powers", "fill matches"})
        press(classic, name);
    // document is a copy of the whole slot save, so a change anywhere in it would show.
    EXPECT_EQ(save->slotSave, document);
    EXPECT_EQ(top<ClassicDebugPopUp>(), classic);

    // A classic run listens as below: it grants, then closes every pop-up.
    std::vector<std::string> heard;
    auto* listener = engine::EventListenerCustom::create(ClassicDebugPopUp::kGetSuperPowersEvent,
                                                         [&](engine::EventCustom* event) {
                                                             heard.push_back(event->getEventName());
                                                             EXPECT_EQ(event->getUserData(), nullptr);
                                                             manager->popAllPopUps();
                                                         });
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    push("below");
    classic = pushPanel<ClassicDebugPopUp>();
    press(classic, "get super powers");
    // The listener has a fixed priority and no node to go away with, and its lambda refers to
    // locals, so it is removed by hand before they end.
    dispatcher->removeEventListener(listener);
    EXPECT_EQ(heard, Labels{"debugGetSuperPowers"});
    EXPECT_FALSE(manager->hasPopUps());
}

TEST_F(DeveloperPanelsTest, GoldLevelRowsStopAtZeroAndKeepTheirLabels)
{
    GameDataManager* save = GameDataManager::getInstance();
    auto* classic = pushPanel<ClassicDebugPopUp>();
    // Three presses down from 0 stay at 0, so the two presses up that follow reach 2 and not -1.
    for (int presses = 0; presses < 3; ++presses)
        press(classic, "gold level-- 1");
    EXPECT_EQ(save->debugGoldLevel, 0);
    press(classic, "gold level++ 1");
    // Found by the same label a second time, which works because the open panel doesn't rewrite
    // its labels. A panel opened at level 0 shows 1, one opened at level 2 shows 2.
    press(classic, "gold level++ 1");
    EXPECT_EQ(save->debugGoldLevel, 2);
    EXPECT_EQ(labels(classic)[4], "gold level++ 1") << "labels show the level the panel opened with";

    for (const std::string name : {"start run on last level", "start run with powers"}) {
        RoundedToggleButton* the = toggle(classic, name);
        EXPECT_FALSE(the->isOn());
        press(the);
    }
    EXPECT_TRUE(save->isDebugStartOnLastLevel());
    EXPECT_TRUE(save->isDebugStartWithPowers());
    manager->popAllPopUps();
    run(1.0f);
    classic = pushPanel<ClassicDebugPopUp>();
    EXPECT_EQ(labels(classic)[5], "gold level-- 2");
    EXPECT_TRUE(toggle(classic, "start run with powers")->isOn());
}

TEST_F(DeveloperPanelsTest, TempoSwitchesStartFromTheFlagsAndFlipThem)
{
    GameDataManager* save = GameDataManager::getInstance();
    auto* tempo = pushPanel<TempoDebugPopUp>();
    // Each row pairs a label with the flag it switches, as a pointer to member, so one loop covers
    // the four switches. The last flag is the one that starts on. A switch must first agree with
    // the initial value; after the press both it and the flag must have flipped.
    const struct {
        const char* label;
        bool GameDataManager::*flag;
        bool initially;
    } rows[] = {{"skip to end", &GameDataManager::debugTempoSkipToEnd, false},
                {"4 matches per level", &GameDataManager::debugTempoFourMatchesPerLevel, false},
                {"speed doeesn't increase", &GameDataManager::debugTempoSteadySpeed, false},
                {"tap hearts to use", &GameDataManager::debugTempoTapHearts, true}};
    EXPECT_EQ(labels(tempo).front(), "close");
    for (const auto& r : rows) {
        RoundedToggleButton* the = toggle(tempo, r.label);
        ASSERT_NE(the, nullptr);
        EXPECT_EQ(the->isOn(), r.initially) << r.label;
        press(the);
        EXPECT_EQ(save->*r.flag, !r.initially) << r.label;
        EXPECT_EQ(the->isOn(), !r.initially) << r.label;
    }
}

TEST_F(DeveloperPanelsTest, APopUpThatFailedToBuildIsReleasedNotPushed)
{
    // As a push builds it: new, not yet autoreleased. The test keeps one reference to watch.
    auto* failed = new RecordingPopUp();
    failed->log = &log;
    failed->init();
    // Two references exist after this, the builder's and the test's. The push must drop the
    // builder's, leaving 1, and the test's own keeps the object alive to be counted.
    failed->retain();
    EXPECT_FALSE(manager->pushIfBuilt(failed, false, 0));
    EXPECT_FALSE(manager->hasPopUps());
    EXPECT_EQ(failed->getReferenceCount(), 1u) << "the builder's reference is dropped";
    failed->release();
}

}  // namespace
}  // namespace tilvan::test
