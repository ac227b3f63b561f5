/*
 * Checks how a classic run on a four by four board moves from its opening deal through clears,
 * fill rects and crosses to level-ups and rank-ups. Some tests hand runs straight to onMatched,
 * onClearRuns or clearInSecondPhase, so that counters can be compared with exact numbers; others
 * place real tiles, resolve them and let settle play the result out. State reaches a scene through
 * the rank settings, the save slot, the stored tutorial flags and the RankData singleton, so these
 * are prepared before makeScene. Row 0 is the bottom of the board, and a level's number in the
 * Bronze II tests is its completed specials plus two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/modes/classic/ClassicLevelGeometry.h"
#include "game/visual/FillRect.h"
#include "tests/game/modes/classic/ClassicSceneFixture.h"

namespace engine::test {
namespace {

using LevelTest = ClassicSceneTest;

// Lists the tiles row by row from row 0. The pointers describe the board at the time of the call,
// so the tests ask for a new list after play that may have replaced tiles.
std::vector<ArtifactTile*> tilesOf(ProbeClassicScene* board)
{
    std::vector<ArtifactTile*> tiles;
    for (int row = 0; row < board->getRows(); ++row)
        for (int column = 0; column < board->getColumns(); ++column)
            tiles.push_back(board->getTile(row, column));
    return tiles;
}

// Looks only to the right of and upwards from each cell, which is enough because a line of three
// is found from its leftmost or lowest tile.
bool threeWholeInALine(ProbeClassicScene* board)
{
    // Dereferences the tile without a null check, so the bounds tests below have to come before
    // the calls that look further along the row or column.
    const auto type = [board](int r, int c) { return static_cast<int>(board->getTile(r, c)->getType()); };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // With four columns, c + 2 < 4 lets only columns 0 and 1 start a run, giving 0 to 2 or
            // 1 to 3. The short circuit keeps type() away from column 4.
            if (c + 2 < 4 && type(r, c) == type(r, c + 1) && type(r, c) == type(r, c + 2))
                return true;
            if (r + 2 < 4 && type(r, c) == type(r + 1, c) && type(r, c) == type(r + 2, c))
                return true;
        }
    return false;
}

// A run of three along the bottom row from column 0, built from the board's own tiles.
std::vector<ClearTile> bottomRun(ProbeClassicScene* board, int length = 3)
{
    // The entries hold pointers to the tiles now on the board. Build a new run after a settle
    // instead of keeping an old one, because the refill may have dealt other tiles into those
    // cells.
    std::vector<ClearTile> run;
    for (int column = 0; column < length; ++column)
        run.push_back({board->getTile(0, column), 0, column, 0});
    return run;
}

// The check is repeated over twelve new boards because a single deal could lack a line of three by
// chance. The scene isn't settled, so the whole opening is still waiting: 16 queued drops for 4 x
// 4 cells, and tiles that stay hidden until they drop.
TEST_F(LevelTest, NewRunsOpenWithoutThreeInALineAndDropTheBoardIn)
{
    for (int round = 0; round < 12; ++round) {
        ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeIII, true));
        EXPECT_FALSE(threeWholeInALine(board)) << round;
        EXPECT_EQ(board->_openingDropQueue.size(), 16u);
        for (ArtifactTile* tile : tilesOf(board))
            EXPECT_FALSE(tile->isVisible());
    }
}

TEST_F(LevelTest, ARestoredBoardKeepsItsTilesWithinWhatANewTileMayShow)
{
    // Entries are stored row by row, so index i lands in row i / 4, column i % 4. Index 5 is
    // therefore the tile read back at (1, 1).
    nlohmann::json grid = nlohmann::json::array();
    for (int i = 0; i < 16; ++i)
        grid.push_back({{"type", i % 4}, {"splitType", 15}, {"splitLayout", -1}, {"number", 2},
            {"firstBlockedDirection", -1}, {"specialType", 0}, {"connectionDirection", 0}});
    // These three entries hold values a new tile may not show. Loading is expected to pull 7 down
    // to 3 and raise -5 to -1, while special type 2 falls back to 0.
    grid[0]["number"] = 7;
    grid[1]["number"] = -5;
    grid[2]["specialType"] = 2;
    slot()[SaveKeys::classicRun] = {{"score", 40}, {"clearCounter", 5}, {"clearsToNextSpecial", 29},
        {"specialsCompleted", 1}, {"grid", grid}, {"rank", 2}};
    // The slot was written by hand, so the current singleton is dropped and the scene works with
    // one created after the write.
    RankData::destroyInstance();
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeIII, false));
    EXPECT_EQ(board->getScore(), 40);
    EXPECT_EQ(board->getSpecialsCompleted(), 1);
    EXPECT_EQ(board->getTile(0, 0)->getNumber(), 3);
    EXPECT_EQ(board->getTile(0, 1)->getNumber(), -1);
    EXPECT_EQ(board->getTile(0, 2)->getState().specialType, 0);
    // An entry with nothing out of range keeps its type: 5 % 4 gives 1.
    EXPECT_EQ(static_cast<int>(board->getTile(1, 1)->getType()), 5 % 4);
}

TEST_F(LevelTest, SilverRanksAddTheirFeatureTileOnceIntroduced)
{
    // Silver I: no split before its tutorial was seen, then one in layout 0 that matches
    // neither its right nor its lower neighbour.
    for (int round = 0; round < 6; ++round) {
        ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
        EXPECT_TRUE(board->getSplitTiles().empty());
    }
    // The flag has to be stored between the two loops: scenes made earlier must deal no split
    // tile, and those made from here on exactly one.
    setStat(SaveKeys::seenSplitTutorial, 1);
    for (int round = 0; round < 12; ++round) {
        ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
        const auto splits = board->getSplitTiles();
        ASSERT_EQ(splits.size(), 1u);
        // findTile reports the position through these two variables, so they mean something only
        // once it has returned true.
        int row = 0, column = 0;
        ASSERT_TRUE(board->findTile(splits[0], row, column));
        EXPECT_EQ(splits[0]->getState().splitLayout, 0);
        // A split tile in the last column or the bottom row has no neighbour there, getTile gives
        // null and the comparison is skipped. Side 2 faces right and meets the neighbour's side 1;
        // side 4 faces down and meets side 3.
        if (const ArtifactTile* right = board->getTile(row, column + 1)) {
            EXPECT_NE(splits[0]->getTypeOnSide(2), right->getTypeOnSide(1));
        }
        if (const ArtifactTile* below = board->getTile(row - 1, column)) {
            EXPECT_NE(splits[0]->getTypeOnSide(4), below->getTypeOnSide(3));
        }
    }

    // Silver III: the mystery tile waits for its tutorial; below the top row it has two covers.
    ProbeClassicScene* early = makeScene(GameMode::classic, rankSettings(Rank::SilverIII, true));
    EXPECT_TRUE(early->getType7Tiles().empty());
    setStat("didMysteryTileTutorial", 1);
    for (int round = 0; round < 12; ++round) {
        ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverIII, true));
        const auto mysteries = board->getType7Tiles();
        ASSERT_EQ(mysteries.size(), 1u);
        int row = 0, column = 0;
        ASSERT_TRUE(board->findTile(mysteries[0], row, column));
        // Row 3 is the top row, so a mystery tile in rows 0 to 2 needs two covers and one in row 3
        // needs one.
        EXPECT_EQ(mysteries[0]->getCoverCount(), row < 3 ? 2 : 1);
    }

    // Silver II: a connected pair whenever the board holds a matching neighbour pair.
    for (int round = 0; round < 6; ++round) {
        ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverII, true));
        // A deal may hold no matching neighbours, so an empty list is accepted. What must not
        // appear is a lone tile or more than one pair.
        const auto connected = board->getConnectedTiles();
        EXPECT_TRUE(connected.empty() || connected.size() == 2u);
    }
}

TEST_F(LevelTest, AnUnsplitStepMatchCountsNothing)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
    board->showTutorialStep(25);
    board->onMatched(TileType::square, bottomRun(board), 0);
    board->onClearRuns({bottomRun(board)}, 0, 0, true, 0, 0);
    EXPECT_EQ(board->getClearCounter(), 0);
    EXPECT_EQ(board->getScore(), 0);
    board->showTutorialStep(0);
    // Starts the chain again, so that the score below is that of a first run and isn't affected by
    // the run handed over during the step.
    board->_chainRuns = 0;
    board->onMatched(TileType::square, bottomRun(board), 0);
    board->onClearRuns({bottomRun(board)}, 0, 0, true, 0, 0);
    EXPECT_EQ(board->getClearCounter(), 1);
    // Silver I scores with the rank factor: trunc(2 x 3 x 1.25).
    EXPECT_EQ(board->getScore(), 7);
}

TEST_F(LevelTest, MatchingTheCrossCompletesTheLevel)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    settle(board);
    // The counters get values other than zero, since the resets checked below would otherwise pass
    // even if onMatched left them alone.
    board->clearCounter = 12;
    board->clearRectCounter = 1;
    board->nextFillRect = 1;
    board->rectsFillRequests = 1;
    board->_rectLineRecords.push_back({});
    const std::vector<ClearTile> run = bottomRun(board);
    // The run's tiles are already clearing when the match is reported, as the sweep checked below
    // concerns just the tiles outside the run.
    for (const ClearTile& cell : run)
        cell.tile->startClear(0.2f);
    board->onMatched(TileType::cross, run, 0);
    // onMatched does the bookkeeping at once, but the level-up itself stays pending. Until it has
    // been handled the board counts as busy and refuses to save, which the last two checks of this
    // scene confirm.
    EXPECT_TRUE(board->levelUpPending);
    EXPECT_EQ(board->getSpecialsCompleted(), 1);
    EXPECT_EQ(board->getClearCounter(), 0);
    EXPECT_EQ(board->getClearRectCounter(), 0);
    EXPECT_EQ(board->nextFillRect, 0);
    // The goal for the following level is already in place, worked out with one special completed.
    EXPECT_EQ(board->getClearsToNextSpecial(), 29);
    EXPECT_EQ(board->rectsFillRequests, 0);
    // The only record left is the line to the rank's first level circle.
    ASSERT_EQ(board->_rectLineRecords.size(), 1u);
    EXPECT_TRUE(board->_rectLineRecords.front().info.toRankLevel);
    // Two fill rects leave before the banner: 0.5 + 0.35.
    EXPECT_FLOAT_EQ(board->levelClearedDelay, 0.85f);
    // Every tile not in the run gets a move from it.
    EXPECT_EQ(board->_tileSweeps.size(), 13u);
    // 16 tiles less the 3 of the run leave 13 moves. One of them is marked noTrail, so 12 draw a
    // trail.
    const auto trails = std::count_if(board->_tileSweeps.begin(), board->_tileSweeps.end(),
        [](const TileSweep& sweep) { return !sweep.noTrail; });
    EXPECT_EQ(trails, 12);
    EXPECT_TRUE(board->isBusy());
    EXPECT_FALSE(board->canSaveGame());

    ProbeClassicScene* waiting = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    // The corner cell (3, 3) lies outside the bottom run. With a special tile set and nextFillRect
    // left at its starting value, the 0.5 part drops out and the banner waits 0.35.
    waiting->rectSpecialTile = waiting->getTile(3, 3);
    waiting->onMatched(TileType::cross, bottomRun(waiting), 0);
    EXPECT_FLOAT_EQ(waiting->levelClearedDelay, 0.35f);
}

// Follows two crosses through settle, which carries out the level-up that onMatched leaves
// pending. The first ends a level inside the rank and the second reaches the rank's goal.
TEST_F(LevelTest, TheCompletedLevelIsHandledOnceTheBoardSettles)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    settle(board);
    board->onMatched(TileType::cross, bottomRun(board), 0);
    settle(board);
    EXPECT_FALSE(board->levelUpPending);
    // Bronze II asks for two levels: this one was the first.
    EXPECT_EQ(board->rankUps, 0);
    EXPECT_EQ(RankData::getInstance()->levelsCleared, 1);
    // One completed special makes this level 3, and the display has been laid out again with three
    // rects in place of two.
    EXPECT_EQ(board->fillRects.size(), 3u);
    // The run is collected again because the settle above has let the board play on since the
    // first cross.
    board->onMatched(TileType::cross, bottomRun(board), 0);
    settle(board);
    EXPECT_EQ(board->rankUps, 1);
}

// A new Bronze II run starts at level 2. The first clear sends one line and asks for nothing; the
// second completes the row, requests the fill and sets both counters back to 0 while two line
// records remain.
TEST_F(LevelTest, LevelTwoFillsItsRowOfTwoRects)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    ASSERT_EQ(board->fillRects.size(), 2u);
    // Puts the board straight into its second phase, without clearing a whole level line first.
    board->specialReady = true;
    board->clearInSecondPhase(bottomRun(board), 0);
    EXPECT_EQ(board->rectsFillRequests, 0);
    EXPECT_EQ(board->_rectLineRecords.size(), 1u);
    board->clearInSecondPhase(bottomRun(board), 0);
    EXPECT_EQ(board->rectsFillRequests, 1);
    EXPECT_EQ(board->getClearRectCounter(), 0);
    EXPECT_EQ(board->nextFillRect, 0);
    EXPECT_EQ(board->_rectLineRecords.size(), 2u);
    // Refilling has to wait while a fill request is open, because the level's cross is still to be
    // placed on a tile.
    EXPECT_FALSE(board->canRefillCells());
}

TEST_F(LevelTest, LevelNineLaysItsRectsInTwoSmallerRows)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    // Measured while the level 2 row still exists. The height is kept as a plain number because
    // placeRectLineFill lays out new rects for the level set next.
    const float oneRowSide = board->fillRects.front()->getScaledSize().height;
    board->specialsCompleted = 7;
    board->placeRectLineFill();
    ASSERT_EQ(board->fillRects.size(), 9u);
    // Rects in one row share the same y, so comparing with the first rect counts its row: 4 of the
    // 9, which leaves 5 for the other row.
    const float y0 = board->fillRects[0]->getPositionY();
    const auto firstRow = std::count_if(board->fillRects.begin(), board->fillRects.end(),
        [y0](const FillRect* rect) { return rect->getPositionY() == y0; });
    EXPECT_EQ(firstRow, 4);
    EXPECT_NEAR(board->fillRects.front()->getScaledSize().height, oneRowSide * ClassicLevelGeometry::kSmallRectScale,
        0.5f);
}

// Walks through the 14 clears of level 14. The first 9 only count down, since 14 - 5 = 9, and the
// last 5 each send a line to one of the five rects.
TEST_F(LevelTest, LevelFourteenCountsDownBeforeItsLastFiveClearsLightTheRects)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    board->specialsCompleted = 12;
    board->placeRectLineFill();
    ASSERT_EQ(board->fillRects.size(), 5u);
    ASSERT_NE(board->specialMarkers[0], nullptr);
    EXPECT_EQ(board->specialMarkers[0]->getString(), "14");
    board->specialReady = true;
    // Eight clears take the marker from 14 to 6, and none of them may record a line.
    for (int clear = 1; clear <= 8; ++clear)
        board->clearInSecondPhase(bottomRun(board), 0);
    EXPECT_EQ(board->specialMarkers[0]->getString(), "6");
    EXPECT_TRUE(board->_rectLineRecords.empty());
    // The ninth clear ends the countdown: both markers give way to the rects. It lights none
    // itself, so the records are still empty.
    board->clearInSecondPhase(bottomRun(board), 0);
    EXPECT_FALSE(board->specialMarkers[0]->isVisible());
    EXPECT_FALSE(board->specialMarkers[1]->isVisible());
    EXPECT_TRUE(board->fillRectsShown);
    EXPECT_TRUE(board->_rectLineRecords.empty());
    // Clears 10 to 13 light four rects. One is still missing, so no fill may be requested yet.
    for (int clear = 10; clear <= 13; ++clear)
        board->clearInSecondPhase(bottomRun(board), 0);
    EXPECT_EQ(board->_rectLineRecords.size(), 4u);
    EXPECT_EQ(board->rectsFillRequests, 0);
    // Clear 14 lights the fifth rect, which raises the request and starts the rect counter again.
    board->clearInSecondPhase(bottomRun(board), 0);
    EXPECT_EQ(board->_rectLineRecords.size(), 5u);
    EXPECT_EQ(board->rectsFillRequests, 1);
    EXPECT_EQ(board->getClearRectCounter(), 0);
}

TEST_F(LevelTest, ARefusedTileKindStaysAtTheEndOfTheBag)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverI, true));
    // Kinds are drawn from the end of the bag. With the second flag off, kind 2 is refused: the
    // caller gets 0 and the bag keeps both entries. With the flag on, 2 is handed out and removed.
    board->bag = {0, 2};
    EXPECT_EQ(board->takeTileKind(true, false, Rank::SilverI), 0);
    EXPECT_EQ(board->bag, (std::vector<int>{0, 2}));
    EXPECT_EQ(board->takeTileKind(true, true, Rank::SilverI), 2);
    EXPECT_EQ(board->bag, (std::vector<int>{0}));
    // The first flag does the same for kind 1. Refused, it yields 0 and stays; allowed, it is
    // drawn and leaves the bag empty.
    board->bag = {1};
    EXPECT_EQ(board->takeTileKind(false, false, Rank::SilverI), 0);
    EXPECT_EQ(board->takeTileKind(true, false, Rank::SilverI), 1);
    EXPECT_TRUE(board->bag.empty());
}

// A level played on the classic board that is not the player's run leaves that run alone.
TEST_F(LevelTest, AGuestLevelNeverTouchesThePlayersRunOrRank)
{
    // The player's own run, saved rank and rank record get recognisable values first, so that a
    // write from the guest level would show up as a difference.
    slot()[SaveKeys::classicRun] = {{"score", 900}, {"rank", 4}, {"levelsCleared", 2}};
    RankData::setSavedRank(4);
    RankData::destroyInstance();
    (*GameDataManager::getInstance()->getClassicRankRecord(Rank::BronzeI))["runs"] = 3;
    // A full copy of the slot, taken after the last preparation and before the guest scene exists.
    // Taken earlier, it would differ from the slot without any fault of the scene.
    const nlohmann::json before = slot();
    ProbeClassicScene* board = makeScene<GuestClassicScene>(GameMode::classic, {{"newGame", true}});
    EXPECT_EQ(board->getRunRank(), Rank::BronzeI);
    settle(board);
    board->onMatched(TileType::square, bottomRun(board), 0);
    board->onClearRuns({bottomRun(board)}, 0, 0, true, 0, 0);
    board->onMatched(TileType::cross, bottomRun(board), 0);
    settle(board);
    // Saving is requested outright as well, so the test doesn't depend on whether play alone would
    // have led to a save.
    board->saveGameState();
    // Shows that the clears really counted in the guest level; without it, a scene that ignored
    // them would pass the checks below too.
    EXPECT_GT(board->getScore(), 0);
    EXPECT_EQ(slot()[SaveKeys::classicRun], before[SaveKeys::classicRun]);
    // A missing entry reads as null on both sides, so the comparison holds whether or not the slot
    // had one.
    EXPECT_EQ(slot()["classic"], before.value("classic", nlohmann::json()));
    EXPECT_EQ(RankData::getSavedRank(), 4);
    EXPECT_EQ(RankData::getInstance()->rank, static_cast<Rank>(4));
    EXPECT_EQ(board->rankUps, 0);
}

TEST_F(LevelTest, TheBoardPlaysThroughItsOpeningAndRefills)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::SilverIII, true));
    settle(board);
    EXPECT_FALSE(board->isBusy());
    for (ArtifactTile* tile : tilesOf(board))
        EXPECT_TRUE(tile->isVisible());
    // Three squares along the bottom row clear as a run; the classic refill deals new tiles.
    for (int column = 0; column < 3; ++column)
        board->recreateTile(TileType::square, 0, column, 0, false, false, true);
    // The checks that follow use lower bounds, because the placed squares may also complete lines
    // with the dealt tiles above or beside them.
    board->resolveMatchesNow(0);
    EXPECT_GT(board->getScore(), 0);
    EXPECT_GE(board->getClearCounter(), 1);
    settle(board);
    EXPECT_FALSE(board->isBusy());
    // The refill draws from the bags, and at least one of the two must still hold kinds
    // afterwards.
    EXPECT_FALSE(board->bag.empty() && board->breatherBag.empty());
    for (ArtifactTile* tile : tilesOf(board))
        EXPECT_FALSE(tile->isClearing());
}

// The special's tile was cleared before its line arrived: no cross appears, but the goal
// display comes back for the rest of the level.
TEST_F(LevelTest, ASpecialWhoseTileIsGoneStillBringsTheDisplayBack)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    settle(board);
    board->specialReady = true;
    // This tile is created but never placed on the grid, which is how a special looks once its
    // tile has been cleared.
    ArtifactTile* gone = ArtifactTile::createWhole(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::square,
        0, Size(10, 10), 2, MoveDirection::none, 1.0f, 5, {});
    board->rectSpecialTile = gone;
    board->onRectLineSpecialReachedGoal(0);
    EXPECT_EQ(board->rectSpecialTile, nullptr);
    EXPECT_TRUE(board->getType7Tiles().empty());
    int crosses = 0;
    for (ArtifactTile* tile : tilesOf(board))
        crosses += tile->getType() == TileType::cross ? 1 : 0;
    EXPECT_EQ(crosses, 0);
    EXPECT_TRUE(board->fillRectsShown);
    for (FillRect* rect : board->fillRects)
        EXPECT_TRUE(rect->isVisible());

    // On the grid, the tile turns into the level's cross.
    board->rectSpecialTile = board->getTile(2, 2);
    // The same call with a tile that is on the grid. The result is read through getTile again, as
    // the cell may hold another tile object afterwards.
    board->onRectLineSpecialReachedGoal(0);
    EXPECT_EQ(board->getTile(2, 2)->getType(), TileType::cross);
}

// After the tutorial hands its board over, the power-up boxes come from the tutorial's run.
TEST_F(LevelTest, TheTutorialsBoxesCarryOverFromItsOwnRun)
{
    nlohmann::json grid = nlohmann::json::array();
    // Shifting the pattern by one in each row keeps equal types apart, so the board holds no line
    // to clear. Row 0 reads 0, 1, 2, 0 and row 1 starts with (4 + 1) % 3 = 2, the value checked at
    // (1, 0).
    for (int i = 0; i < 16; ++i)
        grid.push_back({{"type", (i + i / 4) % 3}, {"splitType", 15}, {"splitLayout", -1}, {"number", 2},
            {"firstBlockedDirection", -1}, {"specialType", 0}, {"connectionDirection", 0}});
    // The left box is charged with type 1, the triangle, and ends up in slot 0. The right one is
    // stored as not enabled, so slot 2 must stay uncharged although it has a type.
    slot()[SaveKeys::tutorialRun] = {{"grid", grid}, {"powerUpLeftType", 1}, {"powerUpLeftEnabled", true},
        {"powerUpRightType", 6}, {"powerUpRightEnabled", false}};
    nlohmann::json settings = rankSettings(Rank::BronzeIII, true);
    settings[SaveKeys::fromTutorial] = true;
    ProbeClassicScene* board = makeScene(GameMode::classic, settings);
    // The board is taken over as it stands, so no tile is queued to drop in, even though the
    // settings ask for a new game.
    EXPECT_TRUE(board->_openingDropQueue.empty());
    EXPECT_EQ(static_cast<int>(board->getTile(1, 0)->getType()), 2);
    const auto& slots = board->getPowerUpSlots().slots;
    EXPECT_TRUE(slots[0].charged);
    EXPECT_EQ(slots[0].type, PowerUpType::triangle);
    EXPECT_FALSE(slots[2].charged);
}

// The rank's last level hands the run to the next rank, saved first even though a rank-up
// refuses ordinary saves.
TEST_F(LevelTest, TheRanksLastLevelStartsTheNextRank)
{
    std::vector<nlohmann::json> started;
    SceneRoutes::Table routes;
    // The replacement route only records what it was asked to start and returns no scene, so the
    // test can inspect the handover and the old board stays in use.
    routes.classicGame = [&started](GameMode mode, const nlohmann::json& settings) {
        EXPECT_EQ(mode, GameMode::classic);
        started.push_back(settings);
        return static_cast<Scene*>(nullptr);
    };
    SceneRoutes::Substitution substitution(routes);
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeI, true));
    // Elsewhere it is enough to count rank-ups; here the rank-up has to run through to the route.
    board->realRankUp = true;
    settle(board);
    board->onMatched(TileType::cross, bottomRun(board), 0);
    board->onClearRuns({bottomRun(board)}, 0, 0, true, 0, 0);
    settle(board);
    // The celebration ends in the rank-up pages; leaving them starts the next rank.
    EXPECT_TRUE(started.empty());
    board->popUps()->popAllPopUps();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].value(SaveKeys::configRank, -1), 1);
    EXPECT_TRUE(started[0].value(SaveKeys::newGame, false));
    EXPECT_TRUE(started[0].value(SaveKeys::rankedUp, false));
    EXPECT_EQ(slot()[SaveKeys::classicRun].value(SaveKeys::score, -1), board->getScore());
    EXPECT_EQ(slot()[SaveKeys::classicRun].value(SaveKeys::specialsCompleted, -1), 1);
}

// A full level line opens the second phase once its banner has gone; a full row of rects then turns a refilled tile
// into the cross that completes the level.
TEST_F(LevelTest, AFullRowOfRectsBringsTheLevelsCross)
{
    ProbeClassicScene* board = makeScene(GameMode::classic, rankSettings(Rank::BronzeII, true));
    settle(board);
    // Leaves the level line one clear short, so the next cleared row fills it.
    board->clearCounter = board->getClearsToNextSpecial() - 1;
    // Forces three squares into the bottom row before each clear, so the outcome doesn't depend on
    // which tiles the refill dealt there.
    const auto clearBottomRow = [board] {
        for (int column = 0; column < 3; ++column)
            board->recreateTile(TileType::square, 0, column, 0, false, false, true);
        board->resolveMatchesNow(0);
        settle(board);
    };
    clearBottomRow();
    // The full line erases and its banner opens the second phase.
    for (int frame = 0; frame < 600 && !board->specialReady; ++frame)
        board->stepFrame(1.0f / 64.0f);
    EXPECT_TRUE(board->specialReady);
    EXPECT_TRUE(board->fillRectsShown);
    for (FillRect* rect : board->fillRects)
        EXPECT_TRUE(rect->isVisible());
    // Level 2: two clears of the second phase fill the row.
    for (int clear = 0; clear < 2 && !board->levelUpPending; ++clear)
        clearBottomRow();
    int crosses = 0;
    for (ArtifactTile* tile : tilesOf(board))
        crosses += tile->getType() == TileType::cross ? 1 : 0;
    EXPECT_GE(crosses, 1);
    // The request has been used up and the chosen tile released, so nothing keeps the board busy
    // any longer.
    EXPECT_EQ(board->rectsFillRequests, 0);
    EXPECT_EQ(board->rectSpecialTile, nullptr);
    EXPECT_FALSE(board->isBusy());
}

} // namespace
} // namespace engine::test
