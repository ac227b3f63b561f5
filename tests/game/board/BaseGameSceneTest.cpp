#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/BoardFileReader.h"
#include "game/board/MiddlePopRecord.h"
#include "game/board/ZOrder.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

constexpr float kDt = 1.0f / 64.0f;
constexpr const char* kLatinSquare = "0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n";

// A board scene whose opening grid comes from a ".tilvan" file, with its state in reach.
class FileBoardScene : public BaseGameScene {
public:
    explicit FileBoardScene(std::string file) : _file(std::move(file)) {}

    void createInitialTiles() override
    {
        BoardCellGrid cells{};
        int twoStars = 0, threeStars = 0;
        BoardFileReader::parsePuzzleFile(_file, cells, twoStars, threeStars);
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        for (int row = 0; row < _rows; ++row) {
            _grid[row] = new ArtifactTile*[_columns];
            for (int column = 0; column < _columns; ++column) {
                const BoardCell& cell = cells[row][column];
                ArtifactTile* tile = ArtifactTile::create(skin, static_cast<TileType>(cell.type),
                    static_cast<TileType>(cell.splitType), cell.splitLayout, cell.special, Size(_tileSize, _tileSize),
                    cell.number, static_cast<MoveDirection>(cell.blockedDirection), _unit, zOrder::tile,
                    tileCallbacks());
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(Vec2(cellX(column), cellY(row)));
                tile->setVisible(false);
                _openingDropQueue.push_back(tile);
                addChild(tile, zOrder::tile);
                _grid[row][column] = tile;
            }
        }
    }

    void onGridInitialDropFinish() override { ++dropFinishes; }

    int dropFinishes = 0;

    using BaseGameScene::_clearDelayTimer;
    using BaseGameScene::_gridOrigin;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_gridTop;
    using BaseGameScene::_openingDropQueue;
    using BaseGameScene::_pendingTiles;
    using BaseGameScene::_promptPosition;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_refillTimer;
    using BaseGameScene::_snapTimer;
    using BaseGameScene::_tileFalls;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_topBandHeight;
    using BaseGameScene::_undoSlideTimer;
    using BaseGameScene::_unit;
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_undoButton;
    using BaseGameScene::_shakeLevel;
    using BaseGameScene::_shakeTimer;
    using BaseGameScene::_shakeAmplitude;
    using BaseGameScene::_savePending;
    using BaseGameScene::_saveSlotExists;
    using BaseGameScene::_gameOverShade;
    using BaseGameScene::_gridTouchManager;
    using BaseGameScene::_touchManager;
    using BaseGameScene::_playTime;

private:
    std::string _file;
};

class BaseGameSceneTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        if (IsSkipped())
            return;
        this->useFrameSize(750, 1334);
        LayoutMetrics::destroyInstance();
        std::ofstream(dir / "f1.tilvan") << kLatinSquare;
    }

    void TearDown() override
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
            scene = nullptr;
        }
        LayoutMetrics::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    // A scene holding a fresh board; the scene is kept alive by the test.
    FileBoardScene* makeBoard()
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        scene->retain();
        auto* board = new FileBoardScene(dir / "f1.tilvan");
        EXPECT_TRUE(board->init(nlohmann::json::object()));
        board->autorelease();
        scene->addChild(board);
        return board;
    }

    static void step(BaseGameScene* board, int frames)
    {
        for (int i = 0; i < frames; ++i)
            board->update(kDt);
    }

    tilvan::test::TempDir dir;
    Scene* scene = nullptr;
};

