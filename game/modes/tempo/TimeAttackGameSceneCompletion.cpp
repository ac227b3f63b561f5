/*
 * Carries a finite or zen run from its played-through track to the closing pop-ups. A per-frame
 * check starts the completion banner; later the cells are cleared one after another, and the
 * pop-ups follow. The stages are joined by flags and timed calls: _trackCompleting bars a second
 * start, _completionEffectPending marks the banner under way as the completion's, and
 * _destroyGridRequested opens the clearing. A track's infinite mode is unlocked and saved only in
 * the last stage, together with the pop-ups.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/TrackInfo.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kCompletionSound = 40;
constexpr int kCellClearSound = 125;
constexpr float kCellSpacing = 0.1f;
constexpr float kCellClearSeconds = 0.2f;
constexpr float kPopUpPause = 0.5f;

// "complete" + the key with a capital first letter + "Finite": completeVesk1Finite for vesk1.
std::string finiteAchievementFor(const std::string& key)
{
    std::string name = key;
    // The casts to unsigned char keep isalpha and toupper defined for characters with a negative
    // value. An empty key, or one that starts with a digit, goes in unchanged.
    if (!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) != 0)
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "complete" + name + "Finite";
}

} // namespace

void TimeAttackGameScene::checkTrackComplete()
{
    if (_tempoMode == TempoMode::infinite || _trackCompleting)
        return;
    const GameDataManager* data = GameDataManager::getInstance();
    // The debug skip needs two matches in the current level, as changeLevel sets the count back to
    // 0.
    const bool skipToEnd = data->isDeveloperMode() && data->debugTempoSkipToEnd && _levelMatches > 1;
    if (AudioManager::getInstance()->trackComplete || skipToEnd)
        startTrackComplete();
}

void TimeAttackGameScene::startTrackComplete()
{
    // Tested here as well, so that a direct call cannot restart a banner that is already running.
    if (_tempoMode == TempoMode::infinite || _trackCompleting)
        return;
    // The fill wobbles as at a level change, under the flash, the shade and the banner.
    startBanner(true);
    AudioManager::getInstance()->playSound(kCompletionSound);

    // When the banner has gone, updateSpeedChangeEffect turns this into _completionEffectDone, on
    // which checkGameOver ends the run.
    _completionEffectPending = true;
    // The wobble swings around the timer's progress, so this makes the fill stand at full height
    // under the banner.
    _tempoTimer.elapsed = _tempoTimer.duration;
    _trackCompleting = true;
    if (_scoreLabel != nullptr)
        _scoreLabel->setString(getCompletionText());
    if (_percentSign != nullptr)
        placePercentSign();
}

void TimeAttackGameScene::stepGridDestruction()
{
    // The request stays set while tiles still fall in or clear, and is tried again on the next
    // frame.
    if (!_destroyGridRequested || !_refillQueue.empty() || !_clearEffects.empty())
        return;
    _destroyGridRequested = false;
    trackCompleteDestroyGrid();
}

// The cells go one by one from the top right, row by row, each 0.1 s after the one before;
// the pop-ups follow once the last has cleared and a moment has passed.
void TimeAttackGameScene::trackCompleteDestroyGrid()
{
    int k = 0;
    for (int row = _rows - 1; row >= 0; --row)
        for (int column = _columns - 1; column >= 0; --column, ++k)
            addTimedCall(static_cast<float>(k) * kCellSpacing, [this, row, column] { clearCellForCompletion(row, column); });
    const int last = k - 1;
    // On a board of 8 by 8 the last k is 63, so the pop-ups come at 6.3 + 0.2 + 0.5 = 7 s.
    addTimedCall(static_cast<float>(last) * kCellSpacing + kCellClearSeconds + kPopUpPause,
        [this] { showCompletionPopUps(); });
}

void TimeAttackGameScene::clearCellForCompletion(int row, int column)
{
    // The tile is looked up when the call runs, not when it was scheduled; an empty cell passes
    // without effect, shake or sound.
    ArtifactTile* tile = getTile(row, column);
    if (tile == nullptr)
        return;
    tile->startClear(kCellClearSeconds);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    spawnLineClearEffect(row, column, false, 1, getSkinTileColor(skin, tile->getTypeOnSide(0)), -1, -1, false, nullptr);
    shakeScreen(1);
    AudioManager::getInstance()->playSound(kCellClearSound);
}

void TimeAttackGameScene::showCompletionPopUps()
{
    if (_popUpManager == nullptr)
        return;
    LeaderboardManager* boards = LeaderboardManager::instance();
    PopUpManager* popUps = _popUpManager;
    // Zen has nothing to unlock and returns before the track record and the save.
    if (_tempoMode == TempoMode::zen) {
        boards->reportAchievement("completeAnyZenTrack", 100, true);
        popUps->pushTrackCompleted(_track, _tempoMode, [this] { pushToTrackSelection(); });
        return;
    }
    GameDataManager* data = GameDataManager::getInstance();
    const TrackInfo info = getTrackInfo(_track);
    if (nlohmann::json* tempo = data->getTempo())
        (*tempo)[SaveKeys::lastTrackSelected] = info.key;
    nlohmann::json* record = data->getTrackRecord(info.key);
    // Must be read before the flag is set below, or the unlock would never be announced.
    const bool wasUnlocked = record != nullptr && jsonMemberBool(*record, SaveKeys::infiniteUnlocked, false);
    if (record != nullptr)
        (*record)[SaveKeys::infiniteUnlocked] = true;
    // A missing record counts as not unlocked: the unlock pop-up still shows, but nothing is
    // written for it.
    if (!wasUnlocked) {
        if (record != nullptr)
            (*record)[SaveKeys::lastModeSelected] = static_cast<int>(TempoMode::infinite);
        // Pushed first so that it lies underneath; it alone carries the way to the track
        // selection, while the pop-up above it merely closes itself.
        popUps->pushTrackModeUnlocked(_track, [this] { pushToTrackSelection(); }, true);
        // The completed pop-up goes on top; closing it reveals the unlock.
        popUps->pushTrackCompleted(_track, _tempoMode, [popUps] { popUps->popPopUp(); });
    } else {
        popUps->pushTrackCompleted(_track, _tempoMode, [this] { pushToTrackSelection(); });
    }
    data->save();
    boards->reportAchievement(finiteAchievementFor(info.key), 100, true);
}

void TimeAttackGameScene::pushToTrackSelection()
{
    if (_popUpManager == nullptr)
        return;
    // The order matters: the track select is pushed last and so lies over the menu.
    _popUpManager->pushTrackSelectMenu(GameMode::tempo);
    _popUpManager->pushTrackSelect();
}
