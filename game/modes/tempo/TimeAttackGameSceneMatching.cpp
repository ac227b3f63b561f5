/*
 * Turns cleared runs into score, time, level progress and heart charge for a time-attack run.
 * onMatched handles a single run: it tints the matrix in zen or charges a heart otherwise, gives
 * time back on _tempoTimer, and raises the flags that ask for a level change. onClearRuns handles
 * all runs of one clearing pass together, because the chain and the bonus for simultaneous runs
 * depend on their number. The two share the scene's state but not their results: score never
 * affects the timer or the hearts here.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/modes/tempo/TimeAttackSceneShortcuts.h"

#include <algorithm>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/ClipSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kStarSound = 73;
constexpr int kHeartFullSound = 128;
constexpr float kTargetPauseSeconds = 0.125f;

// A run of three earns 3; each further tile adds 2, 3, 4, 5 and then 6 apiece.
int runPoints(int length)
{
    // A run of 5 earns 3 + 2 + 3 = 8, and a run of 8 earns 3 + 2 + 3 + 4 + 5 + 6 = 23. Lengths
    // below three still earn 3, as the loop does not run.
    int points = 3;
    for (int extra = 0; extra < length - 3; ++extra)
        points += std::min(2 + extra, 6);
    return points;
}

} // namespace

int TimeAttackGameScene::scoreGain(const std::vector<int>& runLengths, int chain, int speed)
{
    int points = 0;
    for (int length : runLengths)
        points += runPoints(length);
    const int runs = static_cast<int>(runLengths.size());
    // Four factors: half extra per chain step, three quarters extra per speed, the summed points,
    // and half extra per run beyond the first. Runs of 3 and 4 with chain 1 at speed 2 give 1.5 *
    // 2.5 * 8 * 1.5 = 45. The fraction is dropped at the end, and no runs give 0.
    const float gain = (static_cast<float>(chain) * 0.5f + 1.0f) * (static_cast<float>(speed) * 0.75f + 1.0f)
        * static_cast<float>(points) * (static_cast<float>(std::max(runs - 1, 0)) * 0.5f + 1.0f);
    return static_cast<int>(gain);
}

void TimeAttackGameScene::onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection)
{
    BaseGameScene::onMatched(type, run, swipeDirection);
    const bool zen = _tempoMode == TempoMode::zen;
    const int length = static_cast<int>(run.size());
    _lastMatchedType = type;
    _heartPulseTimer.reset();
    if (zen)
        recolourZenMatrix(type);
    else
        chargeHeart(length);

    // A match buys time back: more for a whole line.
    const float duration = _tempoTimer.duration;
    // Progress is taken before any time is given back, so that the drop below half can be detected
    // further down.
    const float p0 = _tempoTimer.getProgress();
    const float share = length == _rows ? 0.375f : 0.25f;
    // In a zone of 20 seconds with 12 elapsed, a run as long as _rows gives back 7.5 and leaves
    // 4.5; any other length gives back 5 and leaves 7. Elapsed time stops at zero, so time cannot
    // be banked beyond a full zone.
    const float elapsed = std::max(_tempoTimer.elapsed - share * duration, 0.0f);

    AudioManager* audio = AudioManager::getInstance();
    _levelMatches += 1;
    // A goal of zero or less counts as reached, which also avoids dividing by it. Three matches
    // towards a goal of 8 give 37.5.
    _levelProgressPct = _levelMatchGoal > 0
        ? std::min(static_cast<float>(_levelMatches) / static_cast<float>(_levelMatchGoal) * 100.0f, 100.0f)
        : 100.0f;
    audio->setLevelProgression(_levelProgressPct);
    // While a change is pending, further matches are tallied in _pendingMatches and do not add
    // another ten to _progression.
    if (_levelChangePending) {
        _pendingMatches += 1;
    } else if (_levelMatches >= _levelMatchGoal && _levelIndex < _levelCount) {
        // Music that announces its level changes by a marker gets to choose the moment.
        if (audio->showLevelChangeOn) {
            _levelChangePending = true;
            _pendingMatches = 0;
        } else {
            _levelChangeNow = true;
            _levelChangePending = false;
        }
        _progression += 10.0f;
        audio->setProgression(_progression);
    }
    // Must come before the target check: written later, it would overwrite the full zone that a
    // target match grants.
    _tempoTimer.elapsed = elapsed;

    if (type == _targetType && !zen) {
        // The target: the whole zone again, after a short hold, and a new target.
        _tempoTimer.reset();
        showFlash();
        _targetPause.restart(kTargetPauseSeconds);
        advanceTargetType();
    }
    // Compared after the target's reset, so a target match can end the pulse just as time given
    // back can. Tiles are told to stop on the match that crosses the half, not on later ones.
    const bool pulseEnds = p0 >= 0.5f && _tempoTimer.getProgress() < 0.5f;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column)) {
                tile->setMoveTimerElapsed(_tempoTimer.elapsed);
                if (pulseEnds)
                    tile->stopPulse();
            }
    if (type == TileType::star)
        playBoardSound(kStarSound);
    audio->setProgression(_progression);
    // The first case holds in infinite mode alone, the second in any mode once more than four tile
    // types are in play. Both are worked out again on each match, so a changed type count counts
    // from the next one.
    const bool singleLock = (_track == TempoTrackType::vesk3 && _tempoMode == TempoMode::infinite)
        || (_track == TempoTrackType::tandril2 && _numberOfTypes > 4);
    _lockBudget = singleLock ? 1 : 2;
}

void TimeAttackGameScene::onTileCleared(ArtifactTile* tile)
{
    BaseGameScene::onTileCleared(tile);
}

// Zen has no fill: its matches tint the light matrix instead, darker or contrasting as the
// track's late levels go.
void TimeAttackGameScene::recolourZenMatrix(TileType type)
{
    // Level indexes count from zero: an index of 4 is the fifth level, 6 the seventh.
    MatrixShade shade = MatrixShade::darkened;
    if ((_track == TempoTrackType::tandril2 || _track == TempoTrackType::vesk1) && _levelIndex >= 4)
        shade = MatrixShade::tileColour;
    else if (_track == TempoTrackType::vesk2 && _levelIndex >= 6)
        shade = MatrixShade::contrasting;
    // Split at the top of the screen: every shape takes the first shade.
    shadeMatrix(shade, type, engine::Director::getInstance()->getWinSizeInPixels().height);
}

// Cleared tiles charge the hearts in order; a heart that fills rings, pops and stops there.
void TimeAttackGameScene::chargeHeart(int runLength)
{
    // The four lists are indexed together, so the shortest one sets how many hearts are usable.
    // With none, the check below returns before anything is indexed.
    const int hearts = static_cast<int>(std::min({_heartFills.size(), _heartOutlines.size(), _heartCharge.size(),
        _heartChargeGoal.size()}));
    const int h = _heartIndex;
    // _heartIndex stays on the last heart once that is full, so its charge has to be compared with
    // its goal to stop it filling again.
    if (h >= hearts || (h == hearts - 1 && _heartCharge[h] >= _heartChargeGoal[h]))
        return;
    const int goal = _heartChargeGoal[h];
    // With a goal of 10 and a charge of 8, a run of 4 reaches 12: the heart is full, 10 is stored
    // and 2 are lost.
    const int charge = _heartCharge[h] + runLength;
    ClipSprite* fill = _heartFills[h];
    engine::Sprite* outline = _heartOutlines[h];
    if (charge < goal) {
        _heartCharge[h] = charge;
        fill->setClipPct(static_cast<float>(charge) / static_cast<float>(goal));
        outline->setOpacity(255);
        return;
    }
    const SkinType skin = timeattack::currentSkin();
    fill->setOpacity(255);
    spawnHeartAttention(getSkinBackgroundColor(skin), 0.0f);
    spawnHeartAttention(getSkinTileColor(skin, TileType::cross), 45.0f);
    animateInNode(fill, 0.0f, _heartScale, nullptr, nullptr, "");
    animateInNode(outline, 0.0f, _heartScale, nullptr, nullptr, "");
    shakeScreen(2);
    _heartIndex = std::min(h + 1, hearts - 1);
    _fullHearts += 1;
    _heartsGained += 1;
    playBoardSound(kHeartFullSound);
    // The excess is dropped: the next heart starts empty.
    _heartCharge[h] = goal;
    fill->setClipPct(1.0f);
    outline->setOpacity(255);
}

void TimeAttackGameScene::onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int, int afterFall,
    bool notForced, int, int)
{
    if (runs.empty()) {
        // A forced pass without runs leaves both counts alone, so the chain can carry on after it.
        if (notForced)
            _chainCount = _lastRunCount = 0;
        return;
    }
    const int count = static_cast<int>(runs.size());
    int chain = 0;
    // A pass that does not follow a fall starts at chain 0. The first pass after a fall takes the
    // previous pass's run count, later ones add their own: passes of 2, 1 and 1 runs give chains
    // 0, 2 and 3.
    if (afterFall != 0)
        chain = _chainCount == 0 ? _lastRunCount : _chainCount + count;
    _chainCount = chain;
    _lastRunCount = count;
    std::vector<int> lengths;
    for (const std::vector<ClearTile>& run : runs)
        lengths.push_back(static_cast<int>(run.size()));
    const int gain = scoreGain(lengths, chain, _currentLevel.speed);
    // Added before the label check, so the score counts even when there is no label to show it.
    _score += gain;
    if (_scoreLabel == nullptr)
        return;

    const bool infinite = _tempoMode == TempoMode::infinite;
    if (infinite) {
        // Infinite mode shows what this pass earned, not the total; the other modes show the
        // completion percentage.
        _scoreLabel->setString(std::to_string(gain));
    } else {
        _scoreLabel->setString(getCompletionText());
        _scoreLabelMoved = true;
    }
    // A new gain starts its animation from the beginning.
    _readoutGrow.finish();
    _readoutShrink.finish();
    _readoutSettle.finish();
    _plusShrink.finish();
    _readoutPopBack.finish();
    _readoutBounceB.finish();
    if (!infinite)
        return;
    _readoutBounceA.reset();
    _plusDelay.reset();
    _scoreLabel->setColor(engine::Color3B(0, 0, 0));
    _scoreLabel->setOpacity(191);
    _scoreLabel->setScale(0.0f);
    if (_plusSign != nullptr) {
        _plusSign->setVisible(true);
        _plusSign->setScale(0.0f);
    }
}
