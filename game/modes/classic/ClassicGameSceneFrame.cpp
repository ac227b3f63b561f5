#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/DrawNode.h"
#include "game/app/AudioManager.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/TempoTrackType.h"
#include "game/board/GridOverlay.h"
#include "game/board/PowerUp.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/ui/FillToggle.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FillRect.h"
#include "game/visual/PathTraceEffect.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr TempoTrackType kNoTrack = static_cast<TempoTrackType>(0);
// Resolved moves between two periodic saves.
constexpr int kMovesBetweenSaves = 10;
// How long after a report the leaderboard is read again to see the report arrive.
constexpr float kScoreRecheckSeconds = 0.6f;

} // namespace

// The frame: the board's own loop with the classic steps around it. A turning spinner holds
// everything but the sound.
void ClassicGameScene::update(float dt)
{
    hideHudWhileDebugUiHidden();
    if (!stepPowerUpReveal(dt))
        return;
    stepRectsFill();
    BaseGameScene::update(dt);
    updateScoreVisuals(dt);
    updateFillRectCascade(dt);
    updateLevelLine(dt);
    stepBackgroundPattern(dt);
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
    stepLeaderboardFlags();
    stepPathTrace(dt);
    stepGridOverlayRelease(dt);
    AudioManager::getInstance()->playPendingBeatSounds();
    stepScoreRecheck(dt);
    if (!isBusy())
        applyTutorialStartRules();
    updatePendingTutorialStep(dt);
    rebuildForOrientationWhenSaved();
    stepPeriodicSave();
    if (gameMode == GameMode::classic)
        offerNewerCloudSave();
}

// A developer's clean screen for pictures: nothing here shows them again.
void ClassicGameScene::hideHudWhileDebugUiHidden()
{
    if (!GameDataManager::getInstance()->isDebugUiHidden())
        return;
    for (engine::Node* node : {static_cast<engine::Node*>(rankButton), static_cast<engine::Node*>(_cornerButton),
             static_cast<engine::Node*>(levelText), static_cast<engine::Node*>(_undoButton)})
        if (node != nullptr)
            node->setVisible(false);
    for (FillToggle* circle : levelCircles)
        circle->setVisible(false);
}

void ClassicGameScene::stepBackgroundPattern(float dt)
{
    patternPhase += dt;
    if (patternPhase > 1.0f)
        patternPhase -= 1.0f;
    if (patternSprite != nullptr)
        patternSprite->offsetQuad(patternPhase, 0.0f);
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

// A scene that does not own the run record leaves the ladder alone: no levels recorded, no
// rank-up.
void ClassicGameScene::stepLevelUp()
{
    levelUpPending = false;
    placeRectLineFill();
    if (gameMode == GameMode::classic && ownsRunRecord()) {
        RankData* rankData = RankData::getInstance();
        rankData->setLevelsCleared(specialsCompleted);
        if (rankData->canRankUp(getLevel(), specialsCompleted))
            startRankUp();
    }
    if (!rankedUp) {
        AudioManager::getInstance()->playSound(111, false, -1);
        refreshLevelDisplay();
        if (_controllerActive && _gridTouchManager != nullptr)
            _gridTouchManager->doTouchBegan(false, "", true);
        if (levelLabel != nullptr) {
            engine::Label* label = levelLabel;
            animateInNode(levelLabel, 0.0f, 1.0f, [this, label] { label->setString(getLevelText()); }, nullptr,
                "levelLabel");
        }
    }
    refreshFillRects();
    GameDataManager::getInstance()->save();
}

// Earned power-ups are revealed one at a time, last first, while nothing else moves.
void ClassicGameScene::stepPowerUpGrants()
{
    if (rankedUp || !_effectNodes.empty() || !_refillQueue.empty() || pendingPowerUpGrants.empty())
        return;
    const PowerUpType type = pendingPowerUpGrants.back();
    pendingPowerUpGrants.pop_back();
    startPowerUpSpinner(type);
}

// The charging box holds the charge it has reached, drawn at the box's own size as its growth
// draws it, while the reel turns.
void ClassicGameScene::startPowerUpSpinner(PowerUpType type)
{
    if (engine::Sprite* fill = getChargingFill())
        fill->setScaleY(_powerUpRestScale * _powerUpSlots.shownFraction);
    // The dim takes the colour behind the tiles, so the reel sits on the board's own ground.
    startPowerUpReveal(type, _screenFill != nullptr ? _screenFill->getColor() : engine::Color3B::WHITE);
}

// Sign-in finished since the last frame: the mode's leaderboard is read for the results.
void ClassicGameScene::stepLeaderboardFlags()
{
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    if (leaderboard->hasAuthenticated()) {
        leaderboard->resetHasAuthenticated();
        leaderboard->fetchLeaderboard(static_cast<int>(gameMode), kNoTrack);
    }
    if (_runEnded && leaderboard->hasUpdated())
        leaderboard->resetHasUpdated();
}

void ClassicGameScene::stepPathTrace(float dt)
{
    if (pathTrace == nullptr)
        return;
    if (pathTraceNode != nullptr)
        pathTraceNode->clear();
    pathTrace->update(dt);
}

void ClassicGameScene::stepGridOverlayRelease(float dt)
{
    if (gridOverlayTimer.isDone())
        return;
    gridOverlayTimer.update(dt);
    if (!gridOverlayTimer.isDone())
        return;
    GridOverlay* overlay = getGridOverlay();
    if (overlay != nullptr && !overlay->isHidden())
        overlay->releaseShown();
}

// A report that has not shown up on the daily board yet is read again.
void ClassicGameScene::stepScoreRecheck(float dt)
{
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    if (!leaderboard->isAuthenticated() || leaderboardRecheckTimer.isDone())
        return;
    leaderboardRecheckTimer.update(dt);
    if (!leaderboardRecheckTimer.isDone())
        return;
    if (leaderboard->getDailyValue(static_cast<int>(gameMode), kNoTrack) < submittedScore) {
        leaderboard->fetchLeaderboard(static_cast<int>(gameMode), kNoTrack);
        leaderboardRecheckTimer.reset();
    }
}

// About every ten moves, on the first idle frame that may save, the run is written to disk and
// pushed to the cloud copy.
void ClassicGameScene::stepPeriodicSave()
{
    if (saveCooldown > 0 || !canSaveGame() || isBusy())
        return;
    saveAndPushToCloud();
    saveCooldown = kMovesBetweenSaves;
}

void ClassicGameScene::submitScore(float value)
{
    if (static_cast<float>(submittedScore) >= value)
        return;
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    const int mode = static_cast<int>(gameMode);
    allTimeScore = leaderboard->getLeaderboardValue(mode, kNoTrack);
    weeklyScore = leaderboard->getWeeklyValue(mode, kNoTrack);
    dailyScore = leaderboard->getDailyValue(mode, kNoTrack);
    leaderboardRecheckTimer.restart(kScoreRecheckSeconds);
    submittedScore = static_cast<int>(value);
    if (leaderboard->isAuthenticated())
        leaderboard->submitModeScore(mode, kNoTrack, submittedScore);
    if (value > static_cast<float>(rankHighScore))
        rankHighScore = static_cast<int>(value);
    if (ownsRunRecord())
        recordRankBests();
}
