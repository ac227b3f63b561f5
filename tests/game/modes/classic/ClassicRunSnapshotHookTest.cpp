/*
 * Takes undo snapshots of a classic run, puts them back, and checks the hooks that move the
 * tutorial on and count new runs. A snapshot goes from createSnapshot() into the static list
 * BaseGameScene::_gridSnapshots, and restoreSnapshot() reads it from there by index. That list is
 * shared by all scenes, so a test takes its size as the index just before pushing. The lesson
 * tests work through the player stats and the scene's tutorial step, which the hooks read and
 * change.
 */
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "game/board/GridOverlay.h"
#include "tests/game/modes/classic/ClassicRunFixture.h"

namespace engine::test {
namespace {

// Adds no behaviour: the using-declarations make inherited members public, so tests can call the
// hooks directly and look at the overlay's timer.
class HookProbe : public RunProbe {
public:
    using ClassicGameScene::checkCrossTutorial;
    using ClassicGameScene::gridOverlayTimer;
    using ClassicGameScene::wantsUndoTutorial;
};

using SnapshotHookTest = ClassicRunTest;

// A rank that has not been played has no count in its record yet and reads as 0.
int runsOf(Rank rank)
{
    return GameDataManager::getInstance()->getClassicRankRecord(rank)->value(SaveKeys::runs, 0);
}

// An undo to an earlier snapshot takes back the run with the board.
TEST_F(SnapshotHookTest, ASnapshotBringsBackTheRunAsItWas)
{
    HookProbe* board = makeScene<HookProbe>(GameMode::classic, rankSettings(Rank::SilverI, true));
    open(board);
    board->score = 120;
    board->specialsCompleted = 3;
    board->clearCounter = 10;
    board->_playTime = 40.0f;
    board->_powerUpSlots.progress = 4;
    board->_fourCount = 2;
    // Only the corner tile is remembered, as it is the one replaced below.
    const std::vector<int> grid = {static_cast<int>(board->getTile(0, 0)->getType())};
    // Read before the push, when the size is the index that the new snapshot will get.
    const int index = static_cast<int>(BaseGameScene::_gridSnapshots.size());
    BaseGameScene::_gridSnapshots.push_back(board->createSnapshot());
    // Every value saved in the snapshot is changed, so one that the restore missed would keep its
    // new number.
    board->score = 180;
    board->specialsCompleted = 4;
    board->clearCounter = 0;
    board->_playTime = 75.0f;
    board->_powerUpSlots.progress = 9;
    board->_fourCount = 5;
    board->_undoAvailable = true;
    // Picks a kind that differs from the one in place: a square (0) turns into a circle, anything
    // else into a square. The tile therefore really changes before the restore.
    board->recreateTile(grid[0] == 0 ? TileType::circle : TileType::square, 0, 0, 0, false, false, true);

    board->restoreSnapshot(index);
    EXPECT_EQ(board->getScore(), 120);
    EXPECT_EQ(board->getSpecialsCompleted(), 3);
    EXPECT_EQ(board->getClearCounter(), 10);
    EXPECT_FLOAT_EQ(board->_playTime, 40.0f);
    EXPECT_EQ(board->getPowerUpSlots().progress, 4);
    EXPECT_EQ(board->_fourCount, 2);
    // Going back to a snapshot uses up the undo; the flag set above must not survive it.
    EXPECT_FALSE(board->_undoAvailable);
    EXPECT_EQ(static_cast<int>(board->getTile(0, 0)->getType()), grid[0]);
}

TEST_F(SnapshotHookTest, ABoardWithoutPowerUpsSnapshotsNoneAndRestoresEmptyCharges)
{
    nlohmann::json settings = rankSettings(Rank::SilverI, true);
    settings[SaveKeys::powerUpsEnabled] = false;
    HookProbe* board = makeScene<HookProbe>(GameMode::classic, settings);
    open(board);
    const nlohmann::json snapshot = board->createSnapshot();
    EXPECT_FALSE(snapshot.contains(SaveKeys::powerUpToClear));
    // Only the power-up members are left out; the run's counters are still part of the snapshot.
    EXPECT_TRUE(snapshot.contains(SaveKeys::unsplitCount));
    const int index = static_cast<int>(BaseGameScene::_gridSnapshots.size());
    BaseGameScene::_gridSnapshots.push_back(snapshot);
    // A leftover that the snapshot says nothing about. Restoring has to clear it, not leave it
    // standing.
    board->_powerUpSlots.progress = 6;
    board->restoreSnapshot(index);
    EXPECT_EQ(board->getPowerUpSlots().progress, 0);
    EXPECT_EQ(board->getPowerUpSlots().goal, 0);
    // Progress and goal are both 0 here, so the fraction has to be a plain 0 and not the result of
    // 0 divided by 0.
    EXPECT_EQ(board->getPowerUpSlots().chargeFraction(), 0.0f);
}

TEST_F(SnapshotHookTest, AContinuedRunInTheTutorialPicksUpWhereTheBoardStands)
{
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::classicTutorialStep] = 1;
    nlohmann::json run = savedRun(kF1, Rank::BronzeI);
    // The counter is far along while the tutorial is still at step 1, as when a run was left in
    // the middle of a lesson.
    run[SaveKeys::clearCounter] = 24;
    classicRun() = run;
    HookProbe* board = makeScene<HookProbe>(GameMode::classic, rankSettings(Rank::BronzeI, false));
    // Loading alone does not move the step; it goes to 2 only once the board has opened.
    ASSERT_EQ(board->classicTutorialStep, 1);
    open(board);
    EXPECT_EQ(board->classicTutorialStep, 2);
}

// Only a new run of the scene that owns the run record counts.
TEST_F(SnapshotHookTest, ANewRunCountsInItsRankRecordAndAContinuedOneDoesNot)
{
    HookProbe* fresh = makeScene<HookProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    open(fresh);
    EXPECT_EQ(runsOf(Rank::BronzeII), 1);
    // Stores the run, so that the next scene has something to continue.
    fresh->saveGameState();
    HookProbe* continued = makeScene<HookProbe>(GameMode::classic, rankSettings(Rank::BronzeII, false));
    // Had the scene fallen back to a new game, the count below would be testing the wrong thing.
    ASSERT_FALSE(continued->newGame);
    open(continued);
    EXPECT_EQ(runsOf(Rank::BronzeII), 1);

    auto* guest = makeScene<GuestClassicScene>(GameMode::classic, rankSettings(Rank::BronzeIII, true));
    // 200 frames are a little over three seconds, time for the opening to pass, which is where the
    // first scene's run was counted.
    for (int frame = 0; frame < 200; ++frame)
        guest->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(runsOf(Rank::BronzeIII), 0);
}

TEST_F(SnapshotHookTest, NewCrossesInTheFirstLessonArePointedOutOnce)
{
    HookProbe* board = makeScene<HookProbe>(GameMode::classic, rankSettings(Rank::BronzeI, true));
    open(board);
    board->classicTutorialStep = 3;
    board->checkCrossTutorial();
    // No cross is on the board yet, so the check leaves the step alone.
    EXPECT_EQ(board->classicTutorialStep, 3);

    // The same call now finds a cross: the step goes from 3 to 5, and the grid overlay is shown
    // with its timer running.
    board->recreateTile(TileType::cross, 1, 1, 0, false, false, true);
    board->checkCrossTutorial();
    EXPECT_EQ(board->classicTutorialStep, 5);
    EXPECT_FALSE(board->gridOverlayTimer.isDone());
    EXPECT_FALSE(board->getGridOverlay()->isHidden());

    // The cross still lies at row 1, column 1, but lesson 5 is already listed as finished, so the
    // step goes on to 6.
    board->levelUpTutorialsCompleted = {5};
    board->classicTutorialStep = 4;
    board->checkCrossTutorial();
    EXPECT_EQ(board->classicTutorialStep, 6);
}

TEST_F(SnapshotHookTest, TheUndoLessonWaitsForTheRanksOwnLesson)
{
    const struct {
        Rank rank;
        // The one lesson flag set for the case; an empty name sets none. A flag counts only for
        // its own rank: seenPowerTutorial opens the undo lesson at BronzeIII but not at SilverI,
        // which waits for seenSplitTutorial.
        const char* seen;
        bool wanted;
    } cases[]{{Rank::BronzeII, "", false}, {Rank::BronzeIII, "", false},
        {Rank::BronzeIII, "seenPowerTutorial", true}, {Rank::SilverI, "seenPowerTutorial", false},
        {Rank::SilverI, "seenSplitTutorial", true}, {Rank::SilverII, "seenConnectedTutorial", false},
        {Rank::SilverIII, "", true}};
    for (const auto& c : cases) {
        HookProbe* board = makeScene<HookProbe>(GameMode::classic, rankSettings(c.rank, true));
        (*GameDataManager::getInstance()->getPlayerStats()) = nlohmann::json::object();
        if (c.seen[0] != '\0')
            setStat(c.seen, 1);
        // Set by hand, so that no running lesson of the scene affects the answer.
        board->classicTutorialStep = 0;
        EXPECT_EQ(board->wantsUndoTutorial(), c.wanted) << valueOf(c.rank) << " " << c.seen;
        // Once the undo lesson has been seen, the answer is no for every rank, including those
        // that wanted it a moment ago.
        setStat(SaveKeys::seenUndoTutorial, 1);
        EXPECT_FALSE(board->wantsUndoTutorial()) << valueOf(c.rank);
    }
}

// What an undo snapshot holds beside the board's own members: the run's counters, its play
// time, skin and last clear, the boxes, and never an undo of its own. Restoring it brings all
// of them back.
TEST_F(SnapshotHookTest, ASnapshotHoldsTheRunsMembersBesideTheBoard)
{
    classicRun() = storedRun();
    RunProbe* board = continueRun(GameMode::classic, Rank::SilverI);
    open(board);
    // The stored run brings an undo with it, so the undoOkay of false in the snapshot is a choice
    // and not just the board's state.
    ASSERT_TRUE(board->_undoAvailable);
    // Opening the board took some frames; a fixed time makes the expected text below predictable.
    board->_playTime = 96.5f;
    const nlohmann::json taken = board->createSnapshot();
    nlohmann::json snapshot = taken;
    // The qualified call skips the classic override and gives only the base board's members.
    const nlohmann::json boardOnly = board->BaseGameScene::createSnapshot();
    // Walks the base snapshot and erases from the other one, so the loop never changes the object
    // it is iterating over.
    for (const auto& [key, value] : boardOnly.items()) {
        ASSERT_TRUE(snapshot.contains(key)) << key;
        snapshot.erase(key);
    }
    // What remains is the classic part alone. Keys are sorted by the JSON object, so the text
    // depends on the members and not on the order of writing.
    EXPECT_EQ(snapshot.dump(),
        R"({"clearCounter":12,"clearRectCounter":3,"clearsToNextSpecial":30,"disconnectedCount":16,)"
        R"("fourInARowCount":2,"lastClearType":2,"movesCompleted":1,"powerUpLeftEnabled":true,)"
        R"("powerUpLeftSecond":true,"powerUpLeftType":7,"powerUpMiddleEnabled":true,"powerUpMiddleSecond":false,)"
        R"("powerUpMiddleType":1,"powerUpRightEnabled":true,"powerUpRightSecond":false,"powerUpRightType":4,)"
        R"("powerUpSelected":0,"powerUpToClear":5,"powerUpToClearTotal":17,"score":420,"selectedSkin":0,)"
        R"("specialsCompleted":1,"submittedScore":300,"timeSeconds":96.5,"uncoveredCount":15,)"
        R"("undoOkay":false,"unsplitCount":4})");

    const int index = static_cast<int>(BaseGameScene::_gridSnapshots.size());
    BaseGameScene::_gridSnapshots.push_back(taken);
    board->score = 500;
    board->clearRectCounter = 0;
    board->_playTime = 120.0f;
    board->_unsplitCount = 0;
    board->_powerUpSlots.progress = 1;
    board->restoreSnapshot(index);
    // Snapshots are compared whole, base members included. No frame may run after the restore, or
    // the play time would move past 96.5.
    EXPECT_EQ(board->createSnapshot(), taken);
}

} // namespace
} // namespace engine::test
