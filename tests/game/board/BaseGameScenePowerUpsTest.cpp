/*
 * Exercises the power-up boxes of a board scene, from charging and pop-in to pick-up, drop, undo
 * and the reveal reel. PowerUpBoard builds its grid from a text file and opens protected members
 * to the tests, while the fixture writes that file, keeps the scene alive and turns grid cells
 * into touch points. A test calls makeBoard first and createPowerUps next, then acts through drop,
 * update or stepPowerUpReveal and reads slots, tiles, counters and sounds. Layout metrics and game
 * data are singletons that outlast a test, so SetUp and TearDown destroy them; forgetSounds clears
 * the record that played reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/content/Sprite.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/BoardFileReader.h"
#include "game/board/PowerUp.h"
#include "game/board/PowerUpSpinner.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/PowerUpProgress.h"
#include "game/visual/PowerUpSwapAll.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/engine/renderer/gl/LogCapture.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/FrameStep.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using tilvan::test::kFrameStep;
// Top row first, as the files are written; row 0 is the last line. Cell (1, 1) is a 3.
constexpr const char* kLatin = "0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n";
// The Latin square with (1, 1) linked to a 1 on its left and (2, 3) linked down to (1, 3).
constexpr const char* kLinked = "0,1,2,3\n1,2,3,0d\n1,3l,0,1\n3,0,1,2\n";
// (0, 1) is blocked both ways.
constexpr const char* kBlocked = "0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0:-1,1,2\n";

// A board whose tiles stand in their cells as soon as init is done. No opening drop is queued, so
// a test can touch the board without stepping frames first.
class PowerUpBoard : public BaseGameScene {
public:
    explicit PowerUpBoard(std::string file) : _file(std::move(file)) {}

    // Reads the file into cells, then places tiles row by row from the bottom, left to right, and
    // links each one right after it enters the grid.
    void createInitialTiles() override
    {
        BoardCellGrid cells{};
        // parsePuzzleFile fills two more values beside the cells; this board has no use for them.
        int two = 0, three = 0;
        BoardFileReader::parsePuzzleFile(_file, cells, two, three);
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        // The rows are all allocated and zeroed before the first tile is placed, because
        // connectNeighbour is handed the whole grid while the later cells are still empty. Those
        // must read as null and not as unset pointers.
        for (int row = 0; row < _rows; ++row)
            _grid[row] = new ArtifactTile*[_columns]{};
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column) {
                const BoardCell& cell = cells[row][column];
                ArtifactTile* tile = ArtifactTile::create(skin, static_cast<TileType>(cell.type),
                    static_cast<TileType>(cell.splitType), cell.splitLayout, cell.special, Size(_tileSize, _tileSize),
                    cell.number, static_cast<MoveDirection>(cell.blockedDirection), _unit, zOrder::tile,
                    tileCallbacks());
                // The position given below is the cell's lower left corner, so the anchor has to
                // be that corner too.
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(Vec2(cellX(column), cellY(row)));
                addChild(tile, zOrder::tile);
                _grid[row][column] = tile;
                // Has to follow the store into _grid. In this order a left or down link points at
                // a tile that already stands: (1, 1) links to (1, 0), and (2, 3) links to (1, 3).
                connectNeighbour(row, column, cell.connectionDirection, _grid, _columns, _rows);
            }
        }
    }

    // Counts the request instead of opening a pop-up, so a test can see that a touch asked for
    // one.
    void pushGameOverPopUp() override { ++gameOverPushes; }

    int gameOverPushes = 0;

    using BaseGameScene::_clearEffects;
    using BaseGameScene::_gridOrigin;
    using BaseGameScene::_gridTouchManager;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_popUpManager;
    using BaseGameScene::_powerUpBackgrounds;
    using BaseGameScene::_powerUpBoxSize;
    using BaseGameScene::_powerUpFrameContainer;
    using BaseGameScene::_powerUpsAnimatingIn;
    using BaseGameScene::_powerUpPulseTimer;
    using BaseGameScene::_powerUpRestScale;
    using BaseGameScene::_powerUpSlots;
    using BaseGameScene::_powerUpTargets;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_runEnded;
    using BaseGameScene::_superChargeIndicator;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoRecords;
    using BaseGameScene::_undoSlides;
    using BaseGameScene::powerUpSpinner;
    using BaseGameScene::spinnerDim;
    using BaseGameScene::startPowerUpReveal;
    using BaseGameScene::stepPowerUpReveal;

private:
    std::string _file;
};

// Gives each test a 750 by 1334 frame, a save directory of its own and at most one live board at a
// time.
class BaseGameScenePowerUpsTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        // A skip inside the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        this->useFrameSize(750, 1334);
        // Dropped after the frame size is set, so that the next getInstance starts anew and
        // carries nothing over from an earlier test.
        LayoutMetrics::destroyInstance();
        std::filesystem::create_directories(dir / "data");
        // The path has to be set before the game data is created and loaded, so that its save
        // files land in the temporary directory.
        FileUtils::getInstance()->setWritablePath(dir / "data/");
        GameDataManager::destroyInstance();
        GameDataManager::getInstance()->loadSlotSave();
    }

    // Runs for a skipped test as well, when scene is still null. The board goes before the
    // singletons are destroyed, since it works with them.
    void TearDown() override
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
            scene = nullptr;
        }
        LayoutMetrics::destroyInstance();
        GameDataManager::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    // Replaces the current board: a second call takes the first board out of its scene and
    // releases that scene, so pointers to the earlier board or its tiles must not be used
    // afterwards.
    PowerUpBoard* makeBoard(const std::string& text = kLatin, const nlohmann::json& config = nlohmann::json::object())
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        const auto file = dir / ("board" + std::to_string(++boards) + ".tilvan");
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the board reads it.
        std::ofstream(file) << text;
        scene = Scene::create();
        scene->retain();
        // The path turns into a std::string implicitly, which works where the native path type is
        // std::string, as on POSIX systems.
        auto* board = new PowerUpBoard(file);
        EXPECT_TRUE(board->init(config));
        // Gives up the reference from new; addChild below takes the scene's own, which then keeps
        // the board alive.
        board->autorelease();
        scene->addChild(board);
        // No opening drop runs on this board, so the snapshot of the starting grid is pushed by
        // hand.
        board->pushSnapshot();
        return board;
    }

    // The touch stores view coordinates, so a scene point is converted first. Calling this again
    // on the same touch moves the finger.
    static void put(Touch& touch, const Vec2& at)
    {
        const Vec2 view = Director::getInstance()->convertToUI(at);
        touch.setTouchInfo(1, view.x, view.y);
    }

    // Picks the slot up from its box, holds it over a cell and lets go; false when the pick-up
    // was refused.
    static bool drop(PowerUpBoard* board, const Vec2& from, int row, int column)
    {
        Touch touch;
        put(touch, from);
        // A refused touch gets no move or end event, just as an event dispatcher would treat it.
        if (!board->sceneTouchBegan(&touch, nullptr))
            return false;
        // The box rides one box size above the finger.
        const Vec2 cell = board->_gridRect.origin +
                          Vec2((column + 0.5f) * board->_tileSize, (row + 0.5f) * board->_tileSize);
        // The half-cell offsets above give the cell's centre: column 1 lies 1.5 tiles from the
        // grid's left edge. The finger is put one box size lower, so that the box itself is over
        // that centre.
        put(touch, cell - Vec2(0.0f, board->_powerUpBoxSize));
        board->sceneTouchMoved(&touch, nullptr);
        board->sceneTouchEnded(&touch, nullptr);
        return true;
    }

    // Starts the touch on the slot's own position, so createPowerUps must have been called before.
    static bool dropSlot(PowerUpBoard* board, int slot, int row, int column)
    {
        return drop(board, board->getPowerUpSlot(slot)->getPosition(), row, column);
    }

    // Returns those of the given ids that were played since the record was last cleared:
    // shouldSkipSound is true for a sound already heard in the current step. An id left out of the
    // list goes unnoticed, so callers also name the sounds that must stay silent.
    static std::set<int> played(std::initializer_list<int> ids)
    {
        std::set<int> heard;
        for (int id : ids)
            if (AudioManager::getInstance()->shouldSkipSound(id))
                heard.insert(id);
        return heard;
    }

    // An audio step of no length empties the record, so the next call of played reports only what
    // came after it.
    static void forgetSounds() { AudioManager::getInstance()->update(0.0f); }

    // Tests compare with a value read beforehand instead of counting on a start at zero.
    static int stat(const char* name) { return GameDataManager::getInstance()->getPlayerStat(name); }

    tilvan::test::TempDir dir;
    // Null until the first makeBoard; from then on the fixture holds one reference of its own.
    Scene* scene = nullptr;
    int boards = 0;
};

TEST_F(BaseGameScenePowerUpsTest, BoxesStandAboveTheGridAndAChargedOneIsDrawn)
{
    PowerUpBoard* board = makeBoard(kLatin, {{"superPowersEnabled", true}});
    // The three kinds go left to right, followed by the index of the slot that charges and by
    // whether charged boxes pop in or stand there at once.
    board->createPowerUps(PowerUpType::add, PowerUpType::add, PowerUpType::add, 0, false);
    // The centres lie one and a half box widths apart: 1.5 × 39.8276 is 59.7414, on either side of
    // 375.
    const float expectedX[] = {315.2586f, 375.0f, 434.7414f};
    for (int i = 0; i < 3; ++i) {
        PowerUp* slot = board->getPowerUpSlot(i);
        ASSERT_NE(slot, nullptr);
        EXPECT_NEAR(slot->getPositionX(), expectedX[i], 0.01f) << i;
        EXPECT_NEAR(slot->getPositionY(), 793.6177f, 0.01f) << i;
        // The content size is unscaled, so the scale is multiplied in to get the width on screen.
        EXPECT_NEAR(slot->getContentSize().width * slot->getScale(), 39.8276f, 0.01f) << i;
        EXPECT_TRUE(slot->isVisible()) << i;
    }
    // Three given kinds with super powers on show the super-charge bar one box below the
    // charging (left) box.
    ASSERT_NE(board->_superChargeIndicator, nullptr);
    EXPECT_TRUE(board->_superChargeIndicator->isVisible());
    EXPECT_NEAR(board->_superChargeIndicator->getPositionY(), 793.6177f - 39.8276f, 0.01f);

    // The add box: a black cross on a white box.
    const Frame frame = draw({scene});
    const Vec2 centre = board->getPowerUpSlot(1)->getPosition();
    // The centre lies on the cross. Eight pixels right and up is between its arms and still inside
    // the box, whose half width is about 19.9.
    const Pixel cross = frame.fromBottom(static_cast<int>(centre.x), static_cast<int>(centre.y));
    const Pixel box = frame.fromBottom(static_cast<int>(centre.x + 8), static_cast<int>(centre.y + 8));
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_LT(cross[channel], 40) << channel;
        EXPECT_GT(box[channel], 215) << channel;
    }
}

TEST_F(BaseGameScenePowerUpsTest, GivenEmptySlotsDrawTheirKindsButStayHidden)
{
    PowerUpBoard* board = makeBoard();
    // 5 names no slot, as they run from 0 to 2; the board is expected to fall back to charging
    // slot 0.
    board->createPowerUps(PowerUpType::none, PowerUpType::none, PowerUpType::none, 5, true);
    for (int i = 0; i < 3; ++i) {
        const PowerUp* slot = board->getPowerUpSlot(i);
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->charged) << i;
        EXPECT_FALSE(slot->isVisible()) << i;
        // The kind is drawn at random, so only its range can be checked.
        EXPECT_GE(static_cast<int>(slot->type), 0) << i;
        EXPECT_LE(static_cast<int>(slot->type), 7) << i;
    }
    EXPECT_FALSE(board->_superChargeIndicator->isVisible());
    EXPECT_EQ(board->getPowerUpSlots().charging, 0);
}

TEST_F(BaseGameScenePowerUpsTest, ProgressChargesTheBoxesAndThenUpgradesThem)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::none, PowerUpType::none, PowerUpType::none, 0, false);
    // The goal is 5, so 7 points charge the left box and carry 2 over to the middle one. The
    // points are only booked here; useSuperPower turns a reached goal into a charge.
    board->addPowerUpProgress(7);
    board->useSuperPower();
    EXPECT_TRUE(board->getPowerUpSlot(0)->charged);
    EXPECT_TRUE(board->getPowerUpSlot(0)->isVisible());
    EXPECT_EQ(board->getPowerUpSlots().progress, 2);
    EXPECT_EQ(board->getChargingPowerUp(), board->getPowerUpSlot(1));

    // This call ends the first board, so from here on only super may be used.
    PowerUpBoard* super = makeBoard(kLatin, {{"superPowersEnabled", true}});
    super->createPowerUps(PowerUpType::swapHorizontal, PowerUpType::add, PowerUpType::circle, 0, false);
    const int before = stat("usedSuperPowerCount");
    // No box is empty here, so a reached goal upgrades instead of charging: 5 of 5 turns
    // swapHorizontal into swapAll, leaves 0 points and moves the charging and its indicator to the
    // middle box at x 375.
    super->addPowerUpProgress(5);
    super->useSuperPower();
    EXPECT_EQ(super->getPowerUpSlot(0)->type, PowerUpType::swapAll);
    EXPECT_TRUE(super->getPowerUpSlot(0)->super);
    EXPECT_EQ(stat("usedSuperPowerCount"), before + 1);
    EXPECT_EQ(super->getPowerUpSlots().progress, 0);
    EXPECT_EQ(super->getChargingPowerUp(), super->getPowerUpSlot(1));
    EXPECT_NEAR(super->_superChargeIndicator->getPositionX(), 375.0f, 0.01f);
}

TEST_F(BaseGameScenePowerUpsTest, ARestoredGoalOfZeroGrantsNothing)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::none, PowerUpType::none, PowerUpType::none, 0, false);
    // A goal of 0 taken as it is would make no progress at all count as full. The goal has to stay
    // at 5, so that useSuperPower finds 0 of 5 and charges nothing.
    board->setPowerUpCharge(0, 0);
    EXPECT_EQ(board->getPowerUpSlots().goal, 5);
    board->useSuperPower();
    EXPECT_FALSE(board->getPowerUpSlot(0)->charged);
}

// Each case gets a board of its own with one charged box in the middle and drops it on one cell.
// No frame is stepped afterwards, so the checks see the state as the end of the touch left it.
TEST_F(BaseGameScenePowerUpsTest, DroppedPowerUpsEditTheAimedCell)
{
    struct Case {
        const char* what;
        const char* board;
        PowerUpType type;
        int row, column;
        // The exact set expected out of 85 to 94: one sound too many fails as well as one too few.
        std::set<int> sounds;
        // Gets the tile that stood in the aimed cell before the drop. Comparing pointers tells
        // whether it stayed, moved or began to clear.
        std::function<void(PowerUpBoard*, ArtifactTile* aimedBefore)> check;
    };
    const Case cases[] = {
        {"shape", kLinked, PowerUpType::circle, 1, 1, {86, 85},
            [](PowerUpBoard* b, ArtifactTile*) {
                EXPECT_EQ(b->getTile(1, 1)->getType(), TileType::circle);
                EXPECT_EQ(b->getTile(1, 0)->getType(), TileType::circle) << "the partner too";
                EXPECT_EQ(b->getTile(1, 1)->getPartner(), b->getTile(1, 0));
                // The record may be in either list, so both are joined before counting. One drop
                // on a linked pair makes one record, not two.
                std::vector<MoveRecord> records = b->_undoSlides;
                records.insert(records.end(), b->_undoRecords.begin(), b->_undoRecords.end());
                ASSERT_EQ(records.size(), 1u);
                EXPECT_EQ(records[0].kind, 1);
                // 3 is the hexagon that cell (1, 1) showed before; undo needs it to put the shape
                // back.
                EXPECT_EQ(records[0].previousType, 3);
                EXPECT_EQ(records[0].powerUpSlot, 1);
                EXPECT_TRUE(b->_undoAvailable);
                EXPECT_FALSE(b->getPowerUpSlot(1)->charged);
            }},
        {"shape already shown", kLatin, PowerUpType::hexagon, 1, 1, {92},
            [](PowerUpBoard* b, ArtifactTile* before) {
                // The aimed cell already shows a hexagon, so the drop does nothing: the same tile
                // stays, no record is made, and the box keeps its charge and returns to its place.
                EXPECT_EQ(b->getTile(1, 1), before);
                EXPECT_TRUE(b->_undoRecords.empty());
                EXPECT_TRUE(b->getPowerUpSlot(1)->charged);
                EXPECT_EQ(b->getSelectedPowerUp(), nullptr);
                EXPECT_EQ(b->getPowerUpSlot(1)->getPosition(), Vec2(375.0f, b->getPowerUpSlot(1)->getPositionY()));
            }},
        {"add", kBlocked, PowerUpType::add, 0, 1, {88, 85},
            [](PowerUpBoard* b, ArtifactTile*) {
                // A blocked tile, written with -1 in the file, comes out with 1. In the "add all"
                // case below a plain tile goes from 2 to 3 instead.
                EXPECT_EQ(b->getTile(0, 1)->getNumber(), 1);
                EXPECT_FALSE(b->_undoAvailable);
                EXPECT_TRUE(b->_undoSlides.empty());
            }},
        {"destroy", kLatin, PowerUpType::destroy, 1, 1, {90, 85},
            [](PowerUpBoard* b, ArtifactTile* before) {
                EXPECT_TRUE(before->isClearing());
                // Asserted, because front() below is undefined on an empty queue.
                ASSERT_FALSE(b->_refillQueue.empty());
                // The column's tiles fall: the cell waiting for a new tile is the top one.
                EXPECT_EQ(b->_refillQueue.size(), 1u);
                EXPECT_EQ(b->_refillQueue.front().column, 1);
                EXPECT_FALSE(b->_clearEffects.empty());
                EXPECT_FALSE(b->_undoAvailable);
            }},
        // The Latin square's hexagons lie on its diagonal.
        {"super shape", kLatin, static_cast<PowerUpType>(101), 1, 1, {87, 85},
            [](PowerUpBoard* b, ArtifactTile*) {
                // The hexagons fill the cells (i, i), and a single drop on (1, 1) changes all four
                // of them.
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(b->getTile(i, i)->getType(), TileType::triangle) << i;
                EXPECT_TRUE(b->_undoSlides.empty());
                // The targets are used up when the touch ends, so none can leak into the next
                // drop.
                EXPECT_TRUE(b->_powerUpTargets.empty());
            }},
        {"destroy all", kLatin, PowerUpType::destroyAll, 1, 1, {91, 85},
            [](PowerUpBoard* b, ArtifactTile*) {
                // One cell of each column, refilled once the tiles above have fallen.
                std::set<int> columns;
                // The set shows that each column is present, and the size check after it rules out
                // a second cell in any of them.
                for (const ClearTile& cell : b->_refillQueue)
                    columns.insert(cell.column);
                EXPECT_EQ(columns, (std::set<int>{0, 1, 2, 3}));
                EXPECT_EQ(b->_refillQueue.size(), 4u);
            }},
        {"add all", kLatin, PowerUpType::addAll, 1, 1, {89, 85},
            [](PowerUpBoard* b, ArtifactTile*) {
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(b->getTile(i, i)->getNumber(), 3) << i;
                // Cell (0, 1) is a square, not the aimed type, so it keeps its 2.
                EXPECT_EQ(b->getTile(0, 1)->getNumber(), 2);
            }},
        {"swap right at the last column", kLinked, PowerUpType::swapHorizontal, 1, 3, {93, 85},
            [](PowerUpBoard* b, ArtifactTile* before) {
                // Column 3 has no neighbour on its right, so the pair shifts one to the left: the
                // triangle from (1, 3) goes to (1, 2), and the square from there comes back.
                EXPECT_EQ(b->getTile(1, 2), before) << "the pair of columns 2 and 3";
                EXPECT_EQ(b->getTile(1, 3)->getType(), TileType::square);
                // The link between (1, 3) and (2, 3) stays with the cells.
                EXPECT_EQ(b->getTile(1, 3)->getPartner(), b->getTile(2, 3));
                EXPECT_EQ(b->getTile(2, 3)->getPartner(), b->getTile(1, 3));
                EXPECT_EQ(b->getTile(1, 3)->getState().connectionDirection, 3);
                EXPECT_EQ(b->getTile(1, 2)->getPartner(), nullptr);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerUpBoard* board = makeBoard(c.board);
        board->createPowerUps(PowerUpType::none, c.type, PowerUpType::none, 0, false);
        // Taken before the drop, since the cell may hold another tile afterwards.
        ArtifactTile* before = board->getTile(c.row, c.column);
        forgetSounds();
        ASSERT_TRUE(dropSlot(board, 1, c.row, c.column));
        // 85 sounds with each use that takes effect, next to the sound of its kind; a refused use
        // plays 92 alone.
        EXPECT_EQ(played({85, 86, 87, 88, 89, 90, 91, 92, 93, 94}), c.sounds);
        c.check(board, before);
        EXPECT_EQ(board->getSelectedPowerUp(), nullptr);
    }
}

// This kind takes two drops: the first marks a cell, the second names the cell to swap it with.
TEST_F(BaseGameScenePowerUpsTest, SwapAllPicksTwoCells)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::none, PowerUpType::swapAll, PowerUpType::none, 0, false);
    const int used = stat("usedPowerCount");
    forgetSounds();
    ASSERT_TRUE(dropSlot(board, 1, 1, 1));
    EXPECT_EQ(played({85, 92, 93, 94}), (std::set<int>{85, 94}));
    ASSERT_NE(board->getSwapAllPick(), nullptr);
    EXPECT_EQ(board->getSwapAllPick()->row, 1);
    EXPECT_EQ(board->getSwapAllPick()->column, 1);
    // Marking a cell does not spend the box; only the finished swap does.
    EXPECT_TRUE(board->getPowerUpSlot(1)->charged);
    EXPECT_EQ(stat("usedPowerCount"), used + 1);

    // The pick's own cell again: nothing, and the pick goes.
    forgetSounds();
    ASSERT_TRUE(drop(board, board->getPowerUpSlot(1)->getPosition(), 1, 1));
    EXPECT_EQ(played({85, 92, 93, 94}), std::set<int>{92});
    EXPECT_EQ(board->getSwapAllPick(), nullptr);
    EXPECT_TRUE(board->getPowerUpSlot(1)->charged);

    // Another cell: the two cells change places and the box is spent. A second touch starts
    // anywhere: the pending pick names its box.
    ArtifactTile* first = board->getTile(1, 1);
    // The pointers are kept to show that the tiles themselves change places, rather than just
    // their types.
    ArtifactTile* second = board->getTile(2, 3);
    ASSERT_TRUE(dropSlot(board, 1, 1, 1));
    forgetSounds();
    ASSERT_TRUE(drop(board, board->_gridRect.origin + Vec2(10.0f, 10.0f), 2, 3));
    EXPECT_EQ(played({85, 92, 93, 94}), (std::set<int>{85, 93}));
    EXPECT_EQ(board->getTile(1, 1), second);
    EXPECT_EQ(board->getTile(2, 3), first);
    EXPECT_EQ(board->getSwapAllPick(), nullptr);
    EXPECT_FALSE(board->getPowerUpSlot(1)->charged);
    // Three of the four drops count: both picks and the swap, but not the one that only took the
    // pick back.
    EXPECT_EQ(stat("usedPowerCount"), used + 3);
}

TEST_F(BaseGameScenePowerUpsTest, PickUpNeedsAChargedBoxAndAnIdleBoard)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::none, PowerUpType::add, PowerUpType::none, 0, false);
    Touch touch;
    // The empty left box and the grid itself do not pick anything up.
    put(touch, board->getPowerUpSlot(0)->getPosition() - Vec2(board->_powerUpBoxSize, 0.0f));
    EXPECT_FALSE(board->sceneTouchBegan(&touch, nullptr));
    put(touch, board->_gridRect.origin + Vec2(20.0f, 20.0f));
    EXPECT_FALSE(board->sceneTouchBegan(&touch, nullptr));

    put(touch, board->getPowerUpSlot(1)->getPosition());
    ASSERT_TRUE(board->sceneTouchBegan(&touch, nullptr));
    EXPECT_EQ(board->getSelectedPowerUp(), board->getPowerUpSlot(1));
    // A held box is drawn at twice its rest scale, and cancelling must undo the scale as well as
    // the selection.
    EXPECT_FLOAT_EQ(board->getPowerUpSlot(1)->getScale(), 2 * board->_powerUpRestScale);
    board->sceneTouchCancelled(&touch, nullptr);
    EXPECT_EQ(board->getSelectedPowerUp(), nullptr);
    EXPECT_FLOAT_EQ(board->getPowerUpSlot(1)->getScale(), board->_powerUpRestScale);

    // After the run, a touch on the grid asks for the game-over pop-up unless one is open.
    board->_runEnded = true;
    put(touch, board->_gridRect.origin + Vec2(20.0f, 20.0f));
    // The touch is claimed here although no box is picked up.
    EXPECT_TRUE(board->sceneTouchBegan(&touch, nullptr));
    EXPECT_EQ(board->gameOverPushes, 1);
}

TEST_F(BaseGameScenePowerUpsTest, TheStateKeysNameOnlySlotsThatExist)
{
    PowerUpBoard* board = makeBoard();
    nlohmann::json bare = nlohmann::json::object();
    // Before createPowerUps there are no slots, so only the three progress keys are written, with
    // -1 for the charging slot. Comparing the whole object rejects any further key.
    board->writePowerUpState(bare);
    EXPECT_EQ(bare, (nlohmann::json{{"powerUpSelected", -1}, {"powerUpToClear", 0}, {"powerUpToClearTotal", 5}}));

    board->createPowerUps(PowerUpType::add, PowerUpType::none, PowerUpType::circle, 1, false);
    board->addPowerUpProgress(3);
    nlohmann::json run = nlohmann::json::object();
    board->writePowerUpState(run);
    // Kinds are saved as numbers: 4 for add here and 2 for circle below.
    EXPECT_EQ(run["powerUpLeftType"], 4);
    EXPECT_EQ(run["powerUpLeftEnabled"], true);
    EXPECT_EQ(run["powerUpMiddleEnabled"], false);
    EXPECT_EQ(run["powerUpRightType"], 2);
    EXPECT_EQ(run["powerUpRightSecond"], false);
    // Despite its key, this is the slot that charges, 1 as given to createPowerUps, and not a box
    // held in hand.
    EXPECT_EQ(run["powerUpSelected"], 1);
    EXPECT_EQ(run["powerUpToClear"], 3);
    // Three progress keys, and for each of the three slots its type, its enabled flag and its
    // second flag: 3 + 3 × 3.
    EXPECT_EQ(run.size(), 12u);
}

TEST_F(BaseGameScenePowerUpsTest, UndoingAShapeGivesTheBoxBackAfterTheBoxesWereRebuilt)
{
    PowerUpBoard* board = makeBoard(kLinked);
    board->createPowerUps(PowerUpType::none, PowerUpType::circle, PowerUpType::none, 0, false);
    ASSERT_TRUE(dropSlot(board, 1, 1, 1));
    // Runs until the board is idle, but at most 120 frames, a little under two seconds, so a board
    // that stays busy ends in a failed check and not in an endless loop.
    for (int frame = 0; frame < 120 && board->isBusy(); ++frame)
        board->update(kFrameStep);
    ASSERT_TRUE(board->isUndoAvailable());
    // A skin change rebuilds the boxes: the record names its box by position.
    board->createPowerUps(PowerUpType::none, PowerUpType::none, PowerUpType::none, 1, true);
    // The rebuilt box has to be empty here, otherwise the charge seen after the undo would prove
    // nothing.
    ASSERT_FALSE(board->getPowerUpSlot(1)->charged);

    board->undoBySlide();
    for (int frame = 0; frame < 120 && board->isBusy(); ++frame)
        board->update(kFrameStep);
    EXPECT_EQ(board->getTile(1, 1)->getType(), TileType::hexagon);
    // The partner takes the aimed tile's previous type too.
    EXPECT_EQ(board->getTile(1, 0)->getType(), TileType::hexagon);
    EXPECT_EQ(board->getTile(1, 1)->getPartner(), board->getTile(1, 0));
    EXPECT_TRUE(board->getPowerUpSlot(1)->charged);
    EXPECT_TRUE(board->getPowerUpSlot(1)->isVisible());
    // The rebuilt box had drawn a kind of its own; the undo gives back the shape that was used.
    EXPECT_EQ(board->getPowerUpSlot(1)->type, PowerUpType::circle);
    EXPECT_EQ(board->getSelectedPowerUp(), nullptr);
}

TEST_F(BaseGameScenePowerUpsTest, TheBackButtonPutsAHeldBoxDownAndPressesTheTilesAgain)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::none, PowerUpType::add, PowerUpType::none, 0, false);
    GCGridTouchManager* pad = board->_gridTouchManager;
    // The controller holds the box through its focus point in row 1.
    pad->selectRow(1);
    pad->doTouchBegan(false, "", true);
    ASSERT_EQ(board->getSelectedPowerUp(), board->getPowerUpSlot(1));
    // Held by the controller, the box is selected but does not follow a finger.
    ASSERT_FALSE(board->getPowerUpSlot(1)->dragging);

    board->onControllerBack();
    EXPECT_EQ(board->getSelectedPowerUp(), nullptr);
    EXPECT_EQ(pad->getFocusRow(), 0);
    // Focus is back in row 0, the tiles, with a new press already begun there.
    EXPECT_TRUE(pad->isTouchInProgress());
    EXPECT_TRUE(board->getPowerUpSlot(1)->charged);
    // That press is still open, so it is ended before the board is taken down.
    pad->cancelFakeTouch(false, true);
}

TEST_F(BaseGameScenePowerUpsTest, TheChargingBoxFillsOnFromWhereItStood)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::none, PowerUpType::none, PowerUpType::none, 0, false);
    Sprite* fill = board->_powerUpBackgrounds[0];
    ASSERT_EQ(board->getChargingFill(), fill);
    const float rest = board->_powerUpRestScale;
    // 2 points of 5 fill two fifths, hence 0.4 of the rest scale below.
    board->addPowerUpProgress(2);
    board->useSuperPower();
    // A quarter of a second, eased in and out.
    board->update(kFrameStep);
    EXPECT_GT(fill->getScaleY(), 0.0f);
    EXPECT_LT(fill->getScaleY(), 0.4f * rest);
    // One frame is done already, so this makes 16 in all: 16/64 s is the quarter second.
    for (int frame = 1; frame < 16; ++frame)
        board->update(kFrameStep);
    EXPECT_NEAR(fill->getScaleY(), 0.4f * rest, 1e-5f);

    // The third point raises the target to 3/5. The new growth has to start from the height
    // already reached.
    board->addPowerUpProgress(1);
    board->useSuperPower();
    board->update(kFrameStep);
    EXPECT_GT(fill->getScaleY(), 0.4f * rest) << "grows on from two fifths, not from empty";
    for (int frame = 1; frame < 16; ++frame)
        board->update(kFrameStep);
    EXPECT_NEAR(fill->getScaleY(), 0.6f * rest, 1e-5f);

    // The box that charges empties its fill, and the next box starts.
    board->addPowerUpProgress(2);
    // 2 + 1 + 2 points reach the goal of 5. The fill is expected to be empty within this call,
    // without a frame step.
    board->useSuperPower();
    EXPECT_EQ(fill->getScaleY(), 0.0f);
    EXPECT_TRUE(board->getPowerUpSlot(0)->charged);
    EXPECT_EQ(board->getChargingFill(), board->_powerUpBackgrounds[1]);
}

TEST_F(BaseGameScenePowerUpsTest, ChargedBoxesPopInOneAfterAnotherAndHideTogether)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::add, PowerUpType::none, PowerUpType::destroy, 0, true);
    // Only the two charged boxes count; each starts at scale 0 and waits for its turn.
    EXPECT_EQ(board->_powerUpsAnimatingIn, 2);
    EXPECT_EQ(board->getPowerUpSlot(0)->getScale(), 0.0f);
    std::vector<int> appearFrames;
    forgetSounds();
    for (int frame = 1; frame <= 200 && board->_powerUpsAnimatingIn > 0; ++frame) {
        board->update(kFrameStep);
        // The board's update steps the audio too, so 81 is heard only in the frame in which a box
        // starts to appear: 64 frames make 1 s, and 80 make 1.25 s.
        if (played({81}).count(81) != 0)
            appearFrames.push_back(frame);
    }
    // Started 1 s and 1.25 s in.
    EXPECT_EQ(appearFrames, (std::vector<int>{64, 80}));
    EXPECT_EQ(board->_powerUpsAnimatingIn, 0);
    EXPECT_NEAR(board->getPowerUpSlot(2)->getScale(), board->_powerUpRestScale, 1e-5f);

    board->setPowerUpsVisible(false);
    EXPECT_FALSE(board->getPowerUpSlot(0)->isVisible());
    EXPECT_FALSE(board->_powerUpFrameContainer->isVisible());
    board->setPowerUpsVisible(true);
    EXPECT_TRUE(board->getPowerUpSlot(0)->isVisible());
    EXPECT_FALSE(board->getPowerUpSlot(1)->isVisible()) << "an empty box stays hidden";
    EXPECT_TRUE(board->_powerUpFrameContainer->isVisible());
}

TEST_F(BaseGameScenePowerUpsTest, ThePulseSwellsEachChargedBoxInTurn)
{
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(PowerUpType::add, PowerUpType::none, PowerUpType::destroy, 0, false);
    const float rest = board->_powerUpRestScale;
    // Restarting the one-second timer puts the board at the start of a turn, so 14 frames fall
    // within the left box's swell and 64 more within that of the next charged box.
    board->_powerUpPulseTimer.restart(1.0f);
    // Two fifths of the way up after 0.22 s of a 0.55 s swell to twice the size.
    for (int frame = 0; frame < 14; ++frame)
        board->update(kFrameStep);
    PowerUp* left = board->getPowerUpSlot(0);
    // A linear swell would stand at about 1.4 times the rest scale after 14 frames. The check for
    // 1.5 holds because the swell is fastest at its start.
    EXPECT_GT(left->getScale(), 1.5f * rest);
    // The swelling box is lifted to a temporary z-order, since at twice its size it may reach over
    // its neighbours.
    EXPECT_EQ(left->getZOrder(), zOrder::powerUpsTemp);
    EXPECT_NEAR(board->getPowerUpSlot(2)->getScale(), rest, 1e-6f);
    // The empty middle box is passed over: the right box swells next.
    for (int frame = 14; frame < 64 + 14; ++frame)
        board->update(kFrameStep);
    EXPECT_GT(board->getPowerUpSlot(2)->getScale(), 1.5f * rest);
    EXPECT_EQ(board->getPowerUpSlot(2)->getZOrder(), zOrder::powerUpsTemp);
}

// An earned power-up's reveal: one dim and one reel at a time, the reel showing each run of
// equal neighbours in the bag once; only the sound goes on while it turns, and the landing
// grants the power-up and takes the dim and the reel away.
TEST_F(BaseGameScenePowerUpsTest, TheRevealDimsOnceSpinsAndGrantsOnLanding)
{
    using T = PowerUpType;
    PowerUpBoard* board = makeBoard();
    board->createPowerUps(T::none, T::none, T::none, 0, false);
    // The bag is set by hand to make the reel's length known: its runs are add, destroy and add.
    board->_powerUpSlots.bag = {T::add, T::add, T::destroy, T::destroy, T::add};
    const Color3B ground(12, 34, 56);
    board->startPowerUpReveal(T::destroy, ground);
    PowerUpSpinner* reel = board->powerUpSpinner;
    RectangleSprite* dim = board->spinnerDim;
    ASSERT_NE(reel, nullptr);
    ASSERT_NE(dim, nullptr);
    // Both nodes are retained because the landing takes them out of the board; without this the
    // getParent checks below could read freed memory. The releases at the end match.
    reel->retain();
    dim->retain();
    EXPECT_EQ(dim->getColor(), ground);
    // Three quarters of 255 is 191.25, cut to 191.
    EXPECT_EQ(dim->getOpacity(), 191);
    EXPECT_EQ(dim->getContentSize(), Director::getInstance()->getWinSizeInPixels());
    EXPECT_EQ(dim->getZOrder(), 1000);
    EXPECT_EQ(reel->getZOrder(), 1000);
    // add, destroy, add, and the first kind again where the reel wraps.
    EXPECT_EQ(reel->getKinds().size(), 4u);

    board->startPowerUpReveal(T::add, Color3B::BLACK);
    EXPECT_EQ(board->powerUpSpinner, reel) << "a reel already turns";
    EXPECT_EQ(board->spinnerDim, dim);
    EXPECT_EQ(dim->getColor(), ground);

    // Puts a sound on record by hand, so that its absence after one reveal step shows that the
    // step ran the audio.
    AudioManager::getInstance()->playSoundNow(111, false, -1);
    ASSERT_FALSE(board->stepPowerUpReveal(kFrameStep));
    EXPECT_TRUE(played({111}).empty()) << "the audio was stepped";
    EXPECT_FALSE(board->getPowerUpSlot(0)->charged);
    int frames = 1;
    // The count started at 1 for the step above. 64 × 20 frames are 20 s, a bound that keeps a
    // reel that does not land from looping for ever.
    while (!board->stepPowerUpReveal(kFrameStep) && frames < 64 * 20)
        ++frames;
    EXPECT_LT(frames, 64 * 20);
    EXPECT_EQ(board->powerUpSpinner, nullptr);
    EXPECT_EQ(board->spinnerDim, nullptr);
    EXPECT_EQ(reel->getParent(), nullptr);
    EXPECT_EQ(dim->getParent(), nullptr);
    EXPECT_TRUE(board->getPowerUpSlot(0)->charged);
    EXPECT_EQ(board->getPowerUpSlot(0)->type, T::destroy);
    EXPECT_TRUE(board->stepPowerUpReveal(kFrameStep)) << "nothing holds the frame once it landed";
    reel->release();
    dim->release();
}

// The reel asks for each of its boxes where it is, a file or a frame of the power-up sheet, in
// every skin family: a spin says no picture is missing.
TEST_F(BaseGameScenePowerUpsTest, ASpinSaysNoPictureIsMissing)
{
    using T = PowerUpType;
    for (SkinType skin : {SkinType::tilvan1, SkinType::figura1, SkinType::tilvan8}) {
        SCOPED_TRACE(static_cast<int>(skin));
        // Set before makeBoard, because the tiles are created with the current skin.
        LayoutMetrics::getInstance()->setCurrentSkin(skin, false);
        // Lives for one pass of the loop and starts before the board does, so each skin is judged
        // by its own log, board creation included.
        const LogCapture log;
        PowerUpBoard* board = makeBoard();
        board->createPowerUps(T::none, T::none, T::none, 0, false);
        board->_powerUpSlots.bag = {T::square, T::triangle, T::circle, T::hexagon, T::add, T::destroy};
        // The prize is none of the six kinds in the bag, and the reel still has to land.
        board->startPowerUpReveal(T::swapHorizontal, Color3B::BLACK);
        ASSERT_NE(board->powerUpSpinner, nullptr);
        int frames = 0;
        while (!board->stepPowerUpReveal(kFrameStep) && frames < 64 * 20)
            ++frames;
        EXPECT_EQ(board->powerUpSpinner, nullptr) << "landed";
        EXPECT_EQ(log.getText().find("not found"), std::string::npos) << log.getText();
    }
}

} // namespace
} // namespace engine::test
