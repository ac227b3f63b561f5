#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/app/AudioManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/visual/FillRect.h"

// The frame: the board's own loop with the classic steps around it.
void ClassicGameScene::update(float dt)
{
    stepRectsFill();
    BaseGameScene::update(dt);
    updateScoreVisuals(dt);
    updateFillRectCascade(dt);
    updateLevelLine(dt);
    updateGameOverOverlay(dt);
    if (superPowerPending && autoChecksEnabled) {
        useSuperPower();
        superPowerPending = false;
    }
    if (boardSettled()) {
        if (levelUpPending)
            stepLevelUp();
        else
            stepPowerUpGrants();
    }
    refreshLevelCircles(false);
    if (!isBusy())
        applyTutorialStartRules();
    updatePendingTutorialStep(dt);
    rebuildForOrientationWhenSaved();
    stepPeriodicSave();
    if (gameMode == GameMode::classic)
        offerNewerCloudSave();
}

bool ClassicGameScene::boardSettled() const
{
    return _clearEffects.empty() && _tileFalls.empty() && _refillQueue.empty() && _liftedTiles.empty() &&
        _refillDoneTimer.isDone();
}

// A full row of rects becomes a rect-fill effect once nothing else is running over the board.
void ClassicGameScene::stepRectsFill()
{
    if (!_tileFalls.empty() || rectsFillRequests < 1 || !_clearEffects.empty() || !_tileSweeps.empty() ||
        !_rectLineRecords.empty())
        return;
    if (!std::all_of(fillRects.begin(), fillRects.end(), [](const FillRect* rect) { return rect->isPopInDone(); }))
        return;
    if (!specialReady) {
        rectsFillRequests = 0;
        return;
    }
    --rectsFillRequests;
    startRectsFillEffect();
}

void ClassicGameScene::stepLevelUp()
{
    levelUpPending = false;
    placeRectLineFill();
    if (gameMode == GameMode::classic && ownsRunRecord()) {
        RankData* rankData = RankData::getInstance();
        rankData->setLevelsCleared(specialsCompleted);
        if (rankData->canRankUp(getLevel(), specialsCompleted)) {
            startRankUp();
            return;
        }
    }
    if (!rankedUp) {
        AudioManager::getInstance()->playSound(111, false, -1);
        refreshLevelDisplay();
        if (levelLabel != nullptr) {
            engine::Label* label = levelLabel;
            const std::string text = getLevelText();
            animateInNode(levelLabel, 0.0f, 1.0f, [label, text] { label->setString(text); }, nullptr, "levelLabel");
        }
    }
    GameDataManager::getInstance()->save();
}

// The rank's last level is done: the run goes on at the next rank, which starts with the
// rank-up effects.
void ClassicGameScene::startRankUp()
{
    rankUpInProgress = true;
    rankedUp = true;
    const Rank next = nextRankInTier(getRunRank());
    nlohmann::json settings = makeRankGameSettings(next, true);
    settings[SaveKeys::rankedUp] = true;
    forceSave = true;
    saveGameState();
    forceSave = false;
    _restartStarted = true;
    SceneRoutes::replaceWith(SceneRoutes::classicGame(GameMode::classic, settings));
}

// Earned power-ups arrive one at a time, last first, while nothing else moves.
void ClassicGameScene::stepPowerUpGrants()
{
    if (rankedUp || !_effectNodes.empty() || !_refillQueue.empty() || pendingPowerUpGrants.empty())
        return;
    const PowerUpType type = pendingPowerUpGrants.back();
    pendingPowerUpGrants.pop_back();
    grantPowerUp(type);
}

void ClassicGameScene::stepPeriodicSave()
{
    if (saveCooldown > 0 || !canSaveGame() || isBusy())
        return;
    saveGameState();
    GameDataManager::getInstance()->save();
    saveCooldown = 10;
}

void ClassicGameScene::submitScore(float /*value*/) {}
