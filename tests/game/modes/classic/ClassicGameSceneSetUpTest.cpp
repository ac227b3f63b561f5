/*
 * Checks what a classic scene sets up from its mode, rank and saved data, and how it reacts to
 * saving, undo, developer events, rotation and restart. Settings and slot contents are prepared
 * first, makeScene runs the set-up, and the tests then read the scene's fields, the slot, the rank
 * records or the recorded achievements. Where another scene would be opened, a substituted route
 * collects the settings instead. Several tests repeat a step in casual mode, because it must leave
 * the classic run's saved data alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "game/board/PowerUp.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/popups/ClassicDebugPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "tests/game/modes/classic/ClassicSceneFixture.h"

namespace engine::test {
namespace {

using SetUpTest = ClassicSceneTest;

TEST_F(SetUpTest, ContinuingWithoutASavedRunStartsANewRunAtTheConfiguredRank)
{
    // The slot has an entry for the run, but an empty one. With newGame false the scene has
    // nothing to restore and must fall back to a new run at the rank from the settings.
    slot()[SaveKeys::classicRun] = nlohmann::json::object();
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, false));
    EXPECT_EQ(RankData::getInstance()->rank, Rank::SilverI);
    EXPECT_EQ(board->getRunRank(), Rank::SilverI);
    EXPECT_EQ(board->getClearsToNextSpecial(), 35);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->startingLevel, 2);
}

// Init must store the new rank, 1 becoming 2, before it saves, and must lower rankedUp again,
// because a raised flag makes canSaveGame refuse. Only playRankUpEffects remains to show that a
// rank-up took place.
TEST_F(SetUpTest, ARankedUpClassicRunStoresTheRankAndSavesOnceDuringInit)
{
    RankData::setSavedRank(1);
    nlohmann::json settings = rankSettings(Rank::BronzeIII, true);
    settings[SaveKeys::rankedUp] = true;
    ProbeClassicScene* board = makeScene(GameMode::classic, settings);
    EXPECT_TRUE(board->playRankUpEffects);
    EXPECT_FALSE(board->rankedUp);
    EXPECT_EQ(RankData::getSavedRank(), 2);
    EXPECT_EQ(board->saves, 1);
    EXPECT_TRUE(slot()[SaveKeys::classicRun].contains(SaveKeys::score));

    // A casual run ignores the flag.
    RankData::setSavedRank(1);
    ProbeClassicScene* casual = makeScene(GameMode::casual, settings);
    EXPECT_FALSE(casual->playRankUpEffects);
    EXPECT_EQ(RankData::getSavedRank(), 1);
    EXPECT_EQ(casual->saves, 0);
}

TEST_F(SetUpTest, TheRankDecidesPowerUpsAndTheLevelDisplay)
{
    // Each row names a mode, a rank and the expected display. Mode matters as well as rank, so a
    // casual case stands beside the classic ones.
    const struct {
        GameMode mode;
        Rank rank;
        bool powerUpsShown, levelLabel;
    } cases[]{
        {GameMode::classic, Rank::BronzeI, false, false},
        {GameMode::classic, Rank::SilverI, true, false},
        {GameMode::classic, Rank::GoldI, true, true},
        {GameMode::classic, Rank::GoldII, true, false},
        {GameMode::classic, Rank::Diamond, true, true},
        {GameMode::casual, Rank::SilverII, true, true},
    };
    for (const auto& c : cases) {
        ProbeClassicScene* board = makeScene(c.mode, rankSettings(c.rank, true));
        const std::string what = std::to_string(valueOf(c.rank));
        EXPECT_EQ(board->isPowerUpFrameShown(), c.powerUpsShown) << what;
        EXPECT_EQ(board->levelLabel != nullptr, c.levelLabel) << what;
        // The label and the circles exclude each other: exactly one of the two shows the level, so
        // the circles are empty just when the label exists.
        EXPECT_EQ(board->levelCircles.empty(), c.levelLabel) << what;
    }
}

TEST_F(SetUpTest, ANewRunStartsWithTheMiddlePowerOfItsRank)
{
    // A rank may deal one of several powers, so each case lists those allowed and the test accepts
    // whichever was dealt.
    const struct {
        Rank rank;
        std::vector<PowerUpType> allowed;
    } cases[]{
        {Rank::BronzeIII, {PowerUpType::square, PowerUpType::triangle, PowerUpType::circle, PowerUpType::hexagon}},
        {Rank::SilverI, {PowerUpType::add}},
        {Rank::SilverII, {PowerUpType::swapHorizontal, PowerUpType::swapVertical}},
        {Rank::SilverIII, {PowerUpType::destroy}},
        {Rank::GoldI, {PowerUpType::none}},
    };
    for (const auto& c : cases) {
        ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(c.rank, true));
        const PowerUpSlot& middle = board->_powerUpSlots.slots[PowerUpSlots::kMiddle];
        const PowerUpType shown = middle.charged ? middle.type : PowerUpType::none;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), shown), c.allowed.end()) << valueOf(c.rank);
    }
}

TEST_F(SetUpTest, ThePowerUpBagAndChargeGoalFollowTheRank)
{
    const struct {
        GameMode mode;
        Rank rank;
        std::size_t bag;
        int goal;
    } cases[]{
        // Bronze I plays three shapes, so the fourth shape power is left out as well.
        {GameMode::classic, Rank::BronzeI, 9, 2147483647},
        {GameMode::classic, Rank::BronzeIII, 12, 17},
        {GameMode::classic, Rank::SilverI, 16, 17},
        {GameMode::classic, Rank::SilverII, 18, 17},
        {GameMode::classic, Rank::SilverIII, 20, 17},
        {GameMode::casual, Rank::SilverIII, 20, 12},
        {GameMode::casual, Rank::BronzeI, 9, 2147483647},
    };
    for (const auto& c : cases) {
        ProbeClassicScene* board = makeScene(c.mode, rankSettings(c.rank, true));
        EXPECT_EQ(board->getPowerUpSlots().bag.size(), c.bag) << valueOf(c.rank);
        EXPECT_EQ(board->getPowerUpChargeGoal(), c.goal) << valueOf(c.rank);
    }
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
    // The goal is worked out from the level reached when it is asked for: three completed specials
    // raise it from 17 to 23 on the same scene.
    board->specialsCompleted = 3;
    EXPECT_EQ(board->getPowerUpChargeGoal(), 23);
}

TEST_F(SetUpTest, AnEarnedPowerUpWaitsForItsRevealAndProgressStartsAgain)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
    // Progress is set above the goal of 17 to show that the surplus is lost: 20 becomes 0, not 3.
    board->_powerUpSlots.progress = 20;
    board->earnPowerUp(PowerUpType::add);
    // The power isn't in a slot yet. It waits in the pending list for its reveal, and that keeps
    // the board busy.
    EXPECT_EQ(board->pendingPowerUpGrants, std::vector<PowerUpType>{PowerUpType::add});
    EXPECT_EQ(board->_powerUpSlots.progress, 0);
    EXPECT_EQ(board->_powerUpSlots.goal, 17);
    EXPECT_TRUE(board->isBusy());
}

TEST_F(SetUpTest, SavingWaitsForLevelAndRankUpsUnlessForced)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    EXPECT_TRUE(board->canSaveGame());
    board->levelUpPending = true;
    EXPECT_FALSE(board->canSaveGame());
    // The forced save overrides the pending level-up without clearing it. That is how a run can be
    // stored in the middle of a rank-up.
    board->forceSave = true;
    EXPECT_TRUE(board->canSaveGame());
    board->forceSave = false;
    board->levelUpPending = false;
    board->rankedUp = true;
    EXPECT_FALSE(board->canSaveGame());
    board->rankedUp = false;

    EXPECT_TRUE(board->canRefillCells());
    // A single open fill request is enough to hold back the refill.
    board->rectsFillRequests = 1;
    EXPECT_FALSE(board->canRefillCells());
}

TEST_F(SetUpTest, UndoingALineMoveAfterAMysteryUncoverReportsTheAchievement)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverIII, true));
    // Set directly, as if the last move had uncovered a mystery tile.
    board->_matchCounters.mysteryUncovered = true;
    // The power-up record, kind 1, goes first. Once the line move of kind 0 has reported the
    // achievement, a wrong report for the power-up could no longer be told apart.
    MoveRecord powerUp;
    powerUp.kind = 1;
    board->onUndoApplied(powerUp);
    EXPECT_FALSE(gameCenter->reported("undoMysteryMatch"));
    MoveRecord line;
    line.kind = 0;
    board->onUndoApplied(line);
    EXPECT_TRUE(gameCenter->reported("undoMysteryMatch"));
}

TEST_F(SetUpTest, TheDeveloperPanelsEventsGrantPowerUpsOnlyInADeveloperBuild)
{
    GameDataManager::getInstance()->developerMode = true;
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverIII, true));
    // The listeners run during the dispatch, so the slots can be read straight after it without a
    // frame in between.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ClassicDebugPopUp::kGetSuperPowersEvent);
    const auto& slots = board->getPowerUpSlots().slots;
    EXPECT_EQ(slots[0].type, PowerUpType::addAll);
    EXPECT_EQ(slots[1].type, PowerUpType::destroyAll);
    EXPECT_EQ(slots[2].type, PowerUpType::swapAll);
    EXPECT_TRUE(slots[0].charged && slots[1].charged && slots[2].charged);

    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ClassicDebugPopUp::kFillUpMatchesEvent);
    // Filling up stops one clear short of the goal, so the next real match completes the line.
    EXPECT_EQ(board->getClearCounter(), board->getClearsToNextSpecial() - 1);

    // Switched off before the second scene is made and before its event is sent, so the check
    // holds whether the flag is read on creation or on arrival.
    GameDataManager::getInstance()->developerMode = false;
    ProbeClassicScene* player = makeScene(GameMode::classic, rankSettings(Rank::SilverIII, true));
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ClassicDebugPopUp::kGetPowersEvent);
    EXPECT_FALSE(player->getPowerUpSlots().slots[0].charged);
}

// A resize rebuilds the scene from the saved run: never as a new run (which would erase it),
// never repeating a rank-up, and not while a save would be refused.
TEST_F(SetUpTest, ARotationRebuildsFromTheSavedRunOnceSavingIsAllowed)
{
    // Declared before the substitution, so the list outlives the route that writes to it by
    // reference.
    std::vector<nlohmann::json> rebuilt;
    SceneRoutes::Table routes;
    routes.classicGame = [&rebuilt](GameMode, const nlohmann::json& settings) {
        rebuilt.push_back(settings);
        return static_cast<Scene*>(nullptr);
    };
    SceneRoutes::Substitution substitution(routes);
    nlohmann::json settings = rankSettings(Rank::BronzeIII, true);
    // Both keys are put in so that their removal can be seen. The rebuilt settings must not
    // contain them at all, not even with a false value.
    settings[SaveKeys::rankedUp] = true;
    settings[SaveKeys::fromTutorial] = false;
    ProbeClassicScene* board = makeScene(GameMode::classic, settings);
    settle(board);
    board->score = 123;
    board->levelUpPending = true;
    // The event arrives while a level-up blocks saving. The scene has to remember the request,
    // because no second event is sent once saving is possible again.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SaveKeys::changedOrientation);
    EXPECT_TRUE(rebuilt.empty());
    board->levelUpPending = false;
    // The next update finds saving allowed, writes the run with its score of 123 and then rebuilds
    // from it.
    board->update(1.0f / 64.0f);
    ASSERT_EQ(rebuilt.size(), 1u);
    // The default is true, so a missing newGame key fails here as well.
    EXPECT_FALSE(rebuilt[0].value(SaveKeys::newGame, true));
    EXPECT_FALSE(rebuilt[0].contains(SaveKeys::rankedUp));
    EXPECT_FALSE(rebuilt[0].contains(SaveKeys::fromTutorial));
    EXPECT_EQ(slot()[SaveKeys::classicRun].value(SaveKeys::score, 0), 123);
    // The remembered request is used up; another update must not rebuild again.
    board->update(1.0f / 64.0f);
    EXPECT_EQ(rebuilt.size(), 1u);
}

TEST_F(SetUpTest, TheRankButtonOpensTheRanksInformation)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
    ASSERT_NE(board->popUps(), nullptr);
    EXPECT_FALSE(board->popUps()->hasPopUps());
    board->onRankButtonReleased();
    EXPECT_TRUE(board->popUps()->hasPopUps());
}

TEST_F(SetUpTest, ClearingEveryTileAtOnceReportsTheWholeBoardAchievement)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeIII, true));
    settle(board);
    // One clearing tile out of 16 must not count as a whole board. The achievement needs every
    // tile to be clearing at the moment the matches are resolved.
    board->getTile(0, 0)->startClear(0.2f);
    board->onMatchesResolved(false, false, true);
    EXPECT_FALSE(gameCenter->reported("clearWholeBoard"));
    // Starts the other 15 tiles. The one at (0, 0) is skipped because its clear is already
    // running.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!board->getTile(row, column)->isClearing())
                board->getTile(row, column)->startClear(0.2f);
    board->onMatchesResolved(false, false, true);
    EXPECT_TRUE(gameCenter->reported("clearWholeBoard"));
}

TEST_F(SetUpTest, ANewRunCountsInItsRankRecordAndARestoredOneDoesNot)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
    settle(board);
    const nlohmann::json& record = *GameDataManager::getInstance()->getClassicRankRecord(Rank::SilverI);
    EXPECT_EQ(record.value("runs", 0), 1);
    // Stores the run so that the next scene, made with newGame false, has something to continue.
    // Without a saved run it would start a new one and raise the count to 2.
    board->saveGameState();
    ProbeClassicScene* continued = makeScene(GameMode::classic, rankSettings(Rank::SilverI, false));
    settle(continued);
    EXPECT_EQ(GameDataManager::getInstance()->getClassicRankRecord(Rank::SilverI)->value("runs", 0), 1);
    ProbeClassicScene* casual = makeScene(GameMode::casual, rankSettings(Rank::SilverI, true));
    settle(casual);
    // Casual runs are counted in a record of their own, so the classic count for the same rank
    // stays at 1.
    EXPECT_EQ(GameDataManager::getInstance()->getCasualRankRecord(Rank::SilverI)->value("runs", 0), 1);
    EXPECT_EQ(GameDataManager::getInstance()->getClassicRankRecord(Rank::SilverI)->value("runs", 0), 1);
}

// The corner menu's restart starts a new classic run, not a plain board.
TEST_F(SetUpTest, RestartingStartsANewRunAtTheSavedOrChosenRank)
{
    std::vector<std::pair<GameMode, nlohmann::json>> started;
    SceneRoutes::Table routes;
    routes.classicGame = [&started](GameMode mode, const nlohmann::json& settings) {
        started.emplace_back(mode, settings);
        return static_cast<Scene*>(nullptr);
    };
    SceneRoutes::Substitution substitution(routes);
    RankData::setSavedRank(4);
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverII, true));
    // Restart is called twice on the same scene, but only the first call may start a run. Together
    // with the casual restart that makes 2 entries, not 3.
    board->restart();
    board->restart();
    ProbeClassicScene* casual = makeScene(GameMode::casual, rankSettings(Rank::BronzeIII, true));
    casual->restart();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].first, GameMode::classic);
    // The classic restart takes the saved rank, 4. The casual one below keeps its own choice,
    // Bronze III with the value 2, although 4 is still saved.
    EXPECT_EQ(started[0].second.value(SaveKeys::configRank, -1), 4);
    EXPECT_TRUE(started[0].second.value(SaveKeys::newGame, false));
    // With true as the default, the key has to be present and false: a restart must not be taken
    // for a rank-up.
    EXPECT_FALSE(started[0].second.value(SaveKeys::rankedUp, true));
    EXPECT_EQ(started[1].first, GameMode::casual);
    EXPECT_EQ(started[1].second.value(SaveKeys::configRank, -1), 2);
}

} // namespace
} // namespace engine::test
