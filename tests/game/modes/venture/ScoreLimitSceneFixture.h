// An explore level on the built art, seeded, with its own data directory and board files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/app/LaunchOptions.h"
#include "game/modes/venture/ScoreLimitGameScene.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "tests/game/board/BoardSceneTest.h"

namespace engine::test {

// The level with its protected state in reach of the tests.
class ScoreLimitProbe : public ScoreLimitGameScene {
public:
    using BaseGameScene::_backgroundMatrix;
    using BaseGameScene::_clearEffects;
    using BaseGameScene::_grid;
    using BaseGameScene::_moveCount;
    using BaseGameScene::_numberOfTypes;
    using BaseGameScene::_openingDropQueue;
    using BaseGameScene::_pendingTiles;
    using BaseGameScene::_powerUpSlots;
    using BaseGameScene::_powerUps;
    using BaseGameScene::_powerUpCentres;
    using BaseGameScene::_powerUpBoxSize;
    using BaseGameScene::_popUpManager;
    using BaseGameScene::updateLineIndicators;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_screenFill;
    using BaseGameScene::_tilePulseClock;
    using BaseGameScene::_tileSweeps;
    using BaseGameScene::_gameOverCheckRequested;
    using BaseGameScene::_startingMoveNumber;
    using ScoreLimitGameScene::_completionStep;
    using ScoreLimitGameScene::_crossesMatched;
    using ScoreLimitGameScene::_plusLabel;
    using ScoreLimitGameScene::_rowClearIndex;
    using ScoreLimitGameScene::_score;
    using ScoreLimitGameScene::_superPowerCheckPending;
    using ScoreLimitGameScene::spinnerPowerUpType;
    using ScoreLimitGameScene::_scoreHighlight;
    using ScoreLimitGameScene::_goalHighlight;
    using ScoreLimitGameScene::_totalPop;
    using ScoreLimitGameScene::createInitialTiles;
    using ScoreLimitGameScene::updateProgressDisplay;

    float getTileSize() const { return _tileSize; }
    const Rect& getGridRect() const { return _gridRect; }

    // The opening board dealt again from the seed, on a fresh grid.
    void redeal(unsigned seed)
    {
        // The tiles are detached before their row is freed, because delete[] releases only the
        // array of pointers; the tiles themselves are children of the board and would stay on it.
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column)
                if (ArtifactTile* tile = _grid[row][column])
                    tile->removeFromParent();
            delete[] _grid[row];
            // Nulled so that no freed row pointer is left in _grid when createInitialTiles runs.
            _grid[row] = nullptr;
        }
        // Entries queued by the first deal would otherwise remain beside those of the new one.
        _openingDropQueue.clear();
        // Seeding directly before the deal makes the board independent of how many random numbers
        // were drawn earlier.
        getRandom().seed(seed);
        createInitialTiles();
    }

    // A whole tile of the type and number in place of the cell's tile.
    ArtifactTile* putTile(int row, int column, TileType type, int number)
    {
        ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), type, TileType::none,
            -1, 0, Size(_tileSize, _tileSize), number, MoveDirection::none, _unit, 5, tileCallbacks());
        // With the anchor at (0, 0), cellX and cellY place the tile's corner rather than its
        // centre.
        tile->setAnchorPoint(Vec2(0, 0));
        tile->setPosition(Vec2(cellX(column), cellY(row)));
        // The old tile has to leave the board before its slot is overwritten, or it would stay a
        // child that the grid no longer knows. An empty cell has nothing to remove.
        if (ArtifactTile* old = _grid[row][column])
            old->removeFromParent();
        _grid[row][column] = tile;
        addChild(tile, 5);
        return tile;
    }

    // Builds a run from column 0 rightwards: the column is the index in the vector, not the place
    // where the tile really stands. Three tiles with row 2 give the cells (2,0), (2,1) and (2,2).
    std::vector<ClearTile> runOf(const std::vector<ArtifactTile*>& tiles, int row) const
    {
        std::vector<ClearTile> run;
        for (std::size_t column = 0; column < tiles.size(); ++column)
            run.push_back(ClearTile{tiles[column], row, static_cast<int>(column), 0});
        return run;
    }
};

// Runs score-limit levels with the fixed seed 17 and with board files written by the test itself.
// Call writeBoardFile before makeLevel when a level needs its own board. The scene holds one level
// at a time, so building another invalidates the pointer returned before.
class ScoreLimitSceneTest : public BoardSceneTest {
protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked here before
        // the rest of the setup goes on.
        if (IsSkipped())
            return;
        previousOptions = LaunchOptions::current();
        // Works on a copy so that the other launch options keep their values and previousOptions
        // can be put back in TearDown.
        LaunchOptions seeded = previousOptions;
        seeded.hasSeed = true;
        seeded.seed = 17;
        LaunchOptions::setCurrent(seeded);
        // Created up front because an ofstream does not create missing directories.
        std::filesystem::create_directories(dir / "boards/explore");
        std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
        // Put first so that the test's boards come ahead of the built ones. The file for episode
        // 1, level 0 is then reached as explore/explore-1-0.tilvan.
        paths.insert(paths.begin(), dir / "boards/");
        FileUtils::getInstance()->setSearchPaths(paths);
    }

    void TearDown() override
    {
        LaunchOptions::setCurrent(previousOptions);
        BoardSceneTest::TearDown();
    }

    void writeBoardFile(int episode, int level, const std::string& text)
    {
        // The stream is a temporary, closed at the end of the statement, so the text is written
        // out by the time the method returns.
        std::ofstream(dir / ("boards/explore/explore-" + std::to_string(episode) + "-" + std::to_string(level) +
                             ".tilvan"))
            << text;
    }

    ScoreLimitProbe* makeLevel(int episode, int level, nlohmann::json config)
    {
        // Gives up the reference taken by retain() below when an earlier level was built; the old
        // level goes with its scene.
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        scene->retain();
        auto* made = new ScoreLimitProbe();
        // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. A level
        // whose init failed is therefore still returned.
        EXPECT_TRUE(made->init(episode, level, config));
        // Hands over the reference from new; from the next line on, the scene keeps the level
        // alive.
        made->autorelease();
        scene->addChild(made);
        return made;
    }

    ScoreLimitProbe* makeTableLevel(int episode, int level)
    {
        return makeLevel(episode, level, VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), episode,
                                             level));
    }

    // Frames until the board is idle, at most a few seconds.
    static void settle(ScoreLimitProbe* board)
    {
        // 640 steps of 1/64 second make 10 seconds of board time at most. Sweeps and clear effects
        // are waited for in addition to isBusy(). Reaching the limit raises no failure, so a
        // caller that needs an idle board must check for it.
        for (int frame = 0; frame < 640 && (board->isBusy() || !board->_tileSweeps.empty() ||
                                               !board->_clearEffects.empty());
             ++frame)
            board->update(1.0f / 64.0f);
    }

    LaunchOptions previousOptions;
};

} // namespace engine::test