TEST_F(BaseGameSceneTest, LaysTheBoardOutOnATallScreen)
{
    FileBoardScene* board = makeBoard();
    struct Case {
        const char* what;
        float actual, expected;
    };
    const Case cases[] = {
        {"unit", board->_unit, 3.8481f},
        {"tile", board->_tileSize, 132.7587f},
        {"grid width", board->_gridRect.size.width, 538.7308f},
        {"origin x", board->_gridOrigin.x, 105.6346f},
        {"origin y", board->_gridOrigin.y, 171.2394f},
        {"rect x", board->_gridRect.origin.x, 109.4827f},
        {"rect y", board->_gridRect.origin.y, 175.0875f},
        {"top band", board->_topBandHeight, 624.0298f},
        {"grid top", board->_gridTop, 709.9702f},
        {"prompt x", board->_promptPosition.x, 375.0f},
        {"prompt y", board->_promptPosition.y, 1021.9851f},
        {"corner x", board->_cornerButton->getPosition().x, 172.0139f},
        {"corner y", board->_cornerButton->getPosition().y, 85.6197f},
        {"undo x", board->_undoButton->getPosition().x, 577.9861f},
        {"undo y", board->_undoButton->getPosition().y, 85.6197f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 0.01f) << c.what;
}

TEST_F(BaseGameSceneTest, OpeningTilesDropInOneByOneAndSettle)
{
    FileBoardScene* board = makeBoard();
    std::vector<ArtifactTile*> order(board->_openingDropQueue.begin(), board->_openingDropQueue.end());
    ASSERT_EQ(order.size(), 16u);
    EXPECT_EQ(board->getTile(3, 0)->getType(), TileType::square);
    EXPECT_EQ(board->getTile(0, 0)->getType(), TileType::hexagon);

    std::vector<int> shownAt(16, -1), landedAt(16, -1);
    int snapshotFrame = -1;
    BaseGameScene::_snapshotIndex = 0;
    for (int frame = 1; frame <= 48; ++frame) {
        board->update(kDt);
        for (int k = 0; k < 16; ++k) {
            if (shownAt[k] < 0 && order[k]->isVisible()) {
                shownAt[k] = frame;
                // Released one tile above the grid's top edge, one frame (1/12 of the drop,
                // eased in) on its way down.
                const float start = board->_gridRect.origin.y + board->_gridRect.size.height + board->_tileSize -
                                    order[k]->getPosition().y;
                const float offset = order[k]->getBody()->getPosition().y - board->_tileSize / 2;
                EXPECT_NEAR(offset, start * (1.0f - 1.0f / 144.0f), 0.01f) << "tile " << k + 1;
            }
            if (landedAt[k] < 0 && order[k]->isLanded())
                landedAt[k] = frame;
        }
        if (snapshotFrame < 0 && BaseGameScene::_snapshotIndex == 1)
            snapshotFrame = frame;
        if (frame == 46)
            EXPECT_EQ(board->dropFinishes, 0);
        if (frame == 47)
            EXPECT_EQ(board->dropFinishes, 1);
    }
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(shownAt[k - 1], 2 * k) << "tile " << k;
        EXPECT_EQ(landedAt[k - 1], 2 * k + 11) << "tile " << k;
    }
    EXPECT_EQ(snapshotFrame, 43);
    EXPECT_FALSE(board->isBusy());
    EXPECT_EQ(BaseGameScene::_gridSnapshots.size(), 1u);
}

TEST_F(BaseGameSceneTest, SettledBoardShowsEachTileInItsCell)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    const Frame frame = draw({scene});
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const Vec2 at = board->_gridRect.origin +
                            Vec2((column + 0.2f) * board->_tileSize, (row + 0.25f) * board->_tileSize);
            const Color3B expected = getSkinTileColor(skin, board->getTile(row, column)->getType());
            const Pixel p = frame.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
            SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
            EXPECT_NEAR(p[0], expected.r, 4);
            EXPECT_NEAR(p[1], expected.g, 4);
            EXPECT_NEAR(p[2], expected.b, 4);
        }
    }
}

TEST_F(BaseGameSceneTest, EachWaitingThingKeepsTheBoardBusy)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    ASSERT_FALSE(board->isBusy());
    ArtifactTile* tile = board->getTile(0, 0);
    struct Case {
        const char* what;
        std::function<void()> make, undo;
    };
    const Case cases[] = {
        {"opening queue", [&] { board->_openingDropQueue.push_back(tile); },
            [&] { board->_openingDropQueue.clear(); }},
        {"pending tiles", [&] { board->_pendingTiles.push_back(tile); }, [&] { board->_pendingTiles.clear(); }},
        {"falls", [&] { board->_tileFalls.emplace_back(); }, [&] { board->_tileFalls.clear(); }},
        {"refill queue", [&] { board->_refillQueue.push_back(ClearTile{tile, 0, 0, 0}); },
            [&] { board->_refillQueue.clear(); }},
        {"clear delay", [&] { board->_clearDelayTimer.reset(); },
            [&] { board->_clearDelayTimer.elapsed = board->_clearDelayTimer.duration; }},
        {"refill timer", [&] { board->_refillTimer.reset(); },
            [&] { board->_refillTimer.elapsed = board->_refillTimer.duration; }},
        {"snap", [&] { board->_snapTimer.reset(); }, [&] { board->_snapTimer.elapsed = board->_snapTimer.duration; }},
        {"undo slide", [&] { board->_undoSlideTimer.reset(); },
            [&] { board->_undoSlideTimer.elapsed = board->_undoSlideTimer.duration; }},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_TRUE(board->isBusy()) << c.what;
        c.undo();
        EXPECT_FALSE(board->isBusy()) << c.what;
    }
}

