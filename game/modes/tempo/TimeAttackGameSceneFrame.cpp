/*
 * Advances a tempo run frame by frame on top of the base scene. In finite and infinite runs a fill
 * sweeps down the board, and when it is full the tiles of the target type lock and the next target
 * is chosen. A met goal waits for the music before the level changes; flash, shade and banner then
 * cover the change while the tempo timer rests. The track's completion uses the same banner, whose
 * end sets the flag that the game-over check reads. The steps talk through pending flags and frame
 * counters, so their order within the frame matters.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/app/WindowPixels.h"
#include "game/modes/tempo/TimeAttackSceneShortcuts.h"
#include "game/modes/tempo/TempoFilterSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Color4F.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/board/GridOverlay.h"
#include "game/data/GameDataManager.h"
#include "game/ui/ClipSprite.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/BackgroundVFX.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Easing.h"
#include "game/visual/GameOverOverlay.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpeedChangeEffect.h"
#include "game/visual/SpriteFrames.h"
#include "game/visual/Tweens.h"

namespace {

constexpr int kLevelChangeSound = 40;
constexpr int kSpeedChangeEndSound = 37;
constexpr int kTimeoutSound = 126;
constexpr int kHeartBurstSound = 127;
constexpr int kShadeZ = 1000;
constexpr int kSpeedChangeZ = 9999999;
constexpr int kHeartBurstZ = 1511;
constexpr int kHeartRingZ = 1512;
constexpr int kHeartBurstFrames = 19;
constexpr float kHeartBurstFrameSeconds = 1.0f / 60.0f;
// The banner closes a little before the wobble ends, so the new zone starts on a clear board.
constexpr float kBannerShortening = 0.125f;

// The sweep used when none has been set, quick at first and slower towards 100. The 1000 is only
// the tween's inner scale: stepFilterSweep seeks by progress from 0 to 1, and the filter timer
// sets the real length.
FloatTween filterRise()
{
    return tweeny::from(0.0f).to(100.0f).during(1000).via(tweeny::easing::quadraticOut);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The frame

void TimeAttackGameScene::update(float dt)
{
    BaseGameScene::update(dt);
    // Repeated on every frame, so that a node made visible again elsewhere disappears again.
    if (GameDataManager::getInstance()->isDebugUiHidden()) {
        for (engine::Node* node : {static_cast<engine::Node*>(_cornerButton), static_cast<engine::Node*>(_undoButton),
                 static_cast<engine::Node*>(_debugUndoButton), static_cast<engine::Node*>(_levelLabel),
                 static_cast<engine::Node*>(_speedLabel)})
            if (node != nullptr)
                node->setVisible(false);
    }
    // A moved score label sets the flag, and the percent sign follows once instead of being placed
    // on every frame.
    if (_scoreLabelMoved) {
        _scoreLabelMoved = false;
        if (_percentSign != nullptr)
            placePercentSign();
    }
    // These steps come before the early return below, because the end overlay and the clearing of
    // the grid happen after the run has ended.
    stepRunEndOverlay(dt);
    stepGridDestruction();
    stepFilterSweep(dt);
    // Under a pop-up or the end overlay the run stands where it is: tempo time, the banner, the
    // readout and the hearts wait. The music plays on, stepped by the board's frame above, and
    // its filter sweep above runs so that the pause muffles it.
    if (_runEnded || popUpOpen())
        return;
    // Runs before the steps that set the counters to 2. A counter set in one frame drops to 1 in
    // the next and to 0 in the one after, where the parameter is reset ahead of updateFmod; two
    // audio updates therefore see it raised.
    stepFrameCountdowns();
    updateSpeedChangeEffect(dt);
    updateTempo(dt);
    stepFlash(dt);
    updateHudAnimations(dt);
    // Stands between the steps that set the music's parameters and the two below that react to its
    // flags.
    AudioManager::getInstance()->updateFmod();
    stepLevelChangeTrigger();
    checkTrackComplete();
    stepHeartReshow();
    stepHeartBurst();
    _heartPulseTimer.update(dt);
}

void TimeAttackGameScene::stepRunEndOverlay(float dt)
{
    // A finished overlay is left alone, so everything after the second test runs once, in the
    // frame in which the overlay finishes.
    if (_gameOverOverlay == nullptr || _gameOverOverlay->isFinished())
        return;
    _gameOverOverlay->update(dt);
    if (!_gameOverOverlay->isFinished())
        return;
    if (LeaderboardManager* leaderboard = LeaderboardManager::instance())
        leaderboard->authenticatePlayer(true);
    saveBestScore();
    if (_tempoMode != TempoMode::infinite && _completedRunEnding)
        addTimedCall(1.0f, [this] { _destroyGridRequested = true; });
}

// The music's filter follows the sweep's tween over the filter timer's length.
void TimeAttackGameScene::stepFilterSweep(float dt)
{
    // Once a restart has begun the filter stays where it is.
    if (_filterTimer.isDone() || _restartStarted)
        return;
    if (_filterSweep == nullptr)
        _filterSweep = std::make_shared<FilterSweep>(FilterSweep{filterRise()});
    _filterTimer.update(dt);
    // The progress is clamped before the tween is sought, and the value again as it is sent, since
    // the parameter is kept within 0 to 100. _filterValue is also where the next dip starts.
    _filterValue = seekTween(_filterSweep->tween, std::clamp(_filterTimer.getProgress(), 0.0f, 1.0f));
    AudioManager::getInstance()->setProgressionParameter("GameFilterPct", std::clamp(_filterValue, 0.0f, 100.0f));
}

// The music's speed-change parameters stay up for two frames so the music sees them.
void TimeAttackGameScene::stepFrameCountdowns()
{
    AudioManager* audio = AudioManager::getInstance();
    if (_speedChangeEndResetFrames > 0 && --_speedChangeEndResetFrames == 0)
        audio->resetSpeedChangeEnd();
    if (_speedChangeResetFrames > 0 && --_speedChangeResetFrames == 0)
        audio->resetSpeedChange();
}

void TimeAttackGameScene::stepFlash(float dt)
{
    if (_flashTimer.isDone() || _flashOverlay == nullptr)
        return;
    _flashTimer.update(dt);
    // The flash fades as the eased progress grows: an eased value of 0.75 leaves 0.25 * 255, cut
    // to an opacity of 63.
    _flashOverlay->setOpacity(static_cast<std::uint8_t>((1.0f - easeOutQuadUnit(_flashTimer.getProgress())) * 255));
    if (_flashTimer.isDone())
        _flashOverlay->setVisible(false);
}

void TimeAttackGameScene::showFlash()
{
    _flashTimer.reset();
    if (_flashOverlay == nullptr)
        return;
    _flashOverlay->setVisible(true);
    _flashOverlay->setOpacity(255);
    _flashOverlay->setColor(getSkinTileColor(timeattack::currentSkin(), _targetType));
}

// A met goal waits for the music's level-change marker while the music announces changes, but
// never longer than a generous number of further matches.
void TimeAttackGameScene::stepLevelChangeTrigger()
{
    AudioManager* audio = AudioManager::getInstance();
    const bool markerMode = audio->showLevelChangeOn;
    const bool markerSeen = audio->showLevelChangeTrigger;
    // A goal of 20 waits for more than 40 matches; a goal of 10 would give 20, so the floor of 28
    // applies.
    const bool over = _pendingMatches > std::max(2 * _levelMatchGoal, 28);
    // With a goal pending, either the marker or the match limit acts, and only the limit if the
    // music announces nothing. With no goal pending, a marker is still consumed, so that a stale
    // one cannot trigger the next goal at once.
    const bool act = _levelChangePending ? (markerMode ? markerSeen || over : over) : markerMode && markerSeen;
    if (!act)
        return;
    _pendingMatches = 0;
    // updateTempo has already run in this frame, so changeLevel picks the flag up in the next one.
    if (_levelChangePending && !_levelChangeNow) {
        _levelChangeNow = true;
        _levelChangePending = false;
    }
    audio->showLevelChangeTrigger = false;
}

void TimeAttackGameScene::stepHeartReshow()
{
    if (!_heartRestorePending || removalsPending())
        return;
    // Released only after the removals, because the flag holds back both the end test and the cost
    // of a locked board after a timeout.
    _heartBusy = false;
    _heartRestorePending = false;
    if (_gridOverlay != nullptr)
        _gridOverlay->releaseShown();
    // The cast turns a negative index into a huge one, so the size tests below reject it too.
    const std::size_t heart = static_cast<std::size_t>(_heartIndex);
    if (heart < _heartFills.size())
        animateInNode(_heartFills[heart], 0.0f, _heartScale, nullptr, nullptr, "");
    if (heart < _heartOutlines.size())
        animateInNode(_heartOutlines[heart], 0.0f, _heartScale, nullptr, nullptr, "");
}

// Two bursts a sixth of a second apart: the heart's colour, then white.
void TimeAttackGameScene::stepHeartBurst()
{
    if (!_heartBurstPending)
        return;
    _heartBurstPending = false;
    playBoardSound(kHeartBurstSound);
    spawnHeartBurst(getSkinTileColor(timeattack::currentSkin(), TileType::cross));
    _secondTimedCalls.emplace_back(1.0f / 6.0f, [this] { spawnHeartBurst(engine::Color3B(255, 255, 255)); });
}

void TimeAttackGameScene::spawnHeartBurst(const engine::Color3B& colour)
{
    // resource-frame: tempo-heart-explode-%03d.png 0-18
    engine::SpriteFrame* first =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tempo-heart-explode-000.png");
    // Without the first frame there is no burst, but the screen still shakes.
    if (first != nullptr) {
        engine::Sprite* burst = engine::Sprite::createWithSpriteFrame(first);
        burst->setColor(colour);
        burst->setScale(_heartScale);
        // Offset from the middle of the grid: with a tile of 64 and a unit of 4 it is 4 to the
        // left and 28 up.
        burst->setPosition(_gridRect.origin + engine::Vec2(_gridRect.size.width / 2, _gridRect.size.height / 2)
            + engine::Vec2(-_unit, _tileSize / 2 - _unit));
        addChild(burst, kHeartBurstZ);
        std::vector<engine::SpriteFrame*> list =
            buildSpriteFrames("tempo-heart-explode-%03d.png", 0, kHeartBurstFrames);
        // The 19 frames at 60 per second last about 0.32 s, the same time after which the call
        // below removes the sprite.
        burst->runAction(createFrameAnimation(list, kHeartBurstFrameSeconds, false, 1.0f, nullptr));
        releaseSpriteFrames(list);
        // The burst is the scene's child as long as the scene's timers run.
        addTimedCall(kHeartBurstFrames * kHeartBurstFrameSeconds, [burst] { burst->removeFromParent(); });
    }
    shakeScreen(2);
}

void TimeAttackGameScene::spawnHeartAttention(const engine::Color3B& colour, float angle)
{
    const std::size_t heart = static_cast<std::size_t>(_heartIndex);
    if (heart >= _heartFills.size())
        return;
    ClipSprite* fill = _heartFills[heart];
    const float width = fill->getContentSize().width * fill->getScaleX();
    // The lines are sized by the heart as drawn, scale included. The angle comes in degrees and is
    // handed on in radians, so 90 becomes half of pi.
    auto* effect = new AttentionLineEffect(4, 1, fill->getPosition(), 1.25f * width, 2.5f * width, _unit, 0.75f,
        engine::Color4F(colour, 1.0f), angle * std::numbers::pi_v<float> / 180.0f);
    effect->loopLimit = 1;
    effect->autorelease();
    addChild(effect, kHeartRingZ);
    _attentionEffects.push_back(effect);
}

// ---------------------------------------------------------------------------------------------
// The banner of a level change or of the track's completion

void TimeAttackGameScene::startBanner(bool completion)
{
    _levelChangeTimer.reset();
    showFlash();
    // The scene remembers one shade only; one left from an earlier banner would stay on the board
    // for good if it were not removed first.
    if (_gridShade != nullptr)
        _gridShade->removeFromParent();
    _gridShade = createGridShade(kShadeZ);
    replaceSpeedChangeEffect(completion);
}

void TimeAttackGameScene::replaceSpeedChangeEffect(bool completion)
{
    if (_speedChangeEffect != nullptr)
        _speedChangeEffect->removeFromParent();
    const engine::Size window = windowPixels();
    // The banner's length follows the wobble: a timer of 2 s gives a banner of 1.875 s. Levels
    // count from 0 and are shown from 1.
    _speedChangeEffect = new SpeedChangeEffect(window, _gridRect.size, _levelIndex + 1, _speedIncreased,
        static_cast<int>(_targetType), completion, _unit, _levelChangeTimer.duration - kBannerShortening);
    _speedChangeEffect->autorelease();
    _speedChangeEffect->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // With its anchor at the middle of the left edge, the banner is centred on the window's height
    // and starts at its left side.
    _speedChangeEffect->setPosition(engine::Vec2(0.0f, window.height / 2));
    addChild(_speedChangeEffect, kSpeedChangeZ);
}

void TimeAttackGameScene::updateSpeedChangeEffect(float dt)
{
    if (_speedChangeEffect == nullptr)
        return;
    AudioManager* audio = AudioManager::getInstance();
    // Read before the update, so that the turn into the ending phase is noticed in exactly one
    // frame and the music is told once.
    const bool wasEnding = _speedChangeEffect->isEnding();
    _speedChangeEffect->update(dt);
    if (_speedChangeEffect->isEnding() && !wasEnding) {
        audio->startSpeedChangeEnd();
        _speedChangeEndResetFrames = 2;
    }
    // The music gets whole percents, cut and not rounded: 0.437 is sent as 43.
    audio->setSpeedChangeProgression(static_cast<float>(static_cast<int>(_speedChangeEffect->getProgress() * 100)));
    if (!_speedChangeEffect->isFinished())
        return;
    _speedChangeEffect->removeFromParent();
    _speedChangeEffect = nullptr;
    playBoardSound(kSpeedChangeEndSound);
    // The music's level rises as the banner goes, not when the level changes.
    _audioLevel += 1;
    _audioLevel1 = _audioLevel;
    audio->setLevel(_audioLevel);
    audio->setLevel1(_audioLevel1);
    audio->setChangingSpeed(0);
    // The banner of a level change leaves the pending flag unset and stops here. For a completion
    // the run may end only now, and the check has to be requested for that to happen.
    if (_completionEffectPending) {
        _completionEffectPending = false;
        _completionEffectDone = true;
        _gameOverCheckRequested = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Tempo time

void TimeAttackGameScene::updateTempo(float dt)
{
    if (_runEnded)
        return;
    // A level change during the completion would replace its banner, so it is held back.
    if (_levelChangeNow && !_trackCompleting)
        changeLevel();
    // The charge counts full time in zen and while a banner shows; otherwise it gets the slowed
    // time that the tempo timer ran on, which is 0 while the board is busy.
    float chargeSeconds = dt;
    if (!_levelChangeTimer.isDone())
        stepLevelChangeWobble(dt);
    else if (_tempoMode != TempoMode::zen)
        chargeSeconds = stepTempoTimer(dt);
    stepTimeCharge(chargeSeconds);
}

float TimeAttackGameScene::stepTempoTimer(float dt)
{
    const bool removing = removalsPending();
    // The two recovery ramps wait while tiles are being removed, so the player does not lose the
    // slow phase to an animation.
    if (!removing) {
        _slowStartTimer.update(dt);
        _moveSlowTimer.update(dt);
    }
    // Both ramps multiply: eased values of 0.25 and 0.5 let an eighth of the frame's time through.
    // Right after a timeout the first ramp has just been reset, so the next sweep starts gently.
    float dt2 = dt * easeInQuadUnit(_slowStartTimer.getProgress()) * easeInQuadUnit(_moveSlowTimer.getProgress());
    // The pause after a new target runs on the slowed time, and it must be stepped before dt2 may
    // be set to 0, or a pause once begun would never end.
    _targetPause.update(dt2);
    if (isBusy() || !_targetPause.isDone() || removing)
        dt2 = 0.0f;
    // A timer that is already full, as after a completion, moves nothing here, but the time still
    // feeds the charge.
    if (_tempoTimer.isDone())
        return dt2;

    // The progress on both sides of the step shows a crossing once, however long the frame: 0.49
    // to 0.52 passes the half, and the next frame no longer does.
    const float p0 = _tempoTimer.getProgress();
    _tempoTimer.update(dt2);
    const float p1 = _tempoTimer.getProgress();
    placeTimerFill(p1);
    splitMatrixAt(p1);
    const bool halfCrossed = p0 < 0.5f && p1 >= 0.5f;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            tile->setMoveTimerElapsed(_tempoTimer.elapsed);
            // The half-time warning on the tiles that will lock.
            if (halfCrossed && tile->getTypeOnSide(0) == _targetType)
                tile->startPulse();
        }
    // Comes after the loop, because timeOut resets the timer and replaces the target type that the
    // loop compares with.
    if (p0 < 1.0f && _tempoTimer.isDone())
        timeOut();
    return dt2;
}

// The fill covers s of the board from the top; its edge rides on the fill's lower end.
void TimeAttackGameScene::placeTimerFill(float s)
{
    if (_timerFill != nullptr)
        _timerFill->setScaleY(s);
    if (_timerEdge != nullptr) {
        // The vertical axis points up, so the covered part is taken off the top: s = 0.25 in a
        // window 1000 high puts the edge at 750.
        const engine::Size window = windowPixels();
        _timerEdge->setPosition(engine::Vec2(window.width / 2, window.height * (1.0f - s)));
    }
}

// The light matrix shades the part the fill covers apart from the rest.
void TimeAttackGameScene::splitMatrixAt(float fillProgress)
{
    // Before a track's dark phase the matrix is a darker shade of what lies behind it. In the dark
    // phase vesk1 and tandril2 use the last matched tile's colour, which leaves the contrasting
    // shade to vesk2.
    MatrixShade shade = MatrixShade::darkened;
    if (isDarkPhase())
        shade = _track == TempoTrackType::vesk1 || _track == TempoTrackType::tandril2 ? MatrixShade::tileColour
                                                                                      : MatrixShade::contrasting;
    // The same height as the fill's edge in placeTimerFill, so that the colours change where the
    // fill ends.
    shadeMatrix(shade, _lastMatchedType, (1.0f - fillProgress) * windowPixels().height);
}

void TimeAttackGameScene::shadeMatrix(MatrixShade shade, TileType type, float splitY)
{
    // Also null when the background is of another kind, and then there is nothing to shade.
    auto* matrix = dynamic_cast<BackgroundVFX*>(_backgroundMatrix);
    if (matrix == nullptr)
        return;
    const SkinType skin = timeattack::currentSkin();
    const engine::Color3B backdrop = getColor();
    // Without a fill node the target colour stands in, which is the colour the fill would have
    // been given.
    const engine::Color3B fill = _timerFill != nullptr ? _timerFill->getColor() : _targetColor;
    switch (shade) {
    case MatrixShade::darkened:
        matrix->setSplitColors(darkenColor(backdrop), darkenColor(fill), splitY);
        break;
    // Both sides get the same colour here, so the split does not show.
    case MatrixShade::tileColour:
        matrix->setSplitColors(getSkinTileColor(skin, type), getSkinTileColor(skin, type), splitY);
        break;
    case MatrixShade::contrasting:
        matrix->setSplitColors(
            mostContrastingTileColor(skin, backdrop), mostContrastingTileColor(skin, fill), splitY);
        break;
    }
}

// Every 14 s of running tempo time completes a charge; with the board's power-ups off it
// fills no box and earns nothing.
void TimeAttackGameScene::stepTimeCharge(float seconds)
{
    const int goal = getPowerUpChargeGoal();
    _chargeTime += seconds;
    if (_chargeTime > static_cast<float>(goal)) {
        // The charge is raised to the full goal before it is used and emptied only afterwards.
        // Time beyond the goal is dropped: the next charge starts at 0, not at the remainder.
        _powerUpSlots.progress = goal;
        useSuperPower();
        _chargeTime = 0.0f;
        _powerUpSlots.progress = 0;
        selectNextPowerUpToCharge();
    }
    // The stored progress counts whole seconds while the fill moves smoothly: at 6.8 s the
    // progress is 6, and at 7 of 14 s the fill stands at half its rest scale.
    _powerUpSlots.progress = static_cast<int>(_chargeTime);
    if (engine::Sprite* fill = getChargingFill())
        fill->setScaleY(_powerUpRestScale * _chargeTime / static_cast<float>(goal));
}

// ---------------------------------------------------------------------------------------------
// Timeouts

void TimeAttackGameScene::timeOut()
{
    _tempoTimer.reset();
    lockTargetTiles();
    // Asked after the locking, since that may have blocked the last free line. A heart pays for it
    // outside zen; with none left, or in zen, the end test decides. While a heart is in use
    // neither happens.
    if (isBoardLocked() && !_heartBusy) {
        if (_tempoMode != TempoMode::zen && _fullHearts > 0)
            removeHeart();
        else
            _gameOverCheckRequested = true;
    }
    // A timeout cannot be taken back.
    _undoAvailable = false;
    _undoRecords.clear();
    _undoSlides.clear();
    updateLineIndicators();
    shakeScreen(2);
    // Must follow lockTargetTiles, which still works on the old target.
    advanceTargetType();
    updateUndoButton();
    playBoardSound(kTimeoutSound);
    // Set after the locking has used the previous budget, so it counts from the next timeout on. A
    // budget of the whole board lets every target tile lock.
    _lockBudget = _rows * _columns;
    _slowStartTimer.reset();
    startFilterDip();
}

// Target tiles with the fewest moves lock first; tiles already out of moves come last, since
// locking them again takes little from the player. The first half of the budget locks whole
// tiles, the rest along one axis.
void TimeAttackGameScene::lockTargetTiles()
{
    std::vector<ArtifactTile*> targets;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            // The warning pulse ends on all tiles, not only on those about to lock.
            tile->stopPulse();
            if (tile->getTypeOnSide(0) == _targetType && tile->getNumber() >= 0)
                targets.push_back(tile);
        }
    std::stable_sort(targets.begin(), targets.end(), [](const ArtifactTile* a, const ArtifactTile* b) {
        // A tile without moves sorts as 1000: numbers 3, 0, 1, 2 come out as 1, 2, 3, 0. The
        // stable sort keeps equal tiles in board order.
        const int left = a->getNumber() > 0 ? a->getNumber() : 1000;
        const int right = b->getNumber() > 0 ? b->getNumber() : 1000;
        return left < right;
    });
    const int count = std::min(_lockBudget, static_cast<int>(targets.size()));
    for (int i = 0; i < count; ++i) {
        ArtifactTile* tile = targets[static_cast<std::size_t>(i)];
        // A tile with more moves is first brought down to 1, so a timeout costs it all of its
        // spare moves at once.
        if (tile->getNumber() >= 2)
            tile->setMoveNumber(1, true, false);
        // The middle index still belongs to the first half: with a budget of 16 the tiles 0 to 8
        // lock whole, and from 9 on an axis is drawn at random.
        const MoveDirection direction =
            i <= _lockBudget / 2 ? MoveDirection::none : static_cast<MoveDirection>(randomInt(0, 1));
        tile->useMove(direction, true, true);
        if (tile->getNumber() <= 0)
            showTileBlockedEffect(tile, static_cast<int>(tile->getBlockedDirection()));
    }
}

bool TimeAttackGameScene::isBoardLocked() const
{
    return !canMoveAnyLine();
}

// The music's filter dips and recovers over the tempo ramp after a timeout.
void TimeAttackGameScene::startFilterDip()
{
    // Starts from the filter's present value, so a dip that interrupts another sweep does not
    // jump. The steps of 200 and 800 are shares of the timer's length: over 5 s it takes 1 s to
    // reach 50 and 4 s to return to 0.
    _filterSweep = std::make_shared<FilterSweep>(FilterSweep{tweeny::from(_filterValue)
            .to(50.0f)
            .during(200)
            .via(tweeny::easing::quadraticOut)
            .to(0.0f)
            .during(800)
            .via(tweeny::easing::quadraticIn)});
    _filterTimer.restart(_slowStartTimer.duration);
}

void TimeAttackGameScene::advanceTargetType()
{
    // The old type is kept first, because the choice of the next one depends on it. The mood
    // colour is applied while _targetType still holds the old type.
    _previousTargetType = _targetType;
    applyMoodColor();
    _targetType = pickTargetType(_previousTargetType);
    _targetColor = getSkinTileColor(timeattack::currentSkin(), _targetType);
    if (_timerFill != nullptr)
        _timerFill->setColor(_targetColor);
}

bool TimeAttackGameScene::isDarkPhase() const
{
    // The index counts from 0, so as levels are shown tandril2 turns dark at level 5 and vesk2 at
    // level 7. On vesk1 it is level 6 in infinite runs and level 5 otherwise.
    switch (_track) {
    case TempoTrackType::tandril2:
        return _levelIndex >= 4;
    case TempoTrackType::vesk2:
        return _levelIndex >= 6;
    case TempoTrackType::vesk1:
        return _levelIndex > (_tempoMode == TempoMode::infinite ? 4 : 3);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Level changes

TimeAttackGameScene::LevelParameters TimeAttackGameScene::levelParameters(TempoMode mode, TempoTrackType track,
    int oldIndex, int numberOfTypes, int startingMoveNumber)
{
    // What no rule below changes carries over from the level before.
    LevelParameters next{numberOfTypes, startingMoveNumber};
    const bool tandril2 = track == TempoTrackType::tandril2;
    switch (mode) {
    case TempoMode::infinite:
        // Sets the number outright, whatever it was: 5 on tandril2 from old index 6 on, otherwise
        // 4.
        next.numberOfTypes = tandril2 && oldIndex >= 6 ? 5 : 4;
        break;
    case TempoMode::finite:
        if (oldIndex >= 1)
            next.numberOfTypes = 4;
        // The rules take the index of the level being left; the sum is the level being entered.
        // Leaving index 2 thus gives 2 moves, while 4 types already come on leaving index 1.
        if (oldIndex + 1 >= 3)
            next.startingMoveNumber = 2;
        // Comes last, because it overrides both rules above.
        if (tandril2 && oldIndex >= 7)
            next = {5, 3};
        break;
    case TempoMode::zen:
        if (tandril2 && oldIndex >= 4)
            next.numberOfTypes = 5;
        break;
    }
    return next;
}

void TimeAttackGameScene::changeLevel()
{
    _levelChangeNow = false;
    _levelChangePending = false;
    const int oldIndex = _levelIndex;
    _levelIndex += 1;
    // Gets the index from before the increase, as the thresholds in levelParameters expect.
    const LevelParameters next =
        levelParameters(_tempoMode, _track, oldIndex, _numberOfTypes, _startingMoveNumber);
    _numberOfTypes = next.numberOfTypes;
    _startingMoveNumber = next.startingMoveNumber;

    // The front is the level in force. From a queue of A and B, A becomes the previous level and B
    // the current one. With B alone both are B, so _speedIncreased turns out false and the banner
    // reports no rise.
    if (!_levelQueue.empty()) {
        _previousLevel = _levelQueue.front();
        // The last level stays in force for the rest of the run.
        if (_levelQueue.size() >= 2)
            _levelQueue.pop_front();
        _currentLevel = _levelQueue.front();
    }
    _speedIncreased = _previousLevel.speed < _currentLevel.speed;
    _levelMatches = 0;
    // The banner is built from _levelIndex and _speedIncreased, so both must be up to date by now.
    startBanner(false);

    AudioManager* audio = AudioManager::getInstance();
    playBoardSound(kLevelChangeSound);
    audio->startSpeedChange();
    _speedChangeResetFrames = 2;
    const engine::Color3B backdrop = applyMoodColor();

    // The two tracks that go dark light the matrix up again from the board's middle.
    const bool darkening = (_track == TempoTrackType::tandril2 || _track == TempoTrackType::vesk1) && isDarkPhase();
    auto* matrix = dynamic_cast<BackgroundVFX*>(_backgroundMatrix);
    if (darkening && matrix != nullptr) {
        const engine::Vec2 centre(cellX(1) + _tileSize / 2, cellY(1) + _tileSize / 2);
        matrix->flash(static_cast<int>(_lastMatchedType), darkenColor(backdrop), centre.x, centre.y);
        // The flash is followed by the dark phase's colours, split at the fill's present edge.
        shadeMatrix(MatrixShade::tileColour, _lastMatchedType,
            (1.0f - _tempoTimer.getProgress()) * windowPixels().height);
    }
}

// The fill wobbles around its place while the banner shows; the new zone starts at its end.
void TimeAttackGameScene::stepLevelChangeWobble(float dt)
{
    _levelChangeTimer.update(dt);
    // An eighth of a tile, quartered, as a share of the window's height: a tile of 128 swings by 4
    // pixels.
    const float amplitude = _tileSize * 0.125f * 0.25f / windowPixels().height;
    // The 18 pi make nine full swings, and the added quarter turn makes them start and end at the
    // peak. The timer's progress does not move meanwhile, because updateTempo steps either the
    // wobble or the tempo timer.
    placeTimerFill(_tempoTimer.getProgress()
        + amplitude
            * std::sin(_levelChangeTimer.getProgress() * 18.0f * std::numbers::pi_v<float>
                + std::numbers::pi_v<float> / 2));
    if (!_levelChangeTimer.isDone())
        return;
    shakeScreen(2);
    if (_gridShade != nullptr) {
        _gridShade->removeFromParent();
        _gridShade = nullptr;
    }
    // The values chosen in changeLevel are applied only now, with the shade gone. The end of a
    // completion's banner passes through here too, as it runs on the same timer.
    applyCurrentLevel();
}
