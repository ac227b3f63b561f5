#include "game/modes/tempo/TimeAttackGameScene.h"

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/TrackInfo.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoFile.h"
#include "game/modes/tempo/TempoOpeningBoard.h"
#include "game/visual/RectangleSprite.h"

namespace {

// The music events of the two kinds of run.
constexpr int kFiniteMusic = 53;
constexpr int kInfiniteMusic = 54;

bool isZen(TempoMode mode)
{
    return mode == TempoMode::zen;
}

} // namespace

engine::Scene* TimeAttackGameScene::createScene(TempoMode mode, TempoTrackType track)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new TimeAttackGameScene();
    // New tiles drop in from above the grid.
    layer->_dropNewTiles = 1;
    if (layer->init(mode, track)) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

TimeAttackGameScene::TimeAttackGameScene()
{
    _targetPause.setIdle(0.125f);
    _flashTimer.setIdle(0.25f);
    _levelChangeTimer.setIdle(1.5f);
    _slowStartTimer.setIdle(3.0f);
    _moveSlowTimer.setIdle(0.25f);
    _beatPulseTimer.restart(0.25f);
    _filterTimer.setIdle(1.0f);
    _heartPulseTimer.setIdle(0.75f);
}

TimeAttackGameScene::~TimeAttackGameScene() = default;

bool TimeAttackGameScene::init(TempoMode mode, TempoTrackType track)
{
    AudioManager* audio = AudioManager::getInstance();
    // The run's music is the point of the mode: other apps' audio stops.
    audio->setAmbientSession(false);
    _tempoMode = mode;
    _track = track;
    GameDataManager* data = GameDataManager::getInstance();
    if (isZen(mode) && data->getPlayerStat(SaveKeys::seenTempoZen) < 1)
        data->incrementPlayerStat(SaveKeys::seenTempoZen);
    // Decoded ahead while the track was chosen; loaded here when that has not finished.
    _sheets.add(heartSheet, SheetLoad::now);
    // Zen tiles never run out of moves; set before the board exists so every tile has it.
    if (isZen(mode))
        _newTileSpecialType = 1;
    loadBestScore();

    if (!BaseGameScene::init(nlohmann::json{{"newGame", false}, {"numberOfTypes", 4}}))
        return false;

    loadTempoFile();
    setUpScoreReadout();
    createLevelLabel();
    createTimerBar();
    createSpeedLabel();
    createGameModeLabel();

    setPowerUpCharge(0, getPowerUpChargeGoal());
    // A tempo run is won or lost on its hearts alone: no power-up may free a locked board or
    // change the run's difficulty, so the board builds no boxes and the time charge earns none.
    _powerUpsEnabled = false;
    if (!isZen(mode))
        createHearts();

    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    _flashOverlay = RectangleSprite::create(window);
    if (_flashOverlay != nullptr) {
        _flashOverlay->setAnchorPoint(engine::Vec2(0, 0));
        _flashOverlay->setOpacity(0);
        _flashOverlay->setVisible(false);
        addChild(_flashOverlay, 99999);
    }

    buildLevelQueue();
    applyCurrentLevel();

    _progression = 0.5f;
    _audioLevel = _audioLevel1 = 1;
    audio->setProgression(_progression);
    audio->setProgressionParameter("GameFilterPct", 0.0f);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Board set-up

void TimeAttackGameScene::setGridSize()
{
    BaseGameScene::setGridSize();
    // Zen keeps the fourth type from the start: it has no timer to make the board hard.
    if (!isZen(_tempoMode))
        _numberOfTypes = 3;
}

void TimeAttackGameScene::createInitialTiles()
{
    _startingMoveNumber = _tempoMode == TempoMode::finite ? 3 : 2;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const std::vector<std::vector<TileType>> types = dealTempoOpeningBoard(_random, _rows, _columns, _numberOfTypes);
    for (int row = 0; row < _rows; ++row) {
        _grid[row] = new ArtifactTile*[_columns];
        for (int column = 0; column < _columns; ++column) {
            const TileType type = types[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            placeOpeningTile(ArtifactTile::create(skin, type, TileType::none, -1, _newTileSpecialType,
                                 engine::Size(_tileSize, _tileSize), _startingMoveNumber, MoveDirection::none, _unit,
                                 zOrder::tile, tileCallbacks()),
                row, column);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hooks

void TimeAttackGameScene::onEnter()
{
    BaseGameScene::onEnter();
    AudioManager* audio = AudioManager::getInstance();
    audio->resetSpeedChange();
    audio->resetSpeedChangeEnd();
    audio->setProgression(0.0f);
    audio->setLevelProgression(_levelProgressPct);
    audio->setLevel(_audioLevel);
    audio->setLevel1(_audioLevel);
    audio->setChangingSpeed(0);
    audio->changeSpeedTrigger = false;
    audio->trackComplete = false;
    audio->showLevelChangeOn = false;
    audio->playMusic(_tempoMode == TempoMode::infinite ? kInfiniteMusic : kFiniteMusic);
    fetchTrackLeaderboard();
}

bool TimeAttackGameScene::isFullClearCheckEnabled()
{
    // Zen tiles never count down, which the board's own test reads as no full clear at all.
    if (isZen(_tempoMode))
        return _fourInARowEnabled;
    return BaseGameScene::isFullClearCheckEnabled();
}

bool TimeAttackGameScene::isBusy()
{
    if (BaseGameScene::isBusy() || !_levelChangeTimer.isDone() || !_tileSweeps.empty())
        return true;
    return _completedRunEnding;
}

void TimeAttackGameScene::restart()
{
    _restartStarted = true;
    AudioManager::getInstance()->reloadBanks(getTrackInfo(_track).bankName);
    engine::Director::getInstance()->replaceScene(createScene(_tempoMode, _track));
}

void TimeAttackGameScene::switchTrack(TempoMode mode, TempoTrackType track)
{
    _restartStarted = true;
    const TrackInfo info = getTrackInfo(track);
    LayoutMetrics::getInstance()->setCurrentSkin(info.skin, true);
    AudioManager::getInstance()->reloadBanks(info.bankName);
    engine::Director::getInstance()->replaceScene(createScene(mode, track));
}

// The run plays the track's own banks whatever the skin.
void TimeAttackGameScene::applySkinSounds(SkinType)
{
    AudioManager::getInstance()->reloadBanks(getTrackInfo(_track).bankName);
}

int TimeAttackGameScene::getPowerUpChargeGoal()
{
    return 14;
}

int TimeAttackGameScene::getBackgroundMatrixKind(const engine::Rect&)
{
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Best score

void TimeAttackGameScene::loadBestScore()
{
    const nlohmann::json* tempo = GameDataManager::getInstance()->getTempo();
    _bestScore = tempo != nullptr ? jsonMemberInt(*tempo, SaveKeys::highScore, 0) : 0;
}

void TimeAttackGameScene::saveBestScore()
{
    GameDataManager* data = GameDataManager::getInstance();
    if (nlohmann::json* tempo = data->getTempo())
        (*tempo)[SaveKeys::highScore] = _bestScore;
    data->save();
}
