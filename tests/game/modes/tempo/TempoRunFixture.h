// A tempo run on its own scene, with a board of the test's choosing and the run's state in
// reach, stepped at a fixed 1/64 s.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/PowerUp.h"
#include "game/board/ZOrder.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/ui/ClipSprite.h"
#include "tests/game/board/BoardSceneTest.h"
#include "tests/game/board/TileTokens.h"

namespace tempo_test {

constexpr float kTempoDt = 1.0f / 64.0f;

class TempoRunProbe : public TimeAttackGameScene {
public:
    // Rows from the bottom, cells as TileTokens reads them ("0", "2#1"); empty: the dealt board.
    explicit TempoRunProbe(std::vector<std::string> board) : board(std::move(board)) {}

    void createInitialTiles() override
    {
        TimeAttackGameScene::createInitialTiles();
        if (board.empty())
            return;
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column) {
                ArtifactTile* dealt = _grid[row][column];
                std::erase(_openingDropQueue, dealt);
                dealt->removeFromParent();
                TileState state = parseTileToken(tokenAt(row, column));
                const int number = tokenAt(row, column).find('#') != std::string::npos ? state.number
                                                                                       : _startingMoveNumber;
                placeOpeningTile(ArtifactTile::create(skin, state.type, TileType::none, -1, _newTileSpecialType,
                                     engine::Size(_tileSize, _tileSize), number, MoveDirection::none, _unit,
                                     zOrder::tile, tileCallbacks()),
                    row, column);
            }
    }

    void playBoardSound(int id) override
    {
        sounds.push_back(id);
        TimeAttackGameScene::playBoardSound(id);
    }

    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            update(kTempoDt);
    }
    // Frames until the opening drop has landed and the board is idle.
    void settle()
    {
        for (int frame = 0; frame < 600 && isBusy(); ++frame)
            update(kTempoDt);
    }
    bool heard(int id) const { return std::find(sounds.begin(), sounds.end(), id) != sounds.end(); }

    // A run of the given cells as the board core reports it.
    std::vector<ClearTile> cells(const std::vector<std::pair<int, int>>& at) const
    {
        std::vector<ClearTile> run;
        for (const auto& [row, column] : at)
            run.push_back(ClearTile{getTile(row, column), row, column, 0});
        return run;
    }
    // A run of that length along row 0.
    std::vector<ClearTile> rowRun(int length) const
    {
        std::vector<std::pair<int, int>> at;
        for (int column = 0; column < length; ++column)
            at.emplace_back(0, column);
        return cells(at);
    }
    // Any type but the target: a match that only pushes the fill back.
    TileType otherThanTarget() const { return _targetType == TileType::circle ? TileType::square : TileType::circle; }

    std::string getScoreLabelText() const { return _scoreLabel->getString(); }
    ClipSprite* heartFill(int heart) const { return _heartFills[static_cast<std::size_t>(heart)]; }

    std::vector<std::string> board;
    std::vector<int> sounds;

    using TimeAttackGameScene::_audioLevel;
    using TimeAttackGameScene::_beatPulseTimer;
    using TimeAttackGameScene::_chainCount;
    using TimeAttackGameScene::_clearDelayTimer;
    using TimeAttackGameScene::_completionEffectDone;
    using TimeAttackGameScene::_currentLevel;
    using TimeAttackGameScene::_filterTimer;
    using TimeAttackGameScene::_flashOverlay;
    using TimeAttackGameScene::_flashTimer;
    using TimeAttackGameScene::_fullHearts;
    using TimeAttackGameScene::_gameOverCheckRequested;
    using TimeAttackGameScene::_heartCharge;
    using TimeAttackGameScene::_heartChargeGoal;
    using TimeAttackGameScene::_heartIndex;
    using TimeAttackGameScene::_heartPulseTimer;
    using TimeAttackGameScene::_lastRunCount;
    using TimeAttackGameScene::_levelChangeNow;
    using TimeAttackGameScene::_levelChangePending;
    using TimeAttackGameScene::_levelChangeTimer;
    using TimeAttackGameScene::_levelCount;
    using TimeAttackGameScene::_levelIndex;
    using TimeAttackGameScene::_levelMatchGoal;
    using TimeAttackGameScene::_levelMatches;
    using TimeAttackGameScene::_levelQueue;
    using TimeAttackGameScene::_lockBudget;
    using TimeAttackGameScene::_modeLabel;
    using TimeAttackGameScene::_rowLocks;
    using TimeAttackGameScene::_columnLocks;
    using TimeAttackGameScene::updateLineIndicators;
    using TimeAttackGameScene::_numberOfTypes;
    using TimeAttackGameScene::_pendingMatches;
    using TimeAttackGameScene::_popUpManager;
    using TimeAttackGameScene::_runEnded;
    using TimeAttackGameScene::_score;
    using TimeAttackGameScene::_slowStartTimer;
    using TimeAttackGameScene::_startingMoveNumber;
    using TimeAttackGameScene::_targetPause;
    using TimeAttackGameScene::_targetType;
    using TimeAttackGameScene::_tempoTimer;
    using TimeAttackGameScene::_undoAvailable;
    using TimeAttackGameScene::_undoRecords;
    using TimeAttackGameScene::onClearRuns;
    using TimeAttackGameScene::onMatched;

