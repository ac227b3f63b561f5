/*
 * Runs the classic scene through its save and load paths and compares the scene's state with the
 * slot's JSON. A test plants a run object through classicRun() or slot(), builds a scene that
 * reads it while being made, and checks the board; or it changes a board, saves, and reads the
 * JSON back. The slot document and the player stats are shared through the GameDataManager
 * singleton, so what a scene should read has to be written before that scene is built. Values
 * needed for a later comparison are copied out before the next scene replaces the current one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/EventDispatcher.h"
#include "game/board/PowerUp.h"
#include "game/data/TileSaveRecord.h"
#include "game/modes/classic/ClassicOpeningBoard.h"
#include "tests/game/modes/classic/ClassicRunFixture.h"

namespace engine::test {
namespace {

using RunRecordTest = ClassicRunTest;

// Lists the 16 kinds row by row, the order in which the saved grid is compared with it. There is
// no null check, so every cell must hold a tile: call it on a restored or settled board, not in
// the middle of a refill.
std::vector<int> boardTypes(RunProbe* board)
{
    std::vector<int> types;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            types.push_back(static_cast<int>(board->getTile(row, column)->getType()));
    return types;
}

// Keeps the order of the stored array, so its result lines up with boardTypes() entry for entry.
// The run is const, so the grid member must exist: a const lookup of a missing key is not allowed
// in nlohmann::json.
std::vector<int> savedTypes(const nlohmann::json& run)
{
    std::vector<int> types;
    for (const nlohmann::json& cell : run[SaveKeys::grid])
        types.push_back(cell[SaveKeys::type].get<int>());
    return types;
}

// Row 0 of F2 reads 0,0,1,0; one cell right makes three squares.
TEST_F(RunRecordTest, AMoveOnARestoredBoardScoresAndTheSettledBoardIsSaved)
{
    // Planted before continueRun(), since the scene takes the run in while it is being built.
    classicRun() = savedRun(kF2, Rank::BronzeI);
    RunProbe* board = continueRun(GameMode::classic, Rank::BronzeI);
    ASSERT_FALSE(board->newGame);
    open(board);
    // Stops the test here if the grid was not restored, as the slide below scores only from this
    // exact row. Kind 1 in column 2 is the triangle.
    ASSERT_EQ(board->getTile(0, 2)->getType(), TileType::triangle);

    // Rows wrap round: 0,0,1,0 moved one to the right becomes 0,0,0,1, with the last square coming
    // back in at column 0, so columns 0 to 2 match.
    RunFinger finger(board, 0, 0);
    finger.moveBy(1.0f, 0.0f);
    finger.release();
    int frames = 0;
    // Leaves at the first frame that scores, so 3 is read before any refill could add to it. The
    // limit of 120 frames, just under two seconds, ends the loop if nothing ever matches.
    while (board->getScore() == 0 && frames++ < 120)
        board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->getScore(), 3);
    settle(board);
    // The same 3 after settling shows that the refilled tiles made no further match.
    EXPECT_EQ(board->getScore(), 3);

    // No save is asked for in this test: the scene wrote this object itself while the move played
    // out.
    const nlohmann::json& run = classicRun();
    EXPECT_EQ(run[SaveKeys::score], 3);
    EXPECT_EQ(run[SaveKeys::movesCompleted], 1);
    EXPECT_EQ(savedTypes(run), boardTypes(board));
    // Without this the grid check could pass on the planted run if neither the board nor the save
    // had changed.
    EXPECT_NE(savedTypes(run), savedTypes(savedRun(kF2, Rank::BronzeI)));
}

TEST_F(RunRecordTest, WhatARestoreReadsFromTheRunObject)
{
    const struct {
        // Names the case in a failure message, as all cases share the same expectations.
        const char* what;
        // Everything but the grid, which the loop adds to each case so that a refused restore is
        // never down to a missing grid.
        nlohmann::json members;
        // The score decides whether there is a run to continue: the first case has a grid, a
        // counter and a bag, yet starts a new game.
        bool restored;
        // Compared for restored runs only. Entries are filtered one by one: 0, 9, 5, -2 and the
        // string "1" leave 0 and 5, while a bag that is no array gives an empty one.
        std::vector<int> bag;
        // Worked out on loading from the two counters: 20 clears towards a goal of 20 means that
        // the special is due at once.
        bool specialReady;
        // One record needs undoOkay, a direction, a row and column inside the 4 by 4 grid, and an
        // amount that is not a whole number of turns. An amount of 4 brings the line back to where
        // it was, so it counts as no move.
        std::size_t undoRecords;
    } cases[]{
        {"no score", {{SaveKeys::clearCounter, 20}, {SaveKeys::bag, {1, 2}}}, false, {}, false, 0},
        {"bag not an array, line full",
            {{SaveKeys::score, 5}, {SaveKeys::bag, 3}, {SaveKeys::clearCounter, 20}, {SaveKeys::clearsToNextSpecial, 20}},
            true, {}, true, 0},
        {"bag of unknown kinds", {{SaveKeys::score, 5}, {SaveKeys::bag, {0, 9, 5, -2, "1"}}}, true, {0, 5}, false, 0},
        {"a valid undo record",
            {{SaveKeys::score, 5}, {SaveKeys::undoOkay, true}, {SaveKeys::undoMoveI, 2}, {SaveKeys::undoMoveJ, 1},
                {SaveKeys::undoMoveDirection, 0}, {SaveKeys::undoMoveAmount, -1}},
            true, {}, false, 1},
        {"undo without a direction", {{SaveKeys::score, 5}, {SaveKeys::undoOkay, true}, {SaveKeys::undoMoveAmount, 1}},
            true, {}, false, 0},
        {"undo of a row off the grid",
            {{SaveKeys::score, 5}, {SaveKeys::undoOkay, true}, {SaveKeys::undoMoveI, 4}, {SaveKeys::undoMoveDirection, 0},
                {SaveKeys::undoMoveAmount, 1}},
            true, {}, false, 0},
        {"undo of a column off the grid",
            {{SaveKeys::score, 5}, {SaveKeys::undoOkay, true}, {SaveKeys::undoMoveJ, -1},
                {SaveKeys::undoMoveDirection, 1}, {SaveKeys::undoMoveAmount, 1}},
            true, {}, false, 0},
        {"undo that moves nothing",
            {{SaveKeys::score, 5}, {SaveKeys::undoOkay, true}, {SaveKeys::undoMoveDirection, 1},
                {SaveKeys::undoMoveAmount, 4}},
            true, {}, false, 0},
        {"undo not okayed",
            {{SaveKeys::score, 5}, {SaveKeys::undoOkay, false}, {SaveKeys::undoMoveDirection, 1},
                {SaveKeys::undoMoveAmount, 1}},
            true, {}, false, 0},
    };
    for (const auto& c : cases) {
        // A copy, because the table is const and the grid still has to be added.
        nlohmann::json run = c.members;
        run[SaveKeys::grid] = savedGrid(kF1);
        // Replaces the whole object, so members of the case before cannot linger in this one.
        classicRun() = run;
        RunProbe* board = continueRun(GameMode::classic, Rank::BronzeII);
        EXPECT_EQ(!board->newGame, c.restored) << c.what;
        // A refused run is judged by its counter, which has to be 0 and not the stored 20. The new
        // game's own bag is left out of the comparison.
        if (c.restored)
            EXPECT_EQ(board->bag, c.bag) << c.what;
        else
            EXPECT_EQ(board->getClearCounter(), 0) << c.what;
        EXPECT_EQ(board->specialReady, c.specialReady) << c.what;
        EXPECT_EQ(board->_undoSlides.size(), c.undoRecords) << c.what;
        EXPECT_EQ(board->_undoAvailable, c.undoRecords == 1) << c.what;
    }
}

TEST_F(RunRecordTest, ARestoredUndoRecordIsTheMoveAndDropsWholeTurns)
{
    // The score is needed although the test is about the undo: without one the object would not be
    // restored at all.
    classicRun() = {{SaveKeys::score, 1}, {SaveKeys::undoOkay, true}, {SaveKeys::undoMoveI, 3},
        {SaveKeys::undoMoveJ, 2}, {SaveKeys::undoMoveDirection, 1}, {SaveKeys::undoMoveAmount, -6},
        {SaveKeys::grid, savedGrid(kF1)}};
    RunProbe* board = continueRun(GameMode::classic, Rank::BronzeII);
    ASSERT_EQ(board->_undoSlides.size(), 1u);
    MoveRecord expected;
    expected.axis = 1;
    expected.row = 3;
    expected.column = 2;
    // -6 is one whole turn of -4 and a remainder of -2, and the sign stays, so the slide keeps its
    // direction.
    expected.shift = -2;
    EXPECT_EQ(board->_undoSlides.back(), expected);
}

// Values no real save holds come back in range; a goal of 0 (the tutorial's hand-over) takes
// the rank's goal with an empty box.
TEST_F(RunRecordTest, DamagedValuesAreBroughtIntoRange)
{
    // Each member is repaired by itself and the run is still restored. Numbers below zero come
    // back as 0 (score -40, counter -3, time -5.5), and the two thousand million specials stop at
    // 9999.
    classicRun() = {{SaveKeys::score, -40}, {SaveKeys::runRank, 3}, {SaveKeys::levelsToClear, 5}, {SaveKeys::specialsCompleted, 2000000000}, {SaveKeys::clearCounter, -3},
        {SaveKeys::clearsToNextSpecial, -1}, {SaveKeys::timeSeconds, -5.5}, {SaveKeys::lastClearType, 99},
        {SaveKeys::powerUpLeftType, 9}, {SaveKeys::powerUpMiddleType, 101}, {SaveKeys::powerUpMiddleEnabled, true},
        {SaveKeys::powerUpRightType, -4}, {SaveKeys::powerUpSelected, 7}, {SaveKeys::powerUpToClear, 6},
        {SaveKeys::powerUpToClearTotal, 0}, {SaveKeys::changeToSkin, 77}, {SaveKeys::runSelectedSkin, 10},
        {SaveKeys::grid, savedGrid(kF1)}};
    RunProbe* board = continueRun(GameMode::classic, Rank::SilverI);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->getSpecialsCompleted(), 9999);
    EXPECT_EQ(board->getClearCounter(), 0);
    // A goal of -1 cannot be counted towards, so a usable one takes its place. Only its sign is
    // checked, not the number chosen.
    EXPECT_GT(board->getClearsToNextSpecial(), 0);
    EXPECT_EQ(board->_playTime, 0.0f);
    // Kind 99 does not exist, so the last clear falls back to the square.
    EXPECT_EQ(board->lastClearType, TileType::square);
    EXPECT_EQ(board->_pendingSkin, static_cast<SkinType>(10));
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan1);
    const PowerUpSlots& slots = board->getPowerUpSlots();
    // 101 lies outside the kinds 0 to 7 that an empty box can draw, but it is a valid kind for a
    // charged box and keeps its charge.
    EXPECT_EQ(slots.slots[PowerUpSlots::kMiddle].type, static_cast<PowerUpType>(101));
    EXPECT_TRUE(slots.slots[PowerUpSlots::kMiddle].charged);
    // Neither outer box has an enabled member, so both come back empty whatever their stored kind.
    EXPECT_FALSE(slots.slots[PowerUpSlots::kLeft].charged);
    EXPECT_FALSE(slots.slots[PowerUpSlots::kRight].charged);
    // 7 is not one of the boxes, so charging starts again at the left one.
    EXPECT_EQ(slots.charging, PowerUpSlots::kLeft);
    EXPECT_EQ(slots.goal, board->getPowerUpChargeGoal());
    // The stored 6 is dropped along with the goal it belonged to, instead of being counted against
    // the rank's goal.
    EXPECT_EQ(slots.progress, 0);
    EXPECT_EQ(slots.chargeFraction(), 0.0f);
}

TEST_F(RunRecordTest, SavedTilesOutsideWhatATileCanShowFallBack)
{
    const struct {
        // Members are listed in order. A first value out of range becomes 5 (from 16 and -1), a
        // second of 99 becomes 15, and a third out of range becomes -1 (from 4 and -2). The last
        // three stand or fall together: 2, -3, 5 gives -1, 0, 0, while 1, 1, 4 passes unchanged.
        TileSaveRecord in, out;
    } cases[]{
        {{16, 15, -1, 2, -1, 0, 0}, {5, 15, -1, 2, -1, 0, 0}},
        {{-1, 15, 4, 2, -1, 0, 0}, {5, 15, -1, 2, -1, 0, 0}},
        {{1, 99, -2, 2, -1, 0, 0}, {1, 15, -1, 2, -1, 0, 0}},
        {{1, 2, 3, 2, 2, -3, 5}, {1, 2, 3, 2, -1, 0, 0}},
        {{0, 15, -1, 2, 1, 1, 4}, {0, 15, -1, 2, 1, 1, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassicOpeningBoard::sanitizeRestored(c.in), c.out) << c.in.type << "," << c.in.splitLayout;
}

TEST_F(RunRecordTest, ASavedRunComesBackWhole)
{
    classicRun() = savedRun(kF1, Rank::SilverI);
    RunProbe* board = continueRun(GameMode::classic, Rank::SilverI);
    open(board);
    // A real slide of column 3, so that the save has an undo record and a move count of 1 to
    // carry.
    RunFinger finger(board, 1, 3);
    finger.moveBy(0.0f, 1.0f);
    finger.release();
    settle(board);
    // The slide must not match: a clear would refill cells and move the counters that are set by
    // hand below.
    ASSERT_EQ(board->getScore(), 0);
    // Set only after settling, so no frame runs between these values and the save. They differ
    // from one another nearly everywhere, so two members swapped in the record would show up.
    board->score = 420;
    board->submittedScore = 300;
    board->specialsCompleted = 1;
    board->clearCounter = 12;
    board->clearRectCounter = 3;
    board->totalMatches = 40;
    board->bag = {1, 0, 5};
    board->breatherBag = {0, 2};
    board->_playTime = 93.5f;
    board->_unsplitCount = 4;
    board->_fourCount = 2;
    // The charging box is chosen before the grant, because the grant goes to that box: the right
    // one is expected to hold swapVertical later.
    board->_powerUpSlots.charging = PowerUpSlots::kRight;
    board->grantPowerUp(PowerUpType::swapVertical);
    // Set after the grant, so that the grant has no say in the number that is saved.
    board->_powerUpSlots.progress = 5;
    board->saveGameState();
    // Copied now, as the board is replaced by the next scene before the comparison.
    const std::vector<int> grid = boardTypes(board);
    const std::vector<MoveRecord> undo = board->_undoSlides;
    ASSERT_EQ(undo.size(), 1u);

    RunProbe* again = continueRun(GameMode::classic, Rank::SilverI);
    EXPECT_FALSE(again->newGame);
    EXPECT_EQ(boardTypes(again), grid);
    EXPECT_EQ(again->getScore(), 420);
    EXPECT_EQ(again->submittedScore, 300);
    EXPECT_EQ(again->getSpecialsCompleted(), 1);
    EXPECT_EQ(again->getClearCounter(), 12);
    EXPECT_EQ(again->getClearRectCounter(), 3);
    EXPECT_EQ(again->totalMatches, 40);
    EXPECT_EQ(again->bag, (std::vector<int>{1, 0, 5}));
    EXPECT_EQ(again->breatherBag, (std::vector<int>{0, 2}));
    EXPECT_FLOAT_EQ(again->_playTime, 93.5f);
    // Counts the one slide made above; it is not among the values set by hand.
    EXPECT_EQ(again->_moveCount, 1);
    EXPECT_EQ(again->_unsplitCount, 4);
    EXPECT_EQ(again->_fourCount, 2);
    EXPECT_EQ(again->_undoSlides, undo);
    const PowerUpSlot& right = again->getPowerUpSlots().slots[PowerUpSlots::kRight];
    EXPECT_EQ(right.type, PowerUpType::swapVertical);
    EXPECT_TRUE(right.charged);
    EXPECT_EQ(again->getPowerUpSlots().progress, 5);
}

// An empty box shows a kind too: a continued run shows the ones it was saved with, while a
// record that has no kind for a box (older saves) still draws one.
TEST_F(RunRecordTest, EmptyBoxesKeepTheirKindsAcrossASaveAndOlderRecordsStillDraw)
{
    classicRun() = savedRun(kF1, Rank::SilverI);
    RunProbe* board = continueRun(GameMode::classic, Rank::SilverI);
    // Only the middle box is charged. The two outer ones are empty but still have a kind, which is
    // the part a save could easily leave out.
    const PowerUpSlot shown[] = {
        {PowerUpType::hexagon, false, false}, {PowerUpType::add, true, false}, {PowerUpType::destroy, false, false}};
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        board->_powerUpSlots.slots[static_cast<std::size_t>(i)] = shown[i];
        // The slot was written directly, so the box on screen has to be brought in line with it by
        // hand.
        board->syncPowerUpSlot(i);
    }
    board->saveGameState();
    // Taken by value: the second save below writes to the same object and would otherwise be
    // compared with itself.
    const nlohmann::json saved = classicRun();

    RunProbe* again = continueRun(GameMode::classic, Rank::SilverI);
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        const PowerUpSlot& slot = again->getPowerUpSlots().slots[static_cast<std::size_t>(i)];
        EXPECT_EQ(slot.type, shown[i].type) << "box " << i;
        EXPECT_EQ(slot.charged, shown[i].charged) << "box " << i;
        // The slot holds the state and this node shows it; both have to agree after a restore.
        EXPECT_EQ(again->_powerUps[i]->type, shown[i].type) << "box " << i;
    }
    again->saveGameState();
    // No frame is stepped between loading and saving, so even the play time has to come out equal.
    EXPECT_EQ(classicRun(), saved) << "a second save writes the same kinds";

    // Without kinds the empty boxes draw one each, as they always did.
    nlohmann::json older = saved;
    // The charged middle box keeps its kind in the record, so the last check can show that drawing
    // for the others leaves it alone.
    older.erase(SaveKeys::powerUpLeftType);
    older.erase(SaveKeys::powerUpRightType);
    classicRun() = older;
    RunProbe* drawn = continueRun(GameMode::classic, Rank::SilverI);
    for (int i : {PowerUpSlots::kLeft, PowerUpSlots::kRight}) {
        const PowerUpSlot& slot = drawn->getPowerUpSlots().slots[static_cast<std::size_t>(i)];
        EXPECT_FALSE(slot.charged) << "box " << i;
        // The draw is random, so only its range can be checked.
        EXPECT_GE(static_cast<int>(slot.type), 0) << "box " << i;
        EXPECT_LE(static_cast<int>(slot.type), 7) << "box " << i;
    }
    EXPECT_EQ(drawn->getPowerUpSlots().slots[PowerUpSlots::kMiddle].type, PowerUpType::add);
}

TEST_F(RunRecordTest, ACasualSaveLeavesTheClassicSlotValuesAlone)
{
    // Markers in the slot: a classic save removes the first and resets the second, so both must
    // survive the casual save.
    slot()[SaveKeys::tutorialRun] = {{SaveKeys::score, 2}};
    slot()[SaveKeys::isGameOver] = true;
    RunProbe* casual = makeScene<RunProbe>(GameMode::casual, rankSettings(Rank::SilverI, true));
    // Copied before the save; a slot without stats gives null on both sides and still compares
    // equal.
    const nlohmann::json statsBefore = slot().value(SaveKeys::playerStats, nlohmann::json());
    // Differs from what the stats hold, so a casual save that wrote tutorial progress would be
    // noticed.
    casual->classicTutorialStep = 9;
    casual->saveGameState();
    EXPECT_TRUE(slot()[SaveKeys::casualRun].contains(SaveKeys::score));
    EXPECT_TRUE(slot().contains(SaveKeys::tutorialRun));
    EXPECT_EQ(slot()[SaveKeys::isGameOver], true);
    EXPECT_EQ(slot().value(SaveKeys::playerStats, nlohmann::json()), statsBefore);

    // The counterpart: the same call from a classic scene drops the tutorial's run, clears the
    // game-over flag and writes the progress into the stats.
    RunProbe* classic = makeScene<RunProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    classic->classicTutorialStep = 9;
    classic->levelUpTutorialsCompleted = {5, 6};
    classic->saveGameState();
    EXPECT_FALSE(slot().contains(SaveKeys::tutorialRun));
    EXPECT_EQ(slot()[SaveKeys::isGameOver], false);
    EXPECT_EQ(slot()[SaveKeys::playerStats][SaveKeys::classicTutorialStep], 9);
    EXPECT_EQ(slot()[SaveKeys::playerStats][SaveKeys::levelUpTutorialsCompleted], (std::vector<int>{5, 6}));
}

TEST_F(RunRecordTest, ASaveRefusedDuringALevelUpIsRetriedWhenItEnds)
{
    RunProbe* board = makeScene<RunProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    open(board);
    board->score = 77;
    board->levelUpPending = true;
    board->saveGameState();
    // The save was asked for but held back, so the record does not have the new score yet.
    EXPECT_NE(classicRun()[SaveKeys::score], 77);
    board->levelUpPending = false;
    // One frame is enough. The scene remembers the refused request and repeats it from its update,
    // with no second call from the test.
    board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(classicRun()[SaveKeys::score], 77);
}

// Without a slide-back record the members of the last save with one stay; a power-up's shape
// change on top cannot be saved as a move, so nothing is offered.
TEST_F(RunRecordTest, TheUndoMembersDescribeTheNewestMoveOnly)
{
    RunProbe* board = makeScene<RunProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    // Stands for what an earlier save left behind. The values differ from the move pushed later,
    // so it is clear which of the two was kept.
    classicRun()[SaveKeys::undoMoveI] = 3;
    classicRun()[SaveKeys::undoMoveDirection] = 1;
    board->_undoAvailable = true;
    board->saveGameState();
    EXPECT_EQ(classicRun()[SaveKeys::undoOkay], true);
    EXPECT_EQ(classicRun()[SaveKeys::undoMoveI], 3);
    EXPECT_EQ(classicRun()[SaveKeys::undoMoveDirection], 1);

    MoveRecord move;
    move.axis = 0;
    move.row = 1;
    move.shift = 2;
    // With a record on the list its values are written: row 1, axis 0 and shift 2 replace the
    // planted 3 and 1.
    board->_undoSlides.push_back(move);
    board->saveGameState();
    EXPECT_EQ(classicRun()[SaveKeys::undoMoveI], 1);
    EXPECT_EQ(classicRun()[SaveKeys::undoMoveDirection], 0);
    EXPECT_EQ(classicRun()[SaveKeys::undoMoveAmount], 2);

    MoveRecord shape;
    shape.kind = 1;
    // The newest entry decides. The slide below it is still on the list, but undoing that one
    // first would skip the shape change.
    board->_undoSlides.push_back(shape);
    board->saveGameState();
    EXPECT_EQ(classicRun()[SaveKeys::undoOkay], false);
    EXPECT_EQ(classicRun()[SaveKeys::undoMoveI], 1);
}

TEST_F(RunRecordTest, TheTutorialsBoardCarriesOverAndItsOpeningEnds)
{
    slot()[SaveKeys::tutorialRun] = {{SaveKeys::score, 7}, {SaveKeys::movesCompleted, 12}, {SaveKeys::clearCounter, 4},
        {SaveKeys::lastClearType, 2}, {SaveKeys::powerUpToClear, 3}, {SaveKeys::powerUpToClearTotal, 0},
        {SaveKeys::grid, savedGrid(kF1)}};
    nlohmann::json settings = rankSettings(Rank::BronzeI, true);
    // The settings ask for a new game; this flag makes the scene start from the tutorial's run
    // instead of an empty record.
    settings[SaveKeys::fromTutorial] = true;
    RunProbe* board = makeScene<RunProbe>(GameMode::classic, settings);
    EXPECT_EQ(board->getScore(), 7);
    EXPECT_EQ(board->_moveCount, 12);
    EXPECT_EQ(board->getClearCounter(), 4);
    EXPECT_EQ(board->lastClearType, TileType::circle);
    // One tile of the stored grid is enough to show that the board was taken over and not drawn
    // anew.
    EXPECT_EQ(board->getTile(3, 0)->getType(), TileType::square);
    EXPECT_EQ(board->getPowerUpSlots().goal, board->getPowerUpChargeGoal());
    EXPECT_EQ(board->getPowerUpSlots().progress, 0);
    // Up to 64 frames, one second, for the opening to finish by itself; the loop ends at the first
    // one counted.
    for (int frame = 0; frame < 64 && board->openings == 0; ++frame)
        board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->openings, 1);
}

TEST_F(RunRecordTest, TheTutorialsProgressIsReadForClassicRunsOnly)
{
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::classicTutorialStep] = 12;
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::advancedTutorialForMatch] = true;
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::levelUpTutorialsCompleted] = {5};
    // The stats above are in place before this scene is built, because it reads them while
    // loading.
    classicRun() = savedRun(kF1, Rank::BronzeII);
    RunProbe* classic = continueRun(GameMode::classic, Rank::BronzeII);
    EXPECT_EQ(classic->classicTutorialStep, 12);
    EXPECT_TRUE(classic->advancedTutorialForMatch);
    EXPECT_EQ(classic->levelUpTutorialsCompleted, std::vector<int>{5});

    slot()[SaveKeys::casualRun] = savedRun(kF1, Rank::BronzeII);
    RunProbe* casual = continueRun(GameMode::casual, Rank::BronzeII);
    // The stats still hold 12 and true, so 0 and false show that a casual run does not look at
    // them.
    EXPECT_EQ(casual->classicTutorialStep, 0);
    EXPECT_FALSE(casual->advancedTutorialForMatch);
    // The list of finished level-up lessons is the exception: both modes read it.
    EXPECT_EQ(casual->levelUpTutorialsCompleted, std::vector<int>{5});
}

// The application's background step saves the slot document; the run as it stands goes into
// it first, so closing the window and starting again continues the same board.
TEST_F(RunRecordTest, LeavingForTheBackgroundKeepsTheRunAsItStands)
{
    classicRun() = savedRun(kF1, Rank::BronzeII);
    RunProbe* board = continueRun(GameMode::classic, Rank::BronzeII);
    open(board);
    // The slide makes the board differ from the planted grid, so the later comparison cannot pass
    // on the old record.
    RunFinger finger(board, 1, 3);
    finger.moveBy(0.0f, 1.0f);
    finger.release();
    settle(board);
    // Set by hand with no frame or save after it, so only the event below can put 64 into the
    // record.
    board->score = 64;
    const std::vector<int> grid = boardTypes(board);
    // The save happens inside the dispatch: the record is checked straight away, without a frame
    // in between.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SaveKeys::onApplicationResignFocus);
    EXPECT_EQ(classicRun()[SaveKeys::score], 64);

    RunProbe* again = continueRun(GameMode::classic, Rank::BronzeII);
    EXPECT_EQ(again->getScore(), 64);
    EXPECT_EQ(boardTypes(again), grid);
}

// A stored run continued and saved again comes out the same to the byte, tutorial progress
// and all: stored files are read by key and value, so a renamed member, a changed type or a
// member left unwritten would lose part of a player's run.
TEST_F(RunRecordTest, AStoredRunIsWrittenBackAsItWasRead)
{
    const nlohmann::json stored = storedRun();
    classicRun() = stored;
    nlohmann::json& stats = *GameDataManager::getInstance()->getPlayerStats();
    stats[SaveKeys::classicTutorialStep] = 9;
    stats[SaveKeys::advancedTutorialForMatch] = true;
    stats[SaveKeys::levelUpTutorialsCompleted] = {5, 6};
    // A copy of the values, since the keys are erased from the live stats below.
    const nlohmann::json storedStats = stats;
    RunProbe* board = continueRun(GameMode::classic, Rank::SilverI);
    ASSERT_FALSE(board->newGame);
    // Emptied after loading, so each member found later was written by this save and is not a
    // leftover of the stored run. The tutorial keys are erased for the same reason.
    classicRun() = nlohmann::json::object();
    for (const std::string* key : {&SaveKeys::classicTutorialStep, &SaveKeys::advancedTutorialForMatch,
             &SaveKeys::levelUpTutorialsCompleted})
        stats.erase(*key);
    board->saveGameState();
    // Comparing text is stricter than comparing values: 1 and 1.0 are equal as JSON values but are
    // written differently. Keys come out sorted, so the order in which the scene writes them does
    // not matter.
    EXPECT_EQ(classicRun().dump(), stored.dump());
    EXPECT_EQ(slot()[SaveKeys::playerStats], storedStats);
}

} // namespace
} // namespace engine::test
