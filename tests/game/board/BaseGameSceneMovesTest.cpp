/*
 * Drives a scripted board with a simulated finger and checks a move from touch to settled board:
 * the drag, the snap to whole cells, blocked and linked lines, the counts and both kinds of undo.
 * Each board is written to a file and parsed while the scene is set up, and its opening is pushed
 * as the first snapshot. A drag picks an axis and hands its line to the moving layer; the release
 * starts a snap that takes several frames. Tests of a finished move therefore run the snap out
 * before they read the board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/DrawNode.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/BoardFileReader.h"
#include "game/board/GridOverlay.h"
#include "game/board/LineMoves.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileEffectNode.h"
#include "tests/game/board/BoardFinger.h"
#include "tests/game/board/BoardSceneTest.h"
#include "tests/game/board/LockMarkerSweep.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/FrameStep.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using tilvan::test::kFrameStep;
// Top row first, as the files are written; row 0 is the last line.
constexpr const char* kF1 = "0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n";

// A scripted board, built cell by cell from row 0 up with its links made as each tile lands,
// shown at once so a drag can start straight away.
class ScriptedBoardScene : public BaseGameScene {
public:
    explicit ScriptedBoardScene(std::string file) : _file(std::move(file)) {}

    // Builds the board straight from the parsed cells. The parser already numbers rows from the
    // bottom, so cells[row] needs no flip here.
    void createInitialTiles() override
    {
        BoardCellGrid cells{};
        int two = 0, three = 0;
        BoardFileReader::parsePuzzleFile(_file, cells, two, three);
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        // Every row exists, filled with null cells, before the first tile is made, because
        // connectNeighbour is handed the whole grid while it is still being filled.
        for (int row = 0; row < _rows; ++row)
            _grid[row] = new ArtifactTile*[_columns]{};
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column) {
                const BoardCell& cell = cells[row][column];
                ArtifactTile* tile = ArtifactTile::create(skin, static_cast<TileType>(cell.type),
                    static_cast<TileType>(cell.splitType), cell.splitLayout, cell.special, Size(_tileSize, _tileSize),
                    cell.number, static_cast<MoveDirection>(cell.blockedDirection), _unit, zOrder::tile,
                    tileCallbacks());
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(Vec2(cellX(column), cellY(row)));
                addChild(tile, zOrder::tile);
                _grid[row][column] = tile;
                // Has to follow the store into _grid, since both ends of a link are looked up
                // there. Building runs from row 0 up, so a link named by the later tile finds its
                // partner: 2d at (1, 0) meets the tile already at (0, 0), and 3u in the top row
                // wraps round to row 0.
                connectNeighbour(row, column, cell.connectionDirection, _grid, _columns, _rows);
            }
        }
    }

    // Gives the types from column 0 on as plain numbers, to compare with the board text. The row
    // must be full, since a null cell would be dereferenced.
    std::vector<int> rowTypes(int row) const
    {
        std::vector<int> types;
        for (int column = 0; column < _columns; ++column)
            types.push_back(static_cast<int>(getTile(row, column)->getType()));
        return types;
    }

    std::vector<int> rowNumbers(int row) const
    {
        std::vector<int> numbers;
        for (int column = 0; column < _columns; ++column)
            numbers.push_back(getTile(row, column)->getNumber());
        return numbers;
    }

    using BaseGameScene::_blockedAttempts;
    using BaseGameScene::_bouncing;
    using BaseGameScene::_columnLocks;
    using BaseGameScene::_controllerActive;
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_gridTouchManager;
    using BaseGameScene::_dragAxis;
    using BaseGameScene::_grid;
    using BaseGameScene::_gridOverlay;
    using BaseGameScene::updateLineIndicators;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_moveCount;
    using BaseGameScene::_movingLineLayer;
    using BaseGameScene::_netMoveCount;
    using BaseGameScene::_rowLocks;
    using BaseGameScene::_selectedTile;
    using BaseGameScene::_snapTimer;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_attentionEffects;
    using BaseGameScene::_clearEffects;
    using BaseGameScene::_gameOverShade;
    using BaseGameScene::_droppingTileCount;
    using BaseGameScene::_lastAppearDuration;
    using BaseGameScene::_fourCount;
    using BaseGameScene::_matchCount;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_unsplitCount;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoButton;
    using BaseGameScene::_undoSlides;
    using BaseGameScene::_undoSlideTimer;
    using BaseGameScene::_undoRecords;
    using BaseGameScene::_unit;

private:
    std::string _file;
};

using Finger = BoardFinger<ScriptedBoardScene>;

class BaseGameSceneMovesTest : public BoardSceneTest {
protected:
    // Writes the text to a file, builds a scene from it and takes the opening snapshot. An earlier
    // scene is emptied and released first, so pointers into the previous board end with this call.
    ScriptedBoardScene* makeBoard(const std::string& text = kF1)
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        const auto file = dir / ("board" + std::to_string(++boards) + ".tilvan");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // init reads the file.
        std::ofstream(file) << text;
        scene = Scene::create();
        scene->retain();
        auto* board = new ScriptedBoardScene(file);
        EXPECT_TRUE(board->init(nlohmann::json::object()));
        board->autorelease();
        scene->addChild(board);
        // Makes the opening snapshot 1: after one settled move _snapshotIndex is 2, and the
        // developer undo has a board to return to.
        board->pushSnapshot();
        return board;
    }

    // Frames until the snap has run out.
    static int framesToSettle(ScriptedBoardScene* board)
    {
        // Counts the updates, so tests can also check how long a snap takes. The result is 0 when
        // no snap is running, and 200 frames bound one that does not end.
        int frames = 0;
        while (!board->_snapTimer.isDone() && frames < 200) {
            board->update(kFrameStep);
            ++frames;
        }
        return frames;
    }

    // A drag of the line through a cell by a number of tiles, settled.
    static void slide(ScriptedBoardScene* board, int row, int column, float tilesX, float tilesY)
    {
        // Distances are in tiles, and 0.6 of a tile is enough to round to one whole cell. The snap
        // has run out on return, so the caller finds the move counted and recorded.
        Finger finger(board, row, column);
        finger.moveBy(tilesX, tilesY);
        finger.release();
        framesToSettle(board);
    }

    // Frames the undo slide runs, then frames its snap runs.
    static std::pair<int, int> undoFrames(ScriptedBoardScene* board)
    {
        // The slide hands over to an ordinary snap, so the two phases are counted one after the
        // other. The snap takes its first step in the slide's last frame, which is why 7 frames
        // are counted here against 8 after a drag.
        board->undoBySlide();
        int sliding = 0;
        while (!board->_undoSlideTimer.isDone() && sliding < 200) {
            board->update(kFrameStep);
            ++sliding;
        }
        return {sliding, framesToSettle(board)};
    }

    std::vector<std::vector<int>> types(ScriptedBoardScene* board) const
    {
        std::vector<std::vector<int>> rows;
        for (int row = 0; row < 4; ++row)
            rows.push_back(board->rowTypes(row));
        return rows;
    }

    // Numbers the files, so that boards made in one test do not overwrite each other.
    int boards = 0;
};

TEST_F(BaseGameSceneMovesTest, ARowDragSnapsToWholeCells)
{
    struct Case {
        float tiles;
        int shift;
    };
    // 10 tiles is clamped to the grid's width (about 538.73 px): a whole turn. Half a tile is
    // nudged by a hair: touch positions pass through float view coordinates, which may land
    // either side of the exact half (the rounding itself is checked exactly in LineMovesTest).
    const Case cases[] = {{0.49f, 0}, {0.5001f, 1}, {-0.5001f, -1}, {1.49f, 1}, {2.5f, 3}, {10.0f, 4}};
    // The shift is the distance rounded to whole tiles, so 1.49 gives 1 and 2.5 gives 3. A shift
    // to the right brings the last type to the front: one cell turns 3, 0, 1, 2 into 2, 3, 0, 1.
    const std::vector<int> row0{3, 0, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << " tiles");
        ScriptedBoardScene* board = makeBoard();
        Finger finger(board, 0, 0);
        finger.moveBy(c.tiles, 0);
        finger.release();
        EXPECT_EQ(framesToSettle(board), 8);
        EXPECT_EQ(board->rowTypes(0), rotateLine(row0, c.shift));
        // A whole turn of four brings each tile back to its cell, so like shift 0 it is not
        // counted and the numbers stay at 2. A real move lowers each to 1.
        const bool moved = c.shift % 4 != 0;
        EXPECT_EQ(board->_moveCount, moved ? 1 : 0);
        EXPECT_EQ(board->rowNumbers(0), std::vector<int>(4, moved ? 1 : 2));
        EXPECT_EQ(board->rowTypes(1), (std::vector<int>{2, 3, 0, 1}));
        // Back in the scene at the new cells, the wrap copies gone.
        EXPECT_EQ(board->_movingLineLayer->getChildCount(), 0u);
        for (int column = 0; column < 4; ++column) {
            ArtifactTile* tile = board->getTile(0, column);
            EXPECT_EQ(tile->getParent(), board);
            EXPECT_NEAR(tile->getPosition().x, board->_gridRect.origin.x + column * board->_tileSize, 0.01f);
        }
    }
}

// A scene replaced while a finger still holds one of its tiles (the soak's seeds 3 and 5): the
// held tile, kept alive past the scene, is let go without reaching back into the scene.
TEST_F(BaseGameSceneMovesTest, ABoardLeftWhileATileIsHeldLetsItsTileOutliveIt)
{
    ScriptedBoardScene* board = makeBoard();
    Finger finger(board, 1, 2);
    finger.moveBy(0.3f, 0);
    ArtifactTile* held = board->_selectedTile;
    ASSERT_NE(held, nullptr);
    held->retain();
    // The pool may still hold the reference from makeBoard's autorelease. It has to go first, or
    // the board would outlive the removal of the scene's children and the tile would not be left
    // alone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    scene->removeAllChildren();
    scene->release();
    scene = nullptr;
    // A count of 1 shows that the board, its layer and the pool have all let go, so the release
    // below destroys the tile after its board.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
}

TEST_F(BaseGameSceneMovesTest, AMoveWithoutAMatchIsCountedRecordedAndSnapshotted)
{
    ScriptedBoardScene* board = makeBoard();
    Finger finger(board, 0, 0);
    finger.moveBy(0.6f, 0);
    EXPECT_EQ(board->_dragAxis, 0);
    // Mid-drag the line has left the scene for the moving layer, each tile with two copies.
    EXPECT_EQ(board->_movingLineLayer->getChildCount(), 12u);
    EXPECT_NEAR(board->_movingLineLayer->getPosition().x, 0.6f * board->_tileSize, 0.01f);
    finger.release();
    EXPECT_EQ(board->_selectedTile, nullptr);
    EXPECT_EQ(framesToSettle(board), 8);
    EXPECT_EQ(board->rowTypes(0), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(board->rowNumbers(0), (std::vector<int>{1, 1, 1, 1}));
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(board->getTile(0, column)->getState().firstBlockedDirection, MoveDirection::row);
    EXPECT_EQ(board->rowNumbers(1), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(board->_moveCount, 1);
    EXPECT_EQ(board->_netMoveCount, 1);
    // The settled move's record is offered for undo.
    MoveRecord expected;
    // The other fields keep their defaults, which here stand for axis 0 and the cell (0, 0), where
    // the finger took hold.
    expected.shift = 1;
    EXPECT_TRUE(board->_undoRecords.empty());
    ASSERT_EQ(board->_undoSlides.size(), 1u);
    EXPECT_EQ(board->_undoSlides[0], expected);
    EXPECT_TRUE(board->_undoAvailable);
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 2);
    EXPECT_FALSE(board->isBusy());
}

TEST_F(BaseGameSceneMovesTest, DiagonalsMoveTheColumnAndComingBackUndoesTheAxis)
{
    ScriptedBoardScene* board = makeBoard();
    Finger finger(board, 0, 0);
    // Equal travel both ways picks the column, axis 1. Each moveBy is measured from where the
    // finger went down and not from its last place, so the next call brings it back to half a unit
    // from the start.
    finger.moveBy(0.2f, 0.2f);
    EXPECT_EQ(board->_dragAxis, 1);
    // Within 3 units of the start: the axis is undone and the line is back in the scene.
    finger.moveBy(0.5f * board->_unit / board->_tileSize, 0);
    EXPECT_EQ(board->_dragAxis, -1);
    EXPECT_EQ(board->_movingLineLayer->getChildCount(), 0u);
    EXPECT_EQ(board->getTile(0, 0)->getParent(), board);
    // With the axis undone the same touch may choose again, and 0.7 of a tile to the right now
    // drags row 0 by one cell.
    finger.moveBy(0.7f, 0);
    EXPECT_EQ(board->_dragAxis, 0);
    finger.release();
    framesToSettle(board);
    EXPECT_EQ(board->rowTypes(0), (std::vector<int>{2, 3, 0, 1}));
    // The column was left alone.
    EXPECT_EQ(static_cast<int>(board->getTile(3, 0)->getType()), 0);
}

TEST_F(BaseGameSceneMovesTest, ABlockedLineGivesEightUnitsAndBouncesBack)
{
    // The tile at (0, 1) has no moves either way.
    ScriptedBoardScene* board = makeBoard("0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0:-1,1,2\n");
    // A row has two markers, and the arrays hold one side's first and the other side's after them:
    // row 0 uses entries 0 and 4. The two counts are of lines and not of markers, so the single
    // blocked tile gives one row and one column.
    board->updateLineIndicators();
    EXPECT_EQ(board->countShownRowIndicators(), 1);
    EXPECT_EQ(board->countShownColumnIndicators(), 1);
    EXPECT_TRUE(board->_rowLocks[0]->isVisible());
    EXPECT_TRUE(board->_rowLocks[4]->isVisible());
    EXPECT_TRUE(board->_columnLocks[1]->isVisible());
    EXPECT_FALSE(board->_rowLocks[1]->isVisible());
    EXPECT_FALSE(board->_columnLocks[0]->isVisible());
    // Settled, the row's lock stands just left of the row's middle on the screen.
    Node* lock = board->_rowLocks[0];
    lock->update(0.3f);
    ASSERT_FALSE(lock->getChildren().empty());
    const Node* marker = lock->getChildren().at(0);
    const Vec2 shown = marker->getParent()->localToWorld(marker->getPosition());
    EXPECT_NEAR(shown.x, board->_gridRect.origin.x - 3 * board->_unit, 0.01f);
    EXPECT_NEAR(shown.y, board->_gridRect.origin.y + board->_tileSize / 2, 0.01f);

    Finger finger(board, 0, 0);
    // The finger asks for 0.6 of a tile, but a blocked row gives only 8 units and then lets go by
    // itself, so no release call follows. The bounce takes 18 frames against 8 for a snap and
    // leaves the types, the move count and the undo records alone.
    finger.moveBy(0.6f, 0);
    // Released by the bounce itself, from 8 units out.
    EXPECT_EQ(board->_selectedTile, nullptr);
    EXPECT_TRUE(board->_bouncing);
    const float give = 8 * board->_unit;
    EXPECT_NEAR(board->_movingLineLayer->getPosition().x, give, 0.01f);
    EXPECT_EQ(board->_blockedAttempts, 1);
    EXPECT_EQ(framesToSettle(board), 18);
    EXPECT_EQ(board->rowTypes(0), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(board->_moveCount, 0);
    EXPECT_TRUE(board->_undoSlides.empty());

    // The next counted move starts the blocked attempts over.
    Finger column(board, 0, 2);
    // Column 2 avoids the blocked tile at (0, 1), so this move counts and sets the blocked
    // attempts back to 0.
    column.moveBy(0, 0.6f);
    column.release();
    framesToSettle(board);
    EXPECT_EQ(board->_moveCount, 1);
    EXPECT_EQ(board->_blockedAttempts, 0);
}

// Tiles locked both ways in two opposite corners lock two rows and two columns: eight markers,
// two on each side of the grid. On a phone as narrow as the playable column, on a small phone
// and on a tablet, each slides out from under the grid's edge and stays on the screen and clear
// of the corner buttons under the grid all the way.
TEST_F(BaseGameSceneMovesTest, LockMarkersSlideOutOnTheScreenAndClearOfTheCornerButtons)
{
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{390, 844}, Case{320, 568}, Case{768, 1024}}) {
        useFrameSize(c.width, c.height);
        // The metrics are one shared instance that may still describe the previous size, so it is
        // dropped after the frame size changes and before the board is built.
        LayoutMetrics::destroyInstance();
        ScriptedBoardScene* board = makeBoard("0,1,2,3:-1\n1,2,3,0\n2,3,0,1\n3:-1,0,1,2\n");
        board->updateLineIndicators();
        const Rect screen(0, 0, static_cast<float>(c.width), static_cast<float>(c.height));
        const Rect corner = screenBoxOf(board->_cornerButton);
        const Rect undo = screenBoxOf(board->_undoButton);
        // Rows 0 and 3 and columns 0 and 3 are locked, each with a marker at both ends: 4 x 2 = 8.
        // The swept box covers a marker's whole slide, so one comparison with the screen or a
        // button checks every position on the way.
        const auto sweeps = sweepShownLockMarkers({&board->_rowLocks, &board->_columnLocks});
        ASSERT_EQ(sweeps.size(), 8u) << c.width;
        for (const LockMarkerSweep& sweep : sweeps) {
            EXPECT_TRUE(within(sweep.swept, screen)) << c.width << "x" << c.height << " at " << sweep.rest.origin.x
                                                     << ", " << sweep.rest.origin.y;
            EXPECT_FALSE(overlaps(sweep.swept, corner)) << c.width << " at " << sweep.rest.origin.x;
            EXPECT_FALSE(overlaps(sweep.swept, undo)) << c.width << " at " << sweep.rest.origin.x;
            // Shown by the board, the marker starts its slide six gaps in from where it rests.
            const Vec2 travel = sweep.rest.origin - sweep.first.origin;
            // A marker slides along one axis, so adding the two absolute offsets gives its travel
            // whichever side of the grid it is on.
            EXPECT_NEAR(std::abs(travel.x) + std::abs(travel.y), 6 * board->_unit, 0.01f) << c.width;
        }
    }
}

// A line is locked when one of its tiles cannot move along it, or when a tile's partner sits in
// a line that cannot: the linked lines move together.
TEST_F(BaseGameSceneMovesTest, ALinkedTileLocksItsLineWhenItsPartnersLineIsBlocked)
{
    struct Case {
        const char* what;
        const char* board;
        std::vector<int> lockedRows;
    };
    // In the first case the tile at (0, 1) blocks row 0, and row 1 is locked through the link from
    // (1, 0) to (0, 0). In the second the blocked tile sits in row 2, which has no link, so rows 0
    // and 1 stay free.
    const Case cases[] = {
        {"(1, 0) down to (0, 0), row 0 blocked", "0,1,2,3\n1,2,3,0\n2d,3,0,1\n3,0:0,1,2\n", {0, 1}},
        {"(1, 0) down to (0, 0), row 2 blocked", "0,1,2,3\n1,2:0,3,0\n2d,3,0,1\n3,0,1,2\n", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoardScene* board = makeBoard(c.board);
        board->updateLineIndicators();
        std::vector<int> locked;
        for (int row = 0; row < 4; ++row)
            if (board->_rowLocks[static_cast<std::size_t>(row)]->isVisible())
                locked.push_back(row);
        EXPECT_EQ(locked, c.lockedRows);
        // The pair moves freely along its column.
        EXPECT_FALSE(board->_columnLocks[0]->isVisible());
    }
}

TEST_F(BaseGameSceneMovesTest, LinkedRowsMoveTogetherEachCountedOnceAndUndoAsOneMove)
{
    struct Case {
        const char* what;
        const char* board;
        int row;
        std::vector<int> linked;
        int counted;
    };
    // Each linked row adds one to the count, so the pair counts 2 and the ring 4, though a single
    // drag moves them. The ring's links join row 1 to 0, 2 to 1 and 3 to 2, and row 3 upwards
    // round the edge to row 0.
    const Case cases[] = {
        {"none", kF1, 1, {1}, 1},
        {"(1, 0) down to (0, 0)", "0,1,2,3\n1,2,3,0\n2d,3,0,1\n3,0,1,2\n", 0, {0, 1}, 2},
        {"(1, 0) down to (0, 0), from row 1", "0,1,2,3\n1,2,3,0\n2d,3,0,1\n3,0,1,2\n", 1, {0, 1}, 2},
        {"a ring through all four rows", "0,1,2d,3u\n1,2d,3,0\n2d,3,0,1\n3,0,1,2\n", 1, {2, 3, 0, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoardScene* board = makeBoard(c.board);
        EXPECT_EQ(board->getLinkedLines(MoveDirection::row, c.row), c.linked);
        std::vector<std::vector<int>> before;
        for (int row = 0; row < 4; ++row)
            before.push_back(board->rowTypes(row));
        Finger finger(board, c.row, 3);
        finger.moveBy(-0.6f, 0);
        // Every connected tile's copies are linked to its partner's copies.
        int linkedCopies = 0;
        // Counts the tiles whose partner hangs in the same parent. Each linked tile is there three
        // times, itself and two copies, so the ring with its eight linked tiles gives 24.
        for (Node* child : board->_movingLineLayer->getChildren()) {
            auto* tile = dynamic_cast<ArtifactTile*>(child);
            if (tile != nullptr && tile->getPartner() != nullptr && tile->getPartner()->getParent() == child->getParent())
                ++linkedCopies;
        }
        EXPECT_EQ(linkedCopies, 3 * static_cast<int>(board->getConnectedTiles().size()));
        finger.release();
        framesToSettle(board);
        EXPECT_EQ(board->_moveCount, c.counted);
        for (int row = 0; row < 4; ++row) {
            const bool moved = std::find(c.linked.begin(), c.linked.end(), row) != c.linked.end();
            EXPECT_EQ(board->rowTypes(row), rotateLine(before[static_cast<std::size_t>(row)], moved ? -1 : 0))
                << "row " << row;
        }
        // One move, one undo: the slide takes every linked row back, and nothing is left to undo.
        ASSERT_EQ(board->_undoSlides.size(), 1u);
        undoFrames(board);
        EXPECT_EQ(types(board), before);
        EXPECT_FALSE(board->isUndoAvailable());
        EXPECT_FALSE(board->_undoButton->isVisible());
        EXPECT_EQ(board->_netMoveCount, 0);
        // With no record left, a further undo must change neither the tiles nor the net count.
        board->undoBySlide();
        step(board, 30);
        EXPECT_EQ(types(board), before);
        EXPECT_EQ(board->_netMoveCount, 0);
    }
}

TEST_F(BaseGameSceneMovesTest, LinksAreMadeByTheLaterTileOfEachPair)
{
    ScriptedBoardScene* board = makeBoard();
    ArtifactTile* first = board->getTile(2, 0);
    ArtifactTile* last = board->getTile(2, 3);
    ArtifactTile*** grid = board->_grid;
    // Column 0 has nothing to its left yet: the link waits for the last column.
    BaseGameScene::connectNeighbour(2, 0, 1, grid, 4, 4);
    EXPECT_EQ(first->getPartner(), nullptr);
    // Direction 2 looks right from the last column and wraps round to column 0. One call sets both
    // ends, each with its own direction: 1 for the first tile, 2 for the last.
    BaseGameScene::connectNeighbour(2, 3, 2, grid, 4, 4);
    EXPECT_EQ(last->getPartner(), first);
    EXPECT_EQ(first->getPartner(), last);
    EXPECT_EQ(first->getState().connectionDirection, 1);
    EXPECT_EQ(last->getState().connectionDirection, 2);
    // Directions and cells off the board do nothing.
    BaseGameScene::connectNeighbour(1, 1, 7, grid, 4, 4);
    BaseGameScene::connectNeighbour(9, 1, 4, grid, 4, 4);
    EXPECT_EQ(board->getTile(1, 1)->getPartner(), nullptr);
    EXPECT_EQ(board->getConnectedTiles(), (std::vector<ArtifactTile*>{first, last}));
    // The pair joins columns 0 and 3 across the edge, so column 0 cannot be moved without column
    // 3.
    EXPECT_EQ(board->getLinkedLines(MoveDirection::column, 0), (std::vector<int>{3, 0}));
}

TEST_F(BaseGameSceneMovesTest, QueriesWalkTheGridFromTheBottomRowUp)
{
    // A split tile at (3, 1), mystery tiles at (0, 2) and (2, 3) (the digit 6 reads as 7).
    ScriptedBoardScene* board = makeBoard("0,s013,2,3\n1,2,3,6\n2,3,0,1\n3,0,6,2\n");
    EXPECT_EQ(board->getSplitTiles(), (std::vector<ArtifactTile*>{board->getTile(3, 1)}));
    // The walk starts at row 0, so (0, 2) comes before (2, 3) although the text names it last.
    EXPECT_EQ(board->getType7Tiles(), (std::vector<ArtifactTile*>{board->getTile(0, 2), board->getTile(2, 3)}));
    EXPECT_TRUE(board->getConnectedTiles().empty());
    EXPECT_FALSE(board->isUndoAvailable());
    const BaseGameScene::TileCell cell = board->getTileCell(board->getTile(2, 3));
    EXPECT_TRUE(cell.found);
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.column, 3);
    // A null tile gives found false and row -1, so callers must test found before they use the
    // cell as an index.
    const BaseGameScene::TileCell missing = board->getTileCell(nullptr);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.row, -1);

    // Outlining nothing still shows the overlay and holds it.
    board->outlineTiles({});
    ASSERT_NE(board->_gridOverlay, nullptr);
    EXPECT_EQ(board->_gridOverlay->getHolders(), 1);
    EXPECT_TRUE(board->_gridOverlay->isVisible());
    board->outlineTiles({board->getTile(1, 1)});
    EXPECT_EQ(board->_gridOverlay->getHolders(), 2);
}

// The hole over an outlined tile leaves the same margin round it on every side, whether the
// tile is outlined alone or with others.
TEST_F(BaseGameSceneMovesTest, AnOutlinedTilesHoleSurroundsItsCellEvenly)
{
    ScriptedBoardScene* board = makeBoard(kF1);
    ArtifactTile* tile = board->getTile(1, 2);
    const float t = board->_tileSize, u = board->_unit;
    // The hole is the cell widened by one unit on each side: it starts at the tile's corner less u
    // and is t + 2u across.
    const Rect expected(tile->getPosition() - Vec2(u, u), Size(t + 2 * u, t + 2 * u));
    auto holeBounds = [board] {
        DrawNode* stencil = board->_gridOverlay->getStencil();
        const int count = stencil->getTriangleCount();
        const V2F_C4B_T2F* vertices = stencil->getTriangleVertices();
        // The box starts from the first vertex and grows by each further one, so the stencil must
        // hold at least one triangle when this is called.
        Rect bounds(vertices[0].vertices, Size(0, 0));
        for (int i = 1; i < count; ++i)
            bounds = bounds.unionWith(Rect(vertices[i].vertices, Size(0, 0)));
        return bounds;
    };
    board->outlineTiles({tile});
    ASSERT_GT(board->_gridOverlay->getStencil()->getTriangleCount(), 0);
    const Rect together = holeBounds();
    // Empties the stencil first, so that the second measurement does not take in the first hole.
    board->_gridOverlay->clear();
    board->outlineTile(tile, true);
    const Rect alone = holeBounds();
    for (const Rect& hole : {together, alone}) {
        EXPECT_NEAR(hole.getMinX(), expected.getMinX(), 0.01f);
        EXPECT_NEAR(hole.getMinY(), expected.getMinY(), 0.01f);
        EXPECT_NEAR(hole.getMaxX(), expected.getMaxX(), 0.01f);
        EXPECT_NEAR(hole.getMaxY(), expected.getMaxY(), 0.01f);
    }
}

TEST_F(BaseGameSceneMovesTest, MidDragFrameShowsTheWrapCopyEnteringAtTheFarEnd)
{
    ScriptedBoardScene* board = makeBoard();
    Finger finger(board, 0, 0);
    // Below half a tile, so the release will bring the row back. Until then the copy of (0, 3)
    // covers -0.55 to 0.45 of a tile and (0, 0) covers 0.45 to 1.45, so the probes at 0.2 and 0.65
    // fall inside one each.
    finger.moveBy(0.45f, 0);
    const Frame frame = draw({scene});
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const float t = board->_tileSize;
    const Vec2 o = board->_gridRect.origin;
    struct Probe {
        const char* what;
        float x;
        TileType type;
    };
    // Row 0 is 3,0,1,2: the copy of the last tile now covers the start of the row, the first
    // tile sits 0.45 of a tile to the right.
    const Probe probes[] = {
        {"copy of (0, 3)", o.x + 0.2f * t, TileType::circle},
        {"tile (0, 0)", o.x + 0.65f * t, TileType::hexagon},
        {"tile (0, 3)", o.x + 3.65f * t, TileType::circle},
    };
    for (const Probe& p : probes) {
        const Color3B expected = getSkinTileColor(skin, p.type);
        const Pixel px = frame.fromBottom(static_cast<int>(p.x), static_cast<int>(o.y + 0.25f * t));
        SCOPED_TRACE(p.what);
        EXPECT_NEAR(px[0], expected.r, 4);
        EXPECT_NEAR(px[1], expected.g, 4);
        EXPECT_NEAR(px[2], expected.b, 4);
    }
    finger.release();
    framesToSettle(board);
}

TEST_F(BaseGameSceneMovesTest, UndoSlidesTheLastMoveBackAndRestoresTheBoard)
{
    GameDataManager* data = GameDataManager::getInstance();
    ScriptedBoardScene* board = makeBoard();
    const auto opening = types(board);
    slide(board, 0, 0, 0.6f, 0);
    ASSERT_EQ(board->_undoSlides.size(), 1u);
    EXPECT_EQ(board->_undoSlides[0].shift, 1);
    EXPECT_TRUE(board->isUndoAvailable());
    EXPECT_TRUE(board->_undoButton->isVisible());
    // The player has never undone: the button is ringed, five times round.
    ASSERT_EQ(board->_attentionEffects.size(), 1u);
    EXPECT_EQ(board->_attentionEffects.front()->getName(), "undoButtonEffect");
    EXPECT_EQ(board->_attentionEffects.front()->loopLimit, 5);

    (*data->getPlayerStats())["usedUndo"] = -1;
    const auto [sliding, snapping] = undoFrames(board);
    // The stat was set to -1 just before the undo, so a value of 1 has to come from the undo
    // itself.
    EXPECT_EQ(data->getPlayerStat("usedUndo"), 1);
    // The snap's first step shares the slide's last frame: 8 snap steps in all.
    EXPECT_EQ(sliding, 11);
    EXPECT_EQ(snapping, 7);
    EXPECT_EQ(types(board), opening);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(board->rowNumbers(row), (std::vector<int>{2, 2, 2, 2})) << row;
    // The slide back is counted as a move too and raises the total to 2, whereas the net count
    // returns to 0. The numbers are back at 2 as well, so each tile regains the move it had spent.
    EXPECT_EQ(board->_moveCount, 2);
    EXPECT_EQ(board->_netMoveCount, 0);
    EXPECT_TRUE(board->_undoSlides.empty());
    EXPECT_FALSE(board->_undoAvailable);
    EXPECT_FALSE(board->_undoButton->isVisible());
    EXPECT_FALSE(board->isBusy());
}

TEST_F(BaseGameSceneMovesTest, UndoTakesMovesBackNewestFirstWithLongerSlidesForLongerMoves)
{
    ScriptedBoardScene* board = makeBoard();
    const auto opening = types(board);
    slide(board, 0, 0, 0.6f, 0);
    const auto afterFirst = types(board);
    // Drags column 2 up by 2.6 tiles, which rounds to 3, so the two records differ in axis and
    // length.
    slide(board, 0, 2, 0, 2.6f);
    ASSERT_EQ(board->_undoSlides.size(), 2u);
    EXPECT_EQ(board->_undoSlides[1].axis, 1);
    EXPECT_EQ(board->_undoSlides[1].shift, 3);

    board->undoBySlide();
    // A shift of 3 stretches the slide by 1.7 to about 0.287 s. The 19 frames stepped below
    // outlast it, which leaves only the snap for framesToSettle.
    EXPECT_NEAR(board->_undoSlideTimer.duration, 0.16875f * 1.7f, 1e-5f);
    EXPECT_FALSE(board->_undoButton->isVisible());
    step(board, 19);
    framesToSettle(board);
    EXPECT_EQ(types(board), afterFirst);
    // One record is left once the newer move is taken back, so the button, hidden during the
    // slide, returns.
    EXPECT_TRUE(board->_undoAvailable);
    EXPECT_TRUE(board->_undoButton->isVisible());

    undoFrames(board);
    EXPECT_EQ(types(board), opening);
    EXPECT_FALSE(board->isUndoAvailable());
    EXPECT_FALSE(board->_undoButton->isVisible());
}

// With a controller, the end of an undo takes hold again of the cell the move was made from,
// not of the cell the slide's own tile came to.
TEST_F(BaseGameSceneMovesTest, AControllerUndoTakesTheMovedCellBack)
{
    ScriptedBoardScene* board = makeBoard();
    board->resetControllerFocus();
    slide(board, 0, 2, 0.6f, 0);
    ASSERT_EQ(board->_undoSlides.size(), 1u);
    // Switched on after the drag, so that only the undo ends in controller mode. The point
    // expected below is the middle of cell (0, 2), 2.5 tiles across and 0.5 up, where the move
    // began; the move itself had taken that tile to (0, 3).
    board->_controllerActive = true;
    undoFrames(board);
    step(board, 4);
    const float t = board->_tileSize;
    const Vec2 moved = board->_gridRect.origin + Vec2(2.5f * t, 0.5f * t);
    EXPECT_LT(board->_gridTouchManager->focusPosition.distance(moved), 0.01f);
    EXPECT_TRUE(board->_gridTouchManager->isTouchInProgress());
    EXPECT_FALSE(board->isUndoAvailable());
    // Ends the touch that the controller holds, which would otherwise still be in progress when
    // the board goes.
    board->_gridTouchManager->cancelFakeTouch(false, true);
}

TEST_F(BaseGameSceneMovesTest, AMoveRecordNamingNoLineOfTheBoardIsDroppedUnplayed)
{
    struct Case {
        const char* what;
        int axis, row, column;
    };
    // Axis 0 names a row and axis 1 a column, each valid from 0 to 3, so 4 and -1 fall just
    // outside. Such a record is taken off the list without selecting a tile, and undo is no longer
    // offered.
    const Case cases[] = {
        {"axis 2", 2, 0, 0},
        {"axis -1", -1, 0, 0},
        {"row off the grid", 0, 4, 0},
        {"column off the grid", 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBoardScene* board = makeBoard();
        const auto opening = types(board);
        MoveRecord record;
        record.axis = c.axis;
        record.row = c.row;
        record.column = c.column;
        record.shift = 1;
        board->_undoSlides.push_back(record);
        board->_undoAvailable = true;
        board->undoBySlide();
        EXPECT_TRUE(board->_undoSlides.empty());
        EXPECT_FALSE(board->_undoAvailable);
        EXPECT_EQ(board->_selectedTile, nullptr);
        step(board, 30);
        EXPECT_EQ(types(board), opening);
        EXPECT_EQ(board->_moveCount, 0);
    }
}

TEST_F(BaseGameSceneMovesTest, DeveloperUndoWalksBackOneSettledBoard)
{
    ScriptedBoardScene* board = makeBoard();
    const auto opening = types(board);
    slide(board, 0, 0, 0.6f, 0);
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 2);
    board->undoLastMove();
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 1);
    EXPECT_EQ(types(board), opening);
    // Snapshot 1 is the opening and the floor: a further step back leaves both the index and the
    // board as they are.
    board->undoLastMove();
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 1);
    EXPECT_EQ(types(board), opening);

    slide(board, 1, 1, 0.6f, 0);
    const auto afterFirst = types(board);
    slide(board, 0, 3, 0, 0.6f);
    board->undoLastMove();
    EXPECT_EQ(types(board), afterFirst);
}

TEST_F(BaseGameSceneMovesTest, RecreatingATileRepaintsTheWholeOrOneHalf)
{
    // (3, 0) is split: square and circle; (3, 1) is whole and linked to (3, 2) on its right.
    ScriptedBoardScene* board = makeBoard("s002,1,2l,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n");
    ArtifactTile* split = board->getTile(3, 0);
    // Which side the first type lies on depends on the layout, so the tile is asked. Sides are 1
    // and 2, so 3 - primarySide is the other one. It is read now because this tile goes with its
    // board when the loop builds the next.
    const int primarySide = split->isPrimaryOnSide(1) ? 1 : 2;
    struct Case {
        const char* what;
        int side;
        TileType type, splitType;
    };
    const Case cases[] = {
        {"whole", 0, TileType::star, TileType::star},
        {"primary half", primarySide, TileType::star, TileType::circle},
        {"other half", 3 - primarySide, TileType::square, TileType::star},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board = makeBoard("s002,1,2l,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n");
        ArtifactTile* tile = board->recreateTile(TileType::star, 3, 0, c.side, false, false, false);
        ASSERT_EQ(board->getTile(3, 0), tile);
        EXPECT_EQ(tile->getParent(), board);
        EXPECT_EQ(tile->getType(), c.type);
        // With side 0 the tile becomes whole and its second type is not compared; the conditional
        // puts the expected star in its place.
        EXPECT_EQ(c.side == 0 ? TileType::star : tile->getSplitType(), c.splitType);
        EXPECT_EQ(tile->getState().splitLayout == -1, c.side == 0);
    }
    // A linked tile's partner follows it to the new tile.
    ArtifactTile* linked = board->recreateTile(TileType::star, 3, 2, 0, false, false, false);
    EXPECT_EQ(board->getTile(3, 1)->getPartner(), linked);
    EXPECT_EQ(linked->getPartner(), board->getTile(3, 1));
}

TEST_F(BaseGameSceneMovesTest, UnsplittingKeepsTheOtherHalfAndRefusesWholeTiles)
{
    ScriptedBoardScene* board = makeBoard("s002,1,2,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n");
    ArtifactTile* split = board->getTile(3, 0);
    // Read before the call, since the tile is about to be replaced. Removing side 1 has to leave
    // the type that stood on side 2.
    const TileType right = split->getTypeOnSide(2);
    EXPECT_FALSE(board->unsplitTile(3, 1, 1));
    EXPECT_EQ(board->_unsplitCount, 0);
    EXPECT_TRUE(board->unsplitTile(3, 0, 1));
    ArtifactTile* whole = board->getTile(3, 0);
    EXPECT_NE(whole, split);
    EXPECT_EQ(whole->getType(), right);
    EXPECT_EQ(whole->getState().splitLayout, -1);
    EXPECT_EQ(board->_unsplitCount, 1);
    EXPECT_FALSE(board->unsplitTile(3, 0, 2));
}

TEST_F(BaseGameSceneMovesTest, AnyLineClearEndsTheChanceToUndo)
{
    ScriptedBoardScene* board = makeBoard();
    slide(board, 0, 0, 0.6f, 0);
    ASSERT_TRUE(board->isUndoAvailable());
    // The effects are spawned by hand, one along a row and one along a column, with no run on the
    // board. The undo records are therefore dropped by the spawning and not by a match.
    for (bool vertical : {false, true}) {
        TileEffectNode* effect =
            board->spawnLineClearEffect(1, 1, vertical, 3, Color3B(255, 0, 0), -1, -1, false, nullptr);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getParent(), board);
    }
    EXPECT_EQ(board->_clearEffects.size(), 2u);
    EXPECT_FALSE(board->isUndoAvailable());
    EXPECT_TRUE(board->_undoSlides.empty());
    EXPECT_FALSE(board->_undoButton->isVisible());
    step(board, 64);
    EXPECT_TRUE(board->_clearEffects.empty());

    board->queueCellRefill(ClearTile{board->getTile(2, 2), 2, 2, 0});
    ASSERT_EQ(board->_refillQueue.size(), 1u);
    EXPECT_EQ(board->_refillQueue.front().column, 2);
}

TEST_F(BaseGameSceneMovesTest, BaseReactionsCountRunsAndOnlyCountedMoves)
{
    ScriptedBoardScene* board = makeBoard();
    // Names the first tiles of row 0 as a run although their types differ, because onMatched is
    // called directly here and the counts depend on the length.
    auto run = [board](int length) {
        std::vector<ClearTile> cells;
        for (int column = 0; column < length; ++column)
            cells.push_back(ClearTile{board->getTile(0, column), 0, column, 0});
        return cells;
    };
    struct Case {
        int length, fours, matches;
    };
    // The counters add up over the cases: the run of four raises both, the runs of three only the
    // match count, which ends at 3 beside a single four.
    const Case cases[] = {{3, 0, 1}, {4, 1, 2}, {3, 1, 3}};
    for (const Case& c : cases) {
        board->onMatched(TileType::hexagon, run(c.length), 0);
        EXPECT_EQ(board->_fourCount, c.fours) << c.length;
        EXPECT_EQ(board->_matchCount, c.matches) << c.length;
    }

    // The first argument says whether the move counts at all, the second whether it takes one
    // back. Two counted moves, one of them a return, give a total of 2 and a net of 1 - 1 = 0.
    board->countMove(false, false);
    board->countMove(false, true);
    EXPECT_EQ(board->_moveCount, 0);
    EXPECT_EQ(board->_netMoveCount, 0);
    board->countMove(true, false);
    board->countMove(true, true);
    EXPECT_EQ(board->_moveCount, 2);
    EXPECT_EQ(board->_netMoveCount, 0);
}

TEST_F(BaseGameSceneMovesTest, CreatingATileLeavesPlacingItToTheCaller)
{
    ScriptedBoardScene* board = makeBoard();
    const float duration = board->_lastAppearDuration;
    const int dropping = board->_droppingTileCount;
    ArtifactTile* still = board->createTileAt(2, 1, TileType::star, TileType::none, -1, 0, false);
    ASSERT_NE(still, nullptr);
    // The tile has no parent to keep it, so the test takes a reference of its own and gives it
    // back at the end.
    still->retain();
    EXPECT_EQ(still->getParent(), nullptr);
    EXPECT_NEAR(still->getPosition().x, board->_gridRect.origin.x + board->_tileSize, 0.01f);
    EXPECT_NEAR(still->getPosition().y, board->_gridRect.origin.y + 2 * board->_tileSize, 0.01f);
    EXPECT_EQ(still->getNumber(), 2);
    // A tile made with false as the last argument leaves the drop state alone. With true, the
    // duration becomes 0.1875 and the count of dropping tiles rises by one.
    EXPECT_FLOAT_EQ(board->_lastAppearDuration, duration);
    EXPECT_EQ(board->_droppingTileCount, dropping);
    ArtifactTile* dropped = board->createTileAt(2, 1, TileType::star, TileType::none, -1, 0, true);
    ASSERT_NE(dropped, nullptr);
    dropped->retain();
    EXPECT_FLOAT_EQ(board->_lastAppearDuration, 0.1875f);
    EXPECT_EQ(board->_droppingTileCount, dropping + 1);
    still->release();
    dropped->release();
}

TEST_F(BaseGameSceneMovesTest, UndoAfterTheRunEndedTakesTheOverlayAway)
{
    ScriptedBoardScene* board = makeBoard();
    const auto opening = types(board);
    slide(board, 1, 2, 0, -0.6f);
    ASSERT_TRUE(board->showGameOverOverlay());
    ASSERT_NE(board->_gameOverShade, nullptr);
    undoFrames(board);
    EXPECT_EQ(board->_gameOverShade, nullptr);
    EXPECT_EQ(types(board), opening);
}

TEST_F(BaseGameSceneMovesTest, AnUndoPressedWhileTheBoardIsBusyKeepsItsRecord)
{
    ScriptedBoardScene* board = makeBoard();
    slide(board, 0, 0, 0.6f, 0);
    const auto afterFirst = types(board);
    Finger finger(board, 2, 1);
    finger.moveBy(0, 0.6f);
    finger.release();
    // The column is still snapping, so the undo is refused and the first move's record stays. Once
    // settled, the second move adds its own record, and the next undo takes that one back, which
    // leaves one again.
    ASSERT_TRUE(board->isBusy());
    board->undoBySlide();
    EXPECT_EQ(board->_undoSlides.size(), 1u);
    framesToSettle(board);
    ASSERT_EQ(board->_undoSlides.size(), 2u);
    undoFrames(board);
    EXPECT_EQ(types(board), afterFirst);
    EXPECT_EQ(board->_undoSlides.size(), 1u);
}

// The program quitting, or the scene replaced, while a finger still holds a tile: the tile
// goes after the board, and its farewell must not reach into the board's remains (the
// sanitizers of the test build catch the call).
TEST_F(BaseGameSceneMovesTest, ABoardGoingMidDragLeavesItsHeldTileQuiet)
{
    ScriptedBoardScene* board = makeBoard();
    Finger finger(board, 1, 2);
    finger.moveBy(0.4f, 0);
    board->update(kFrameStep);
    ASSERT_NE(board->_selectedTile, nullptr);
    // Only the children are removed; the scene itself is left to the fixture. The finger has not
    // been released, so the tile is still selected at this point.
    scene->removeAllChildren();
}

} // namespace
} // namespace engine::test