private:
    const std::string& tokenAt(int row, int column) const
    {
        static const std::string none = "0";
        const std::string& line = board[static_cast<std::size_t>(row)];
        std::size_t start = 0;
        for (int c = 0; c < column; ++c)
            start = line.find(',', start) + 1;
        cellToken = line.substr(start, line.find(',', start) - start);
        return cellToken.empty() ? none : cellToken;
    }
    mutable std::string cellToken;
};

// The power-up boxes anywhere under the node, hidden ones included.
inline int countPowerUps(const engine::Node* node)
{
    int count = dynamic_cast<const PowerUp*>(node) != nullptr ? 1 : 0;
    for (const engine::Node* child : node->getChildren())
        count += countPowerUps(child);
    return count;
}

// Presses across the whole band above the grid, where a board with power-ups keeps its boxes;
// the number of presses that picked a power-up up.
inline int powerUpPickUps(TimeAttackGameScene* run)
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    int picked = 0;
    for (int i = 1; i < 20; ++i)
        for (int j = 1; j < 20; ++j) {
            const engine::Vec2 at(window.width * static_cast<float>(i) / 20.0f,
                window.height * (0.5f + 0.5f * static_cast<float>(j) / 20.0f));
            engine::Touch touch;
            const engine::Vec2 view = engine::Director::getInstance()->convertToUI(at);
            touch.setTouchInfo(1, view.x, view.y);
            run->sceneTouchBegan(&touch, nullptr);
            if (run->getSelectedPowerUp() != nullptr)
                ++picked;
            run->sceneTouchEnded(&touch, nullptr);
        }
    return picked;
}

class TempoRunTest : public engine::test::BoardSceneTest {
protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        if (IsSkipped())
            return;
        savedOptions = LaunchOptions::current();
        LaunchOptions options = savedOptions;
        options.hasSeed = true;
        options.seed = 1;
        LaunchOptions::setCurrent(options);
        silenceEarlierMusic();
    }

    void TearDown() override
    {
        LaunchOptions::setCurrent(savedOptions);
        BoardSceneTest::TearDown();
    }

    // A run an earlier test entered left its music playing: its mixing thread keeps queueing
    // timeline markers ("showLevelChange:on" at the finite music's start) that this test's frames
    // would act on whenever they happen to arrive. The music stops, what it queued is taken, and
    // the marker state is as a run's entry leaves it.
    static void silenceEarlierMusic()
    {
        AudioManager* audio = AudioManager::getInstance();
        for (int music : {53, 54})
            audio->stopSound(music, false);
        audio->update(0.0f);
        audio->showLevelChangeOn = false;
        audio->showLevelChangeTrigger = false;
        audio->trackComplete = false;
    }

    // A new run on its own scene, settled; the previous one goes.
    TempoRunProbe* open(TempoMode mode, TempoTrackType track = TempoTrackType::vesk1,
        std::vector<std::string> board = {})
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = engine::Scene::create();
        scene->retain();
        auto* probe = new TempoRunProbe(std::move(board));
        if (!probe->init(mode, track)) {
            delete probe;
            ADD_FAILURE() << "the run did not start";
            return nullptr;
        }
        probe->autorelease();
        scene->addChild(probe);
        probe->settle();
        return probe;
    }

    LaunchOptions savedOptions;
};

} // namespace tempo_test