TEST_F(BaseGameSceneTest, StrongerShakesWinAndTheSceneComesBackHome)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    for (int level : {0, 3, -1}) {
        board->shakeScreen(level);
        EXPECT_EQ(board->_shakeLevel, 0) << level;
        EXPECT_TRUE(board->_shakeTimer.isDone()) << level;
    }

    board->shakeScreen(2);
    step(board, 5);
    const float elapsed = board->_shakeTimer.elapsed;
    board->shakeScreen(1);
    EXPECT_EQ(board->_shakeLevel, 2);
    EXPECT_FLOAT_EQ(board->_shakeTimer.elapsed, elapsed);
    EXPECT_FLOAT_EQ(board->_shakeAmplitude, 0.0125f);
    EXPECT_NE(scene->getPosition(), Vec2(0, 0));

    step(board, 30);
    EXPECT_EQ(board->_shakeLevel, 0);
    EXPECT_EQ(scene->getPosition(), Vec2(0, 0));

    board->shakeScreen(1);
    step(board, 3);
    board->shakeScreen(2);
    EXPECT_EQ(board->_shakeLevel, 2);
    EXPECT_FLOAT_EQ(board->_shakeTimer.elapsed, 0.0f);
    EXPECT_FLOAT_EQ(board->_shakeTimer.duration, 0.35f);
    EXPECT_FLOAT_EQ(board->_shakeAmplitude, 0.0125f);
    step(board, 23);
    EXPECT_EQ(board->_shakeLevel, 0);
    EXPECT_EQ(scene->getPosition(), Vec2(0, 0));
}

TEST_F(BaseGameSceneTest, MiddlePopSitsOnTheRunsMiddle)
{
    FileBoardScene* board = makeBoard();
    const float t = board->_tileSize;
    const Vec2 o = board->_gridRect.origin;
    struct Case {
        const char* what;
        MiddlePopRecord record;
        Vec2 expected;
    };
    // A run of four along row 1 from column 0: middle tile 2 (column 1), seam with tile 3.
    // A run of three up column 2 from row 0: middle tile 2 (row 1), its centre.
    const Case cases[] = {
        {"row of four", {true, 1, 1, true, TileType::circle}, o + Vec2(2 * t, 1.5f * t)},
        {"column of three", {false, 1, 2, false, TileType::circle}, o + Vec2(2.5f * t, 1.5f * t)},
        {"column of four", {false, 1, 2, true, TileType::circle}, o + Vec2(2.5f * t, 2 * t)},
    };
    for (const Case& c : cases) {
        const Vec2 at = board->middlePopPosition(c.record);
        EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(at.y, c.expected.y, 0.01f) << c.what;
    }
}

TEST_F(BaseGameSceneTest, GameOverOverlayShowsOnceDimsTheGridAndHandsOverTheController)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    const Vec2 probe = board->_gridRect.origin + Vec2(0.2f * board->_tileSize, 0.25f * board->_tileSize);
    const Pixel before = draw({scene}).fromBottom(static_cast<int>(probe.x), static_cast<int>(probe.y));

    EXPECT_TRUE(board->showGameOverOverlay());
    RectangleSprite* shade = board->_gameOverShade;
    EXPECT_FALSE(board->showGameOverOverlay());
    EXPECT_EQ(board->_gameOverShade, shade);
    int shades = 0;
    for (Node* child : board->getChildren())
        if (child->getZOrder() == 1500)
            ++shades;
    EXPECT_EQ(shades, 1);

    const Pixel after = draw({scene}).fromBottom(static_cast<int>(probe.x), static_cast<int>(probe.y));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(after[channel], before[channel] * 64 / 255, 3) << channel;

    board->hideGameOverOverlay();
    EXPECT_EQ(board->_gameOverShade, nullptr);
    EXPECT_TRUE(board->showGameOverOverlay());
}

TEST_F(BaseGameSceneTest, SaveSlotEventsStopSavingAndWritingFiles)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    board->saveGameState();
    EXPECT_FALSE(board->_savePending);

    EventCustom switched("onSwitchSaveSlot");
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&switched);
    board->saveGameState();
    EXPECT_TRUE(board->_savePending);
    step(board, 4);
    EXPECT_TRUE(board->_savePending);

    EventCustom deleted("onDeleteSaveSlot");
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&deleted);
    EXPECT_FALSE(board->_saveSlotExists);
}

TEST_F(BaseGameSceneTest, AClearedFlagCarriesTheHistoryIntoExactlyOneNewScene)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    ASSERT_EQ(BaseGameScene::_snapshotIndex, 1);
    BaseGameScene::_clearSnapshots = false;
    board = makeBoard();
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 1);
    EXPECT_EQ(BaseGameScene::_gridSnapshots.size(), 1u);
    EXPECT_TRUE(BaseGameScene::_clearSnapshots);
    board = makeBoard();
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 0);
    EXPECT_TRUE(BaseGameScene::_gridSnapshots.empty());
}

}  // namespace
}  // namespace engine::test
