/*
 * Checks how a board scene resolves matches on small scripted boards: which runs clear, which
 * sounds play, how tiles fall, when cells refill and how sweeps reward nearby tiles. A test
 * resolves its board at once or steps frames until the opening drop resolves it, then reads the
 * scene's queues and recorded calls. The scene subclass takes over the sound, clear and fill hooks
 * and only records them, while matches and saves are recorded and still passed to the base class.
 * A resolution fills the queues and later frames empty them, so what a check sees depends on when
 * it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/GridOverlay.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/visual/FourCurveEffectNode.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileClearNode.h"
#include "tests/game/board/TileTokens.h"
#include "tests/game/board/BoardSceneTest.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/FrameStep.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using tilvan::test::kFrameStep;
using Board = std::vector<std::string>;

// F3: squares along the bottom row and up the left column, sharing the corner.
const Board kF3{"2,3,2,3", "0,2,3,2", "0,3,2,3", "0,0,0,1"};
// A row of four squares along the bottom and two squares above it, at (2, 2) and (3, 3).
const Board kFourAndTwo{"1,2,3,0", "2,3,0,1", "3,1,2,3", "0,0,0,0"};
// F4: a 7 and two 8s along the top row.
const Board kF4{"7,8,8,1", "2,3,2,3", "3,2,3,2", "2,3,2,3"};
// Squares along rows 0 and 2 of the three left columns.
const Board kTwoRows{"1,2,3,0", "0,0,0,2", "2,3,1,3", "0,0,0,3"};

// A board built from test tokens (top row first), dropped in or shown at once, that keeps
// what the matching tells the mode.
class MatchBoardScene : public BaseGameScene {
public:
    // The board text has to be in place before init runs, because createInitialTiles reads it from
    // _board.
    MatchBoardScene(Board board, bool dropIn) : _board(std::move(board)), _dropIn(dropIn) {}

    void createInitialTiles() override
    {
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        // The empty braces set every cell to null, so a cell whose token is lacking stays null
        // instead of holding an undefined pointer.
        for (int row = 0; row < _rows; ++row)
            _grid[row] = new ArtifactTile*[_columns]{};
        for (int row = 0; row < _rows; ++row) {
            // The text is written top row first while row 0 is the bottom one, so the index is
            // flipped: with four rows, row 0 reads _board[3] and row 3 reads _board[0].
            std::stringstream line(_board[static_cast<std::size_t>(_rows - 1 - row)]);
            std::string token;
            // The column test stops at the grid's width, and a line with too few tokens ends the
            // loop early. Splitting at commas leaves a token such as 6/1:2 whole.
            for (int column = 0; column < _columns && std::getline(line, token, ','); ++column) {
                const TileState s = parseTileToken(token);
                ArtifactTile* tile = ArtifactTile::create(skin, s.type, s.splitType, s.splitLayout, s.specialType,
                    Size(_tileSize, _tileSize), s.number, s.firstBlockedDirection, _unit, zOrder::tile,
                    tileCallbacks());
                tile->setCoverCount(s.coverCount);
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(Vec2(cellX(column), cellY(row)));
                if (_dropIn) {
                    // A dropped tile starts hidden and is queued in the order it is built: bottom
                    // row first, left to right.
                    tile->setVisible(false);
                    _openingDropQueue.push_back(tile);
                }
                addChild(tile, zOrder::tile);
                _grid[row][column] = tile;
            }
        }
    }

    // Records the run, then lets the base class react so that its own counting goes on. Runs
    // arrive here before they are joined, so an L shape shows up as two runs sharing a cell.
    void onMatched(TileType type, const std::vector<ClearTile>& run, int direction) override
    {
        matched.push_back(run);
        BaseGameScene::onMatched(type, run, direction);
    }
    // Receives the runs after those sharing a cell are joined, so an L shape arrives as one run.
    // Calls without runs are not kept, which lets a test take clearedRuns.size() as the number of
    // clearing resolutions. The base version is not called.
    void onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int, int, bool, int, int) override
    {
        if (!runs.empty())
            clearedRuns.push_back(runs);
    }
    void playBoardSound(int id) override { sounds.push_back(id); }
    // Ends the chain here: the base version is not called, so a test sees the fill reported and
    // nothing that would follow from it.
    void onFillNewTilesComplete() override { ++fills; }
    void saveGameState() override
    {
        ++saves;
        BaseGameScene::saveGameState();
    }

    bool played(int id) const { return std::find(sounds.begin(), sounds.end(), id) != sounds.end(); }
    // _clearEffects holds nodes of a general effect type, so the cast picks out the tile clears
    // and leaves other effects uncounted.
    int countEffects() const
    {
        return static_cast<int>(std::count_if(_clearEffects.begin(), _clearEffects.end(),
            [](TileEffectNode* node) { return dynamic_cast<TileClearNode*>(node) != nullptr; }));
    }
    int countCurves() const
    {
        return static_cast<int>(std::count_if(_effectNodes.begin(), _effectNodes.end(),
            [](TileEffectNode* node) { return dynamic_cast<FourCurveEffectNode*>(node) != nullptr; }));
    }

    std::vector<std::vector<ClearTile>> matched;
    // Indexed by resolution, then joined run, then tile: clearedRuns[0][0] is the first run of the
    // first clearing resolution.
    std::vector<std::vector<std::vector<ClearTile>>> clearedRuns;
    std::vector<int> sounds;
    int fills = 0;
    int saves = 0;

    using BaseGameScene::_clearEffects;
    using BaseGameScene::_effectNodes;
    using BaseGameScene::_gridOverlay;
    using BaseGameScene::_liftedTiles;
    using BaseGameScene::_matchesResolved;
    using BaseGameScene::_pendingTiles;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_selectedTile;
    using BaseGameScene::_shakeLevel;
    using BaseGameScene::_tileFalls;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_tileRewrites;
    using BaseGameScene::_tileSweeps;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoRecords;
    using BaseGameScene::_undoSlides;

private:
    Board _board;
    bool _dropIn;
};

class BaseGameSceneMatchingTest : public BoardSceneTest {
protected:
    // Replaces the current board. The old scene is emptied and released first, so a test can call
    // this in a loop, but pointers to an earlier board or its tiles must not be used afterwards.
    MatchBoardScene* makeBoard(const Board& board, bool dropIn = false,
        const nlohmann::json& config = nlohmann::json::object())
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        scene->retain();
        auto* made = new MatchBoardScene(board, dropIn);
        EXPECT_TRUE(made->init(config));
        // Hands the reference from new to the autorelease pool, so that the scene is the board's
        // lasting owner.
        made->autorelease();
        scene->addChild(made);
        return made;
    }

    // Frames until the board has refilled and settled, at most a few seconds.
    static void settle(MatchBoardScene* board)
    {
        // isBusy is not relied on alone: queued sweeps and running clear effects are tested as
        // well. The cap of 600 frames ends the loop on a board that never settles, and the
        // caller's checks then show it.
        for (int frame = 0; frame < 600 && (board->isBusy() || !board->_tileSweeps.empty() ||
                                               !board->_clearEffects.empty());
             ++frame)
            board->update(kFrameStep);
    }

};

bool holdsCell(const std::vector<ClearTile>& run, int row, int column)
{
    return std::any_of(
        run.begin(), run.end(), [row, column](const ClearTile& cell) { return cell.row == row && cell.column == column; });
}

// The last opening tile lands on frame 43 and its landing resolves the board.
TEST_F(BaseGameSceneMatchingTest, TheOpeningDropOfF3ClearsTheLShapeAsOneRun)
{
    MatchBoardScene* board = makeBoard(kF3, true);
    // One frame before the last landing no run may be reported, even though the L is already
    // complete in the grid.
    step(board, 42);
    EXPECT_TRUE(board->matched.empty());
    step(board, 1);
    // The row run is (0, 0), (0, 1), (0, 2) and the column run (0, 0), (1, 0), (2, 0). Joined at
    // the shared corner they hold 3 + 3 - 1 = 5 tiles, hence five refill entries.
    ASSERT_EQ(board->matched.size(), 2u);
    for (const std::vector<ClearTile>& run : board->matched) {
        EXPECT_EQ(run.size(), 3u);
        EXPECT_TRUE(holdsCell(run, 0, 0));
    }
    ASSERT_EQ(board->clearedRuns.size(), 1u);
    ASSERT_EQ(board->clearedRuns[0].size(), 1u);
    EXPECT_EQ(board->clearedRuns[0][0].size(), 5u);
    for (const ClearTile& cell : board->clearedRuns[0][0])
        EXPECT_TRUE(cell.tile != nullptr && cell.tile->isClearing());
    EXPECT_EQ(board->_refillQueue.size(), 5u);
    // The sixteen landings of the opening drop, then the run's own sounds.
    std::vector<int> heard(16, 74);
    heard.insert(heard.end(), {61, 62, 64});
    EXPECT_EQ(board->sounds, heard);
    settle(board);
    step(board, 30);
    EXPECT_EQ(board->clearedRuns.size(), 1u);
    EXPECT_TRUE(board->_refillQueue.empty());
    EXPECT_EQ(board->fills, 1);
    EXPECT_FALSE(board->isBusy());
}

TEST_F(BaseGameSceneMatchingTest, TheMysteryRunOfF4IsUncoveredWhenTheLastTileLands)
{
    MatchBoardScene* board = makeBoard(kF4, true);
    step(board, 43);
    const MatchCounters& counters = board->getMatchCounters();
    // The 7 and both 8s count as three matched mystery tiles and are uncovered in place: nothing
    // is reported to onMatched, cleared or queued for refill.
    EXPECT_EQ(counters.mysteryMatches, 3);
    EXPECT_EQ(counters.uncovered, 3);
    EXPECT_TRUE(board->matched.empty());
    EXPECT_EQ(board->countEffects(), 0);
    EXPECT_TRUE(board->_refillQueue.empty());
    // Types below 4 are square, triangle, circle and hexagon, so none of the three cells still
    // holds a 7 or an 8.
    for (int column = 0; column < 3; ++column)
        EXPECT_LT(static_cast<int>(board->getTile(3, column)->getType()), 4) << column;
    // Scans the uncovered board again by hand, in both directions and with fresh counters, to show
    // that the three new types did not form a run themselves. The fixed seed keeps the scan
    // repeatable.
    ScanGrid grid = board->makeScanGrid();
    MatchPass pass;
    MatchCounters none;
    std::mt19937 random(1);
    for (int direction : {0, 1})
        scanForMatches(grid, direction, false, ScanRules{}, random, pass, none);
    EXPECT_TRUE(pass.events.empty());
}

TEST_F(BaseGameSceneMatchingTest, MatchSoundsFollowTheRunsOfThePass)
{
    struct Case {
        const char* what;
        Board board;
        nlohmann::json config;
        std::vector<int> sounds;
    };
    // A row of four starts with 66 in place of 61, and 67 is heard only in the case with squares
    // elsewhere on the board. With fourInARowEnabled off, the same row gives 61 and 62. The run of
    // crosses starts with 68.
    const Case cases[] = {
        {"an L of five", kF3, nlohmann::json::object(), {61, 62, 64}},
        {"two runs", kTwoRows, nlohmann::json::object(), {61, 62, 63}},
        {"a row of four, squares elsewhere", kFourAndTwo, nlohmann::json::object(), {66, 67, 62}},
        {"a row of four alone", {"1,2,3,1", "2,3,1,2", "3,1,2,3", "0,0,0,0"}, nlohmann::json::object(), {66, 62}},
        {"a row of four, the check off", {"1,2,3,1", "2,3,1,2", "3,1,2,3", "0,0,0,0"},
            nlohmann::json{{"fourInARowEnabled", false}}, {61, 62}},
        {"crosses", {"1,2,3,6", "2,3,1,2", "3,6/1:2,2,3", "6,6,6,1"}, nlohmann::json::object(), {68, 62}},
    };
    for (const Case& c : cases) {
        MatchBoardScene* board = makeBoard(c.board, false, c.config);
        board->resolveMatchesNow(0);
        EXPECT_EQ(board->sounds, c.sounds) << c.what;
    }
}

// The whole cross in the corner goes with the run; the split's cross half faces up and stays.
TEST_F(BaseGameSceneMatchingTest, ACrossRunClearsWholeCrossesOnly)
{
    // Row 0 holds three whole crosses, (3, 3) a fourth, and (1, 1) a split with a cross half. The
    // clear takes 3 + 1 = 4 tiles, the refill count checked at the end.
    MatchBoardScene* board = makeBoard({"1,2,3,6", "2,3,1,2", "3,6/1:2,2,3", "6,6,6,1"});
    ArtifactTile* split = board->getTile(1, 1);
    board->resolveMatchesNow(0);
    EXPECT_TRUE(board->getTile(3, 3)->isClearing());
    // Looked up by pointer and not by cell, since column 1 loses the cross at (0, 1) and the tiles
    // above it move down.
    EXPECT_TRUE(board->getTileCell(split).found);
    EXPECT_FALSE(split->isClearing());
    EXPECT_EQ(split->getState().splitLayout, 2);
    EXPECT_EQ(board->_refillQueue.size(), 4u);
}

// Runs one setup through a board with a run and one without. A clear drops all records, so undo
// ends. A quiet pass moves the waiting record to the undoable ones, which makes two, and takes a
// snapshot. Both empty the pending tiles and save once.
TEST_F(BaseGameSceneMatchingTest, AClearingPassSettlesTheMoveRecordsDifferently)
{
    for (bool clears : {true, false}) {
        MatchBoardScene* board = makeBoard(clears ? kF3 : Board{"0,1,2,3", "1,2,3,0", "2,3,0,1", "3,0,1,2"});
        board->_undoRecords.push_back(MoveRecord{});
        board->_undoSlides.push_back(MoveRecord{});
        board->_undoAvailable = true;
        board->_matchesResolved = false;
        board->_pendingTiles.push_back(board->getTile(0, 1));
        // The index is shared by all boards, so the check measures the change from here and not a
        // fixed value.
        const int snapshots = BaseGameScene::_snapshotIndex;
        board->resolveMatches(false, 0);
        EXPECT_TRUE(board->_undoRecords.empty()) << clears;
        EXPECT_EQ(board->_undoSlides.size(), clears ? 0u : 2u) << clears;
        EXPECT_EQ(BaseGameScene::_snapshotIndex, snapshots + (clears ? 0 : 1)) << clears;
        EXPECT_EQ(board->isUndoAvailable(), !clears) << clears;
        EXPECT_TRUE(board->_pendingTiles.empty());
        EXPECT_EQ(board->saves, 1);
    }
}

// The split in the corner ends a row run of triangles; with layout 3 its square half, left
// whole, then ends a column run in a second pass; with layout 0 the column run uses that half
// at once and its removal clears the whole square left by the first. Either way the two runs
// share the corner and reach the mode as one run of five naming live, clearing tiles.
TEST_F(BaseGameSceneMatchingTest, RemovedHalvesJoinTheResolutionThatUsedThem)
{
    for (const char* corner : {"0/1:3", "0/1:0"}) {
        // The corner is square first and triangle second. Triangles run from (0, 0) to (0, 2) and
        // squares from (0, 0) up to (2, 0), so the joined run again has five tiles.
        MatchBoardScene* board = makeBoard({"3,4,1,2", "0,3,4,1", "0,2,3,4", std::string(corner) + ",1,1,2"});
        board->resolveMatchesNow(0);
        EXPECT_EQ(board->matched.size(), 2u) << corner;
        ASSERT_EQ(board->clearedRuns.size(), 1u) << corner;
        ASSERT_EQ(board->clearedRuns[0].size(), 1u) << corner;
        EXPECT_EQ(board->clearedRuns[0][0].size(), 5u) << corner;
        // A splitLayout of -1 marks a whole tile, so no entry may still name the split that stood
        // in the corner at first.
        for (const ClearTile& cell : board->clearedRuns[0][0])
            EXPECT_TRUE(cell.tile->isClearing() && cell.tile->getState().splitLayout == -1) << corner;
        EXPECT_EQ(board->_refillQueue.size(), 5u) << corner;
    }
}

TEST_F(BaseGameSceneMatchingTest, AHeldTileKeepsAForcedPassFromScanning)
{
    MatchBoardScene* board = makeBoard(kF3);
    // (2, 2) lies outside the L, so it is the holding itself that stops the scan and not a missing
    // tile of the run. The state is still saved once.
    board->_selectedTile = board->getTile(2, 2);
    board->resolveMatchesNow(0);
    EXPECT_TRUE(board->matched.empty());
    EXPECT_TRUE(board->_refillQueue.empty());
    EXPECT_EQ(board->saves, 1);
    board->_selectedTile = nullptr;
}

// Rows 0 and 2 clear in the three left columns: each row-1 tile falls one cell in 0.075 s,
// each row-3 tile two in 0.15 s, starting 0.025 s after the one before it.
TEST_F(BaseGameSceneMatchingTest, TilesFallIntoClearedCellsOneAfterAnother)
{
    MatchBoardScene* board = makeBoard(kTwoRows);
    ArtifactTile* rowOne = board->getTile(1, 0);
    ArtifactTile* rowThree = board->getTile(3, 0);
    board->resolveMatchesNow(0);
    // Two surviving tiles in each of three columns give six falls, listed column by column from
    // the bottom, so k / 2 is the column and an even k the tile from row 1. For k = 3 that is
    // column 1, two rows, 0.15 s, after a delay of 0.075 s.
    ASSERT_EQ(board->_tileFalls.size(), 6u);
    int k = 0;
    for (const TileFall& fall : board->_tileFalls) {
        EXPECT_EQ(fall.fromColumn, k / 2);
        EXPECT_EQ(fall.rowsFallen, k % 2 == 0 ? 1 : 2);
        EXPECT_FLOAT_EQ(fall.fall.duration, k % 2 == 0 ? 0.075f : 0.15f);
        EXPECT_FLOAT_EQ(fall.delay.duration, 0.025f * static_cast<float>(k));
        EXPECT_NEAR(fall.distance, static_cast<float>(fall.rowsFallen) * board->_tileSize, 0.01f);
        ++k;
    }
    // The grid holds the new order at once; the falls only bring the tiles' positions after it.
    EXPECT_EQ(board->getTile(0, 0), rowOne);
    EXPECT_EQ(board->getTile(1, 0), rowThree);
    std::vector<std::pair<int, int>> queued;
    // The emptied cells gather at the top of each column, so rows 2 and 3 are queued, column by
    // column.
    for (const ClearTile& cell : board->_refillQueue)
        queued.emplace_back(cell.column, cell.row);
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 2}, {2, 3}}));
    settle(board);
    EXPECT_TRUE(board->_tileFalls.empty());
    EXPECT_FALSE(board->isBusy());
}

TEST_F(BaseGameSceneMatchingTest, APairFallingApartLosesItsLinkOnce)
{
    MatchBoardScene* board = makeBoard({"1,2,3,0", "0,3,1,2", "0,1,2,3", "0,2,3,1"});
    ArtifactTile* left = board->getTile(3, 0);
    ArtifactTile* right = board->getTile(3, 1);
    // Both tiles keep the link, each with its own direction: 2 points right and 1 left. Column 0
    // then loses rows 0 to 2, so the left tile drops three cells while the right one stays.
    left->connectTo(right, 2);
    right->connectTo(left, 1);
    board->resolveMatchesNow(0);
    EXPECT_EQ(left->getPartner(), nullptr);
    EXPECT_EQ(right->getPartner(), nullptr);
    // Both ends lose the link, yet the sound and the counter register the pair once, not once for
    // each tile.
    EXPECT_EQ(std::count(board->sounds.begin(), board->sounds.end(), 83), 1);
    EXPECT_EQ(board->getMatchCounters().disconnected, 1);
}

// The refill never runs while a clear effect, a pop or a sweep is in flight, and steps one
// cell every 0.075 s; the fill is reported 0.1875 + 0.125 s after the last cell.
TEST_F(BaseGameSceneMatchingTest, TheRefillKeepsItsCadence)
{
    // The run lies in the top row, so nothing falls and the frames measure the clear and the
    // refill alone.
    MatchBoardScene* board = makeBoard({"0,0,0,1", "2,3,1,2", "3,1,2,3", "1,2,3,1"});
    board->resolveMatchesNow(0);
    std::vector<int> refilledAt;
    std::vector<ArtifactTile*> before{board->getTile(3, 0), board->getTile(3, 1), board->getTile(3, 2)};
    int filledAt = -1;
    for (int frame = 1; frame <= 200 && filledAt < 0; ++frame) {
        board->update(kFrameStep);
        // A cell counts as refilled when its tile pointer changes. Its entry is then set to null
        // so that the frame is noted once.
        for (int column = 0; column < 3; ++column)
            if (before[static_cast<std::size_t>(column)] != nullptr && board->getTile(3, column) != before[static_cast<std::size_t>(column)]) {
                before[static_cast<std::size_t>(column)] = nullptr;
                refilledAt.push_back(frame);
                EXPECT_EQ(board->countEffects(), 0);
            }
        if (board->fills == 1)
            filledAt = frame;
    }
    ASSERT_EQ(refilledAt.size(), 3u);
    // The first refill has only a lower limit, as it waits for the clear to end. The later ones
    // are pinned five frames apart, the whole frames needed to cover 0.075 s.
    EXPECT_GE(refilledAt[0], 28);
    EXPECT_EQ(refilledAt[1] - refilledAt[0], 5);
    EXPECT_EQ(refilledAt[2] - refilledAt[1], 5);
    // The fill timer starts in the frame of the last refill and steps in that same frame.
    EXPECT_EQ(filledAt - refilledAt[2], 19);
}

TEST(TileSweepTest, ATileOnTheRunsLineIsMeasuredFromTheNextLine)
{
    struct Case {
        int row, runRow;
        int distance;
        bool before;
    };
    // A tile on the run's own line would be at distance 0, so it is taken as one line away: row 0
    // counts as before the line and row 2 as after it. Off the line the distance is the plain
    // difference, 3 between rows 0 and 3 either way round.
    const Case cases[] = {{0, 0, 1, true}, {2, 2, 1, false}, {3, 0, 3, false}, {0, 3, 3, true}};
    for (const Case& c : cases) {
        TileSweep sweep;
        sweep.alongRows = true;
        sweep.row = c.row;
        sweep.column = 2;
        sweep.runRow = c.runRow;
        const SweepGeometry geometry = measureSweep(sweep, Vec2(0, 0), 4, 261.0f, 10.0f);
        EXPECT_EQ(geometry.distance, c.distance) << c.row << " " << c.runRow;
        EXPECT_EQ(geometry.before, c.before) << c.row << " " << c.runRow;
        EXPECT_FLOAT_EQ(geometry.thickness, 1.0f);
    }
}

TEST_F(BaseGameSceneMatchingTest, SweepsWaitInTurnAndLiftTheirTiles)
{
    MatchBoardScene* board = makeBoard({"0,1,2,3", "1,2,3,0", "2,3,0,1", "3,0,1,2"});
    // Queues five sweeps on a board without a run, four along row 1 and then one in row 2. Only
    // the first passes false as its last argument, and only it gets the long trail checked below.
    for (int column = 0; column < 4; ++column)
        board->addClearedTileEffect(board->getTile(1, column), true, 1, column, 0, 0, 4, column != 0);
    board->addClearedTileEffect(board->getTile(2, 0), true, 2, 0, 0, 0, 4, true);
    ASSERT_EQ(board->_tileSweeps.size(), 5u);
    // Each sweep waits 0.1 s longer than the one queued before it: 0.25 s for the first, 0.65 s
    // for the fifth.
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(board->_tileSweeps[k].wait.duration, 0.25f + 0.1f * static_cast<float>(k), 1e-6f);
    EXPECT_FLOAT_EQ(board->_tileSweeps[0].trail.duration, 0.32f);
    EXPECT_FLOAT_EQ(board->_tileSweeps[1].trail.duration, 0.12f);
    ArtifactTile* full = board->getTile(1, 0);
    // Three tiles cover three outcomes: one already at 3 stays at 3, one that has begun to clear
    // is not lifted, and a plain one gains 1.
    full->setMoveNumber(3, true, false);
    ArtifactTile* gone = board->getTile(1, 1);
    gone->startClear(0.25f);
    ArtifactTile* plain = board->getTile(1, 2);
    const int plainBefore = plain->getNumber();
    const auto lifted = [board](const ArtifactTile* tile) {
        return std::any_of(board->_liftedTiles.begin(), board->_liftedTiles.end(),
            [tile](const auto& entry) { return entry.tile == tile; });
    };
    int maxCurves = 0;
    bool fullLifted = false;
    for (int frame = 0; frame < 200 && !board->_tileSweeps.empty(); ++frame) {
        board->update(kFrameStep);
        maxCurves = std::max(maxCurves, board->countCurves());
        // The shake level is read only in the frame in which the full tile first appears among the
        // lifted ones.
        if (!fullLifted && lifted(full)) {
            fullLifted = true;
            EXPECT_EQ(board->_shakeLevel, 2);
        }
    }
    EXPECT_TRUE(board->_tileSweeps.empty());
    EXPECT_EQ(full->getNumber(), 3);
    EXPECT_EQ(plain->getNumber(), plainBefore + 1);
    // Only the first sweep draws a trail: two curves.
    EXPECT_LE(maxCurves, 2);
    EXPECT_TRUE(fullLifted);
    EXPECT_FALSE(lifted(gone));
}

// A swept tile rises over the dimmed board on its backing square: lit, while the tiles around
// it are dimmed.
TEST_F(BaseGameSceneMatchingTest, ALiftedTileShowsOverTheDimmedBoard)
{
    MatchBoardScene* board = makeBoard(kFourAndTwo);
    const ArtifactTile* swept = board->getTile(2, 2);
    const ArtifactTile* around = board->getTile(3, 0);
    board->resolveMatchesNow(0);
    for (int frame = 0; frame < 200 && board->_liftedTiles.size() < 2; ++frame)
        board->update(kFrameStep);
    ASSERT_EQ(board->_liftedTiles.size(), 2u);
    // Half way through the lift, its spring long settled.
    step(board, 32);
    ASSERT_FALSE(board->_gridOverlay->isHidden());
    const Frame frame = draw({scene});
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    // The tile's face beside the shape it carries.
    const auto face = [&frame](const ArtifactTile* tile) {
        const Size size = tile->getContentSize();
        // The position is in the parent's space, so the parent converts it. The sample lies 15
        // percent in from the left edge, at half height.
        const Vec2 at = tile->getParent()->localToWorld(tile->getPosition()) + Vec2(0.15f * size.width, size.height / 2);
        return frame.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    EXPECT_TRUE(showsColour(face(swept), getSkinTileColor(skin, TileType::square), 6));
    const Color3B lit = getSkinTileColor(skin, TileType::triangle);
    const Pixel dimmed = face(around);
    EXPECT_LT(dimmed[0] + dimmed[1] + dimmed[2], (lit.r + lit.g + lit.b) / 2) << "the board around is dimmed";
    settle(board);
}

// Two sweeps each hold the dimmed board once; the lift's end lets both go, so the board is
// bright again within a second and a half of the last sweep without a touch.
TEST_F(BaseGameSceneMatchingTest, TheBoardIsBrightAgainAfterTheSweeps)
{
    MatchBoardScene* board = makeBoard(kFourAndTwo);
    board->resolveMatchesNow(0);
    int held = 0;
    int frame = 0;
    // The holders are read in every frame and the peak is kept, since the count changes while the
    // sweeps run.
    for (; frame < 400 && !board->_tileSweeps.empty(); ++frame) {
        board->update(kFrameStep);
        held = std::max(held, board->_gridOverlay->getHolders());
    }
    ASSERT_TRUE(board->_tileSweeps.empty());
    EXPECT_EQ(held, 2);
    EXPECT_TRUE(board->_gridOverlay->isVisible());
    step(board, static_cast<int>(1.5f / kFrameStep));
    EXPECT_FALSE(board->_gridOverlay->isVisible());
    EXPECT_EQ(board->_gridOverlay->getHolders(), 0);
    EXPECT_TRUE(board->_liftedTiles.empty());
}

// While a sweep is queued nothing falls: each swept tile takes its band where it stood, and
// falls into the cleared row only when the sweeps and their lifts are over.
TEST_F(BaseGameSceneMatchingTest, FallsWaitForTheSweeps)
{
    MatchBoardScene* board = makeBoard(kFourAndTwo);
    const std::vector<ArtifactTile*> swept{board->getTile(2, 2), board->getTile(3, 3)};
    std::vector<Vec2> stood;
    for (const ArtifactTile* tile : swept)
        stood.push_back(tile->getPosition());
    board->resolveMatchesNow(0);
    ASSERT_EQ(board->_tileSweeps.size(), 2u);
    ASSERT_FALSE(board->_tileFalls.empty());
    // Falls may begin only when both lists are empty, so the loop outlasts the last lift as well
    // as the last sweep. Until then each position must equal the stored one exactly.
    for (int frame = 0; frame < 400 && !(board->_tileSweeps.empty() && board->_liftedTiles.empty()); ++frame) {
        board->update(kFrameStep);
        for (std::size_t k = 0; k < swept.size(); ++k)
            ASSERT_EQ(swept[k]->getPosition(), stood[k]) << "frame " << frame << ", tile " << k;
    }
    ASSERT_FALSE(board->_tileFalls.empty()) << "the falls wait on";
    settle(board);
    EXPECT_EQ(board->getTile(1, 2), swept[0]);
    EXPECT_NEAR(swept[0]->getPosition().y, stood[0].y - board->_tileSize, 0.01f);
}

TEST_F(BaseGameSceneMatchingTest, QueuedRewritesRebuildTheirCells)
{
    struct Case {
        const char* what;
        int mode, number, blockKind;
        bool loud;
        int special, expectedNumber;
        MoveDirection blocked;
        int sound;
    };
    // With mode 0, a number other than 0 is written as it is. With number 0, blockKind decides: 0
    // blocks the column, 1 the row, and 4 both, which shows as number -1 with no single direction.
    // The mode 1 case gives a special tile with number 3.
    const Case cases[] = {
        {"frozen", 1, 0, 0, true, 1, 3, MoveDirection::none, 125},
        {"numbered", 0, 5, 0, false, 0, 5, MoveDirection::none, 76},
        {"blocked 0", 0, 0, 0, false, 0, 0, MoveDirection::column, 76},
        {"blocked 1", 0, 0, 1, false, 0, 0, MoveDirection::row, 76},
        {"blocked both", 0, 0, 4, false, 0, -1, MoveDirection::none, 76},
    };
    for (const Case& c : cases) {
        // Cell (1, 2) holds a split of square and triangle, so the checks also show that a rewrite
        // keeps the layout and the second type.
        MatchBoardScene* board = makeBoard({"0,1,2,3", "1,2,3,0", "2,3,0/1:0,1", "3,0,1,2"});
        TileRewrite rewrite;
        rewrite.row = 1;
        rewrite.column = 2;
        rewrite.mode = c.mode;
        rewrite.number = c.number;
        rewrite.blockKind = c.blockKind;
        rewrite.loud = c.loud;
        rewrite.delay.restart(0.05f);
        board->queueTileRewrite(rewrite);
        // Kept only to be compared, not followed, because the rewrite puts a new tile in the cell.
        ArtifactTile* old = board->getTile(1, 2);
        step(board, 4);
        ArtifactTile* now = board->getTile(1, 2);
        ASSERT_NE(now, old) << c.what;
        EXPECT_TRUE(board->_tileRewrites.empty()) << c.what;
        EXPECT_EQ(now->getState().splitLayout, 0) << c.what;
        EXPECT_EQ(now->getSplitType(), TileType::triangle) << c.what;
        EXPECT_EQ(now->getState().specialType, c.special) << c.what;
        EXPECT_EQ(now->getNumber(), c.expectedNumber) << c.what;
        EXPECT_EQ(now->getState().firstBlockedDirection, c.blocked) << c.what;
        EXPECT_EQ(board->sounds, std::vector<int>{c.sound}) << c.what;
    }
}

// A tile remade in place (as a power-up does) keeps its sweep, which then rewards the new tile.
TEST_F(BaseGameSceneMatchingTest, ARemadeTileKeepsItsSweep)
{
    MatchBoardScene* board = makeBoard({"0,1,2,3", "1,2,3,0", "2,3,0,1", "3,0,1,2"});
    board->addClearedTileEffect(board->getTile(2, 2), true, 2, 2, 0, 0, 4, true);
    // The sweep was queued for the tile that stood here before. Remaking the cell has to hand the
    // sweep over, or it would go on naming a tile that has left the board.
    ArtifactTile* remade = board->recreateTile(TileType::circle, 2, 2, 0, false, false, true);
    ASSERT_EQ(board->_tileSweeps.size(), 1u);
    EXPECT_EQ(board->_tileSweeps[0].tile, remade);
    const int before = remade->getNumber();
    for (int frame = 0; frame < 100 && !board->_tileSweeps.empty(); ++frame)
        board->update(kFrameStep);
    EXPECT_EQ(remade->getNumber(), before + 1);
}

} // namespace
} // namespace engine::test
