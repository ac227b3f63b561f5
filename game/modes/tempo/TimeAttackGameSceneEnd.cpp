/*
 * Decides when a tempo run is over, stores what it achieved and presents the result. The end test
 * reads flags left by the menu and the completion banner as well as the state of the board.
 * Showing the overlay writes the track's record and keeps the leaderboard values, and the
 * game-over pop-up later reads both, so the overlay has to come first. Finite runs are measured in
 * percent and infinite runs in points, each under its own key of the track record, while zen runs
 * leave no value there.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/popups/StatLines.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/GameOverOverlay.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr int kTempoGameMode = static_cast<int>(GameMode::tempo);
constexpr int kOverlayZ = 109;
constexpr float kRunEndFilter = 75.0f;

nlohmann::json* trackRecordOf(TempoTrackType track)
{
    return GameDataManager::getInstance()->getTrackRecord(getTrackInfo(track).key);
}

// An absent value, or one that is not a number, reads 0.
int storedTrackValue(TempoTrackType track, const std::string& key)
{
    const nlohmann::json* record = trackRecordOf(track);
    return record != nullptr ? jsonMemberInt(*record, key, 0) : 0;
}

// A value is stored only when it beats the stored one; the save follows either way.
void raiseTrackValue(TempoTrackType track, const std::string& key, int value)
{
    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json* record = trackRecordOf(track);
    // With 80 stored, a value of 75 or 80 changes nothing and 85 replaces it. A track without a
    // record is skipped.
    if (record != nullptr && storedTrackValue(track, key) < value)
        (*record)[key] = value;
    data->save();
}

bool trackHasLeaderboard(TempoTrackType track)
{
    return !LeaderboardManager::getTempoLeaderboardId(track).empty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The end test

bool TimeAttackGameScene::checkGameOver()
{
    // A request from the menu comes before the tests for hearts and removals, so neither can hold
    // it up. It is used up here and answers true once.
    if (_endRequested) {
        _gameOverCheckRequested = false;
        _endRequested = false;
        return true;
    }
    // Unlike the menu's request this flag stays set, because isCompletedRun still needs it when
    // the overlay is built.
    if (_completionEffectDone)
        return true;
    // No verdict while a heart is in use; stepHeartReshow clears the flag once the removals are
    // over.
    if (_heartBusy)
        return false;
    // A locked board costs a heart instead of the run while a full one is left.
    if (_fullHearts >= 1 && isBoardLocked() && !removalsPending()) {
        removeHeart();
        return false;
    }
    // Tiles that are still leaving can change the outcome, so the check is asked for again instead
    // of being answered now.
    if (removalsPending()) {
        _gameOverCheckRequested = true;
        return false;
    }
    // Tempo runs have no power-ups to free a board whose every line shows the lock.
    if (countShownRowIndicators() == _rows && countShownColumnIndicators() == _columns)
        return true;
    // The run goes on: a pulse still under way is cut short and the scales are put back, so that
    // no power-up stays at a size from mid-pulse.
    if (!_powerUpPulseTimer.isDone()) {
        _powerUpPulseTimer.finish();
        resetPowerUpScales();
    }
    return false;
}

bool TimeAttackGameScene::isCompletedRun() const
{
    // _trackCompleting is set when the completion banner starts, this flag only when it has gone.
    // A run ended from the menu in between therefore does not count as completed here.
    return _tempoMode != TempoMode::infinite && _completionEffectDone;
}

// ---------------------------------------------------------------------------------------------
// The overlay and the records

bool TimeAttackGameScene::showGameOverOverlay()
{
    // A second call while the overlay exists must not record the run again.
    if (_gameOverOverlay != nullptr)
        return false;
    sweepMusicFilter(kRunEndFilter);

    const bool completed = isCompletedRun();
    const int percent = completionPercent(_levelIndex, _levelProgressPct, _levelCount, _trackCompleting);
    if (completed) {
        if (_scoreLabel != nullptr)
            _scoreLabel->setVisible(false);
        if (_percentSign != nullptr)
            _percentSign->setVisible(false);
        // The label takes over the score's place as the readout, and so its colour too.
        if (_trackCompleteLabel != nullptr && _scoreLabel != nullptr) {
            _trackCompleteLabel->setColor(_scoreLabel->getColor());
            _trackCompleteLabel->setVisible(true);
        }
        // Zen runs reach this call as well; recordFiniteProgress drops them.
        recordFiniteProgress(100);
    } else if (_tempoMode != TempoMode::infinite) {
        recordFiniteProgress(percent);
    } else {
        recordInfiniteHighScore(_score);
    }

    // A track without a leaderboard has no values; one with a board shows its own, loaded
    // when the run started.
    const LeaderboardManager* boards = LeaderboardManager::instance();
    const bool hasBoard = trackHasLeaderboard(_track);
    _boardAllTime = hasBoard ? boards->getLeaderboardValue(kTempoGameMode, _track) : 0;
    _boardWeekly = hasBoard ? boards->getWeeklyValue(kTempoGameMode, _track) : 0;
    _boardDaily = hasBoard ? boards->getDailyValue(kTempoGameMode, _track) : 0;
    // Taken before recordRunResult can raise _bestScore with this run's score. With a best of 900
    // and a board value of 1200 it becomes 1200; without a board the best stands alone.
    _bestShown = std::max(_bestScore, _boardAllTime);

    // Each mode passes a value in its own unit, but recordRunResult keeps only the infinite one.
    if (_tempoMode == TempoMode::infinite)
        recordRunResult(static_cast<float>(_score));
    else if (_tempoMode == TempoMode::finite)
        recordRunResult(static_cast<float>(percent));
    else
        recordRunResult(_trackCompleting ? 1.0f : 0.0f);
    if (_tempoMode != TempoMode::zen)
        saveBestScore();

    if (_cornerButton != nullptr) {
        _cornerButton->setEnabled(false);
        _cornerButton->setVisible(false);
    }
    if (_timerEdge != nullptr) {
        _timerEdge->setOpacity(19);
        _timerEdge->setScaleY(1.0f);
    }
    if (_speedLabel != nullptr)
        _speedLabel->setVisible(false);

    LocManager* loc = LocManager::getInstance();
    std::string text;
    if (_tempoMode == TempoMode::zen) {
        text = loc->getText(TextKeys::tempo_zen, "zen");
    } else {
        text = loc->getText(TextKeys::tempo_speedX, "");
        // The front of the queue is the level in force, and _currentLevel serves when the queue is
        // empty. Speeds count from 0 and are shown from 1, so speed 2 reads as 3.
        const int speed = _levelQueue.empty() ? _currentLevel.speed : _levelQueue.front().speed;
        replaceAll(text, "[x]", std::to_string(speed + 1));
    }
    // An unfinished finite or zen run still shows its percent sign, which needs room beside the
    // number: a sign 40 wide gives a gap of 70.
    const float extraGap = !completed && _tempoMode != TempoMode::infinite && _percentSign != nullptr
        ? 1.75f * _percentSign->getContentSize().width
        : 0.0f;
    // The overlay has to be given the label that is visible, and a completed run has just hidden
    // the score.
    engine::Node* readout = completed && _trackCompleteLabel != nullptr ? static_cast<engine::Node*>(_trackCompleteLabel)
                                                                          : static_cast<engine::Node*>(_scoreLabel);
    const float areaHeight = engine::Director::getInstance()->getWinSizeInPixels().height - _gridTop;
    auto* overlay = new GameOverOverlay();
    // A failed overlay has not been handed to the autorelease pool yet, so it is deleted directly
    // and _gameOverOverlay stays null.
    if (!overlay->init(GameMode::tempo, _tempoMode, readout, _scoreLabelScale, areaHeight, extraGap, text, "",
            _undoButton, _undoAvailable, _topBand, nullptr, nullptr)) {
        delete overlay;
        return false;
    }
    // From here on the scene owns the overlay as its child. _gameOverOverlay is a plain pointer
    // and has to be cleared when the child is removed.
    overlay->autorelease();
    addChild(overlay, kOverlayZ);
    _gameOverOverlay = overlay;
    setPowerUpsVisible(false);
    if (_speedLabel != nullptr) {
        _speedLabel->setColor(engine::Color3B(255, 255, 255));
        _speedLabel->setVisible(false);
    }

    // A completed run skips the base scene's ending. The flag makes stepRunEndOverlay ask for the
    // clearing of the grid, which leads to the completion pop-ups instead.
    if (completed) {
        _completedRunEnding = true;
        return true;
    }
    return BaseGameScene::showGameOverOverlay();
}

void TimeAttackGameScene::hideGameOverOverlay()
{
    // The base scene goes first, while the overlay still exists. Clearing the pointer afterwards
    // lets showGameOverOverlay build a new one.
    BaseGameScene::hideGameOverOverlay();
    if (_gameOverOverlay != nullptr)
        _gameOverOverlay->removeFromParent();
    _gameOverOverlay = nullptr;
    setPowerUpsVisible(true);
    useSuperPower();
}

void TimeAttackGameScene::recordFiniteProgress(int percentage)
{
    if (_tempoMode == TempoMode::zen)
        return;
    raiseTrackValue(_track, SaveKeys::finiteProgress, percentage);
}

void TimeAttackGameScene::recordInfiniteHighScore(int score)
{
    raiseTrackValue(_track, SaveKeys::infiniteHighScore, score);
}

// Only an infinite run's score belongs on the track's infinite board and in the tempo best: a
// percentage or a zen result there would stand as a score.
void TimeAttackGameScene::recordRunResult(float value)
{
    if (_tempoMode != TempoMode::infinite)
        return;
    if (static_cast<float>(_bestScore) < value)
        _bestScore = static_cast<int>(value);
    LeaderboardManager* boards = LeaderboardManager::instance();
    // The score is submitted whether or not it beat the local best, but only for a signed-in
    // player and a track that has a board.
    if (boards->isAuthenticated() && trackHasLeaderboard(_track))
        boards->submitTrackScore(_track, static_cast<int>(value));
}

void TimeAttackGameScene::fetchTrackLeaderboard()
{
    LeaderboardManager* boards = LeaderboardManager::instance();
    if (boards->isAuthenticated() && trackHasLeaderboard(_track))
        boards->fetchLeaderboard(kTempoGameMode, _track);
}

// ---------------------------------------------------------------------------------------------
// Results

std::vector<std::string> TimeAttackGameScene::makeStatLines(int result, int best) const
{
    const LocManager* loc = LocManager::getInstance();
    StatLines lines;
    auto add = [&](const char* key, int value) { lines.add(loc->getText(key, ""), value); };
    // Infinite runs ignore both arguments and read the scene's scores; the other modes print the
    // percentages passed in.
    if (_tempoMode == TempoMode::infinite) {
        add(TextKeys::stat_scoreX, _score);
        add(TextKeys::stat_bestScoreX, std::max(_score, _bestScore));
    } else {
        add(TextKeys::stat_trackProgressX, result);
        add(TextKeys::stat_bestTrackProgressX, std::max(result, best));
    }
    add(TextKeys::stat_levelX, _levelIndex + 1);
    add(TextKeys::stat_heartsGainedX, _heartsGained);
    add(TextKeys::stat_heartsUsedX, _heartsUsed);
    add(TextKeys::stat_movesX, _moveCount);
    add(TextKeys::stat_clearsX, _matchCount);
    add(TextKeys::stat_fourInARowX, _fourCount);
    add(TextKeys::stat_lockedTilesClearedX, _matchCounters.anyLockedTiles);
    return lines.take();
}

void TimeAttackGameScene::pushGameOverPopUp()
{
    if (_gameOverOverlay == nullptr || _popUpManager == nullptr)
        return;
    // Zen has no results to show and goes straight on to the track select.
    if (_tempoMode == TempoMode::zen) {
        cornerPressed();
        _popUpManager->pushTrackSelect();
        return;
    }
    const bool infinite = _tempoMode == TempoMode::infinite;
    const int result = infinite ? _score : completionPercent(_levelIndex, _levelProgressPct, _levelCount, _trackCompleting);
    // The overlay has already raised the stored progress, so the best includes this run: 60 stored
    // and 75 reached gives 75. Without a record it reads 0, and makeStatLines then shows the
    // result itself.
    const int best = infinite ? _bestScore : storedTrackValue(_track, SaveKeys::finiteProgress);
    // The boards hold infinite scores, which must not stand beside a percentage, so a finite run
    // passes 0.
    const int allTime = infinite ? _boardAllTime : 0;
    const int weekly = infinite ? _boardWeekly : 0;
    const int daily = infinite ? _boardDaily : 0;
    // The callback captures the pop-up manager alone, so it does not go through the scene.
    PopUpManager* popUps = _popUpManager;
    popUps->pushGameOver(GameMode::tempo, _tempoMode, _track, result, best, best, allTime, weekly, daily, 0.0f, 0.0f,
        [popUps] { popUps->pushTrackSelect(); }, _levelIndex + 1, makeStatLines(result, best), _resultsScore < _score);
    // Updated only after the push, whose last argument compares against the old value. After a
    // first result of 1200, showing the results again at the same score passes false.
    _resultsScore = _score;
    if (_tempoMode == TempoMode::finite && GameDataManager::getInstance()->getPlayerStat(SaveKeys::seenTempoZen) <= 0)
        popUps->pushTryZen(_track);
}

void TimeAttackGameScene::endRunFromMenu()
{
    // The run is not ended here: the two flags send it through checkGameOver, so a run ended from
    // the menu takes the same way out as any other.
    _endRequested = true;
    _gameOverCheckRequested = true;
    if (_popUpManager != nullptr)
        _popUpManager->popPopUp();
}
