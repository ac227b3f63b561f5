/*
 * Builds the readouts around the grid and animates them each frame: score, level, timer bar, mode
 * and speed labels, and hearts. setUpScoreReadout has to come before the level label and the
 * hearts, because they are placed from the score label's position and base size. createTimerBar
 * needs a filled grid, since it reads the tiles to choose the target type. After that
 * updateHudAnimations drives the score through chained timers, where one ending resets the next,
 * and lets the music's beat pulse the score only when no such animation runs.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/app/WindowPixels.h"
#include "game/modes/tempo/TimeAttackSceneShortcuts.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/modes/tempo/TempoFile.h"
#include "game/ui/ClipSprite.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr const char* kReadoutFont = "Ubuntu-Bold.ttf";
constexpr int kLabelZ = 1001;
constexpr int kHeartZ = 1510;

engine::Label* readoutLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, kReadoutFont, size);
    if (label != nullptr)
        label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The score readout

void TimeAttackGameScene::createScoreLabels()
{
    const engine::Size window = windowPixels();
    // The readout sits in the band above the grid, scaled to it or to a tile, whichever is less.
    const float gridTop = _gridTop;
    // The label is made at size 150, so dividing by 150 turns a wanted height into a scale: a band
    // of 200 and a tile of 90 give min(80, 90) / 150, about 0.53.
    _scoreLabelScale = std::min(0.4f * _topBandHeight, _tileSize) / 150.0f;
    const engine::Vec2 position(window.width / 2, gridTop + 0.6f * (window.height - gridTop));

    _scoreLabel = readoutLabel("0", 150);
    addChild(_scoreLabel, kLabelZ);
    _trackCompleteLabel = LocManager::getInstance()->createLabel(TextKeys::tempo_trackCompleteSansExc, 0, 75);
    if (_trackCompleteLabel != nullptr) {
        _trackCompleteLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        addChild(_trackCompleteLabel, kLabelZ);
    }
    _scoreLabel->setPosition(position);
    _scoreLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _scoreLabel->setColor(engine::Color3B(255, 255, 255));
    _scoreLabel->setScale(_scoreLabelScale);
    if (_trackCompleteLabel != nullptr) {
        _trackCompleteLabel->setPosition(position);
        _trackCompleteLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _trackCompleteLabel->setScale(_scoreLabelScale);
        _trackCompleteLabel->setVisible(false);
    }

    // The infinite mode shows a plain score, so _percentSign gets made only for the other modes,
    // and code that uses it has to allow for that.
    if (_tempoMode != TempoMode::infinite) {
        _percentSign = engine::Label::createWithTTF("%", kReadoutFont, 45);
        addChild(_percentSign, kLabelZ);
        _percentSign->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        _percentSign->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        _percentSign->setColor(engine::Color3B(0, 0, 0));
        _percentSign->setOpacity(63);
        _percentSign->setScale(_scoreLabelScale);
        // The sign's place depends on the width of the score text, so this flag goes up here and
        // again when updateHudAnimations changes the text.
        _scoreLabelMoved = true;
    }

    // Dividing by the scale cancels the scale the animations apply later, which leaves the plus
    // about one tile in size.
    _plusSign = readoutLabel("+", _tileSize / _scoreLabelScale);
    addChild(_plusSign, kLabelZ);
    _plusSign->setPosition(engine::Vec2(window.width / 2, gridTop + 0.5f * (window.height - gridTop)));
    _plusSign->setAnchorPoint(engine::Vec2(0.53f, 0.47f));
    _plusSign->setColor(engine::Color3B(0, 0, 0));
    _plusSign->setOpacity(191);
    _plusSign->setVisible(false);

    // Measured unscaled and with the text "0", so the layout built on it does not depend on the
    // score shown; users multiply by _scoreLabelScale.
    _scoreLabelBaseSize[0] = _scoreLabel->getContentSize().width;
    _scoreLabelBaseSize[1] = _scoreLabel->getContentSize().height;
}

// The pop-in is left running, so the readout pops in over the run's first half second; the
// other animations wait for a score change to reset them.
void TimeAttackGameScene::setUpScoreReadout()
{
    createScoreLabels();
    _readoutPopIn.setPopIn(0.5f, 0.25f);
    _readoutGrow.setIdle(0.25f);
    _readoutShrink.setIdle(0.5f);
    _readoutSettle.setIdle(0.25f);
    _plusShrink.setIdle(0.4f);
    // finish() marks a bounce as done straight away; without it updateHudAnimations would play it
    // at the start of the run.
    _readoutBounceA.setThreePhases(0.175f, 0.125f, 0.1f, 0.25f, 1.25f, 0.85f, 1.0f);
    _readoutBounceA.finish();
    _readoutPopBack.setThreePhases(0.1f, 0.1f, 0.075f, 0.5f, 1.1f, 0.95f, 1.0f);
    _readoutPopBack.finish();
    _readoutBounceB.setThreePhases(0.175f, 0.125f, 0.1f, 0.25f, 1.25f, 0.85f, 1.0f);
    _readoutBounceB.finish();
    _plusDelay.setIdle(0.125f);
    _scoreLabel->setScale(0.0f);
    _scoreLabel->setString(_tempoMode == TempoMode::infinite ? std::to_string(_score) : "0");
}

void TimeAttackGameScene::placePercentSign()
{
    // Uses the resting scale, not the label's current one, so a bounce does not push the sign
    // about. With a text width of 200, a scale of 0.5 and a unit of 4, its left edge lands 50 + 8
    // = 58 right of the score's centre. _percentSign must exist, so this is not for the infinite
    // mode.
    const engine::Vec2 at = _scoreLabel->getPosition();
    _percentSign->setPosition(
        engine::Vec2(at.x + _scoreLabel->getContentSize().width * _scoreLabelScale * 0.5f + 2 * _unit, at.y));
}

// ---------------------------------------------------------------------------------------------
// Labels

void TimeAttackGameScene::createLevelLabel()
{
    _levelLabelFontSize = _gridRect.size.width * 0.065f;
    _levelLabel = LocManager::getInstance()->createLabelWithText(getLevelText(), 0, _levelLabelFontSize);
    if (_levelLabel == nullptr)
        return;
    const engine::Vec2 readout = _scoreLabel->getPosition();
    _levelLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The gap adds the font size, half the score's scaled height and two units: for a grid 600
    // wide, a scaled score height of 90 and a unit of 4, 39 + 45 + 8 puts the label's centre 92
    // below the score's.
    _levelLabel->setPosition(engine::Vec2(readout.x,
        readout.y - (_levelLabelFontSize + _scoreLabelBaseSize[1] * _scoreLabelScale * 0.5f + 2 * _unit)));
    _levelLabel->setColor(engine::Color3B(0, 0, 0));
    _levelLabel->setOpacity(63);
    addChild(_levelLabel, 1000);
}

void TimeAttackGameScene::createTimerBar()
{
    // The order matters: the pick leaves out the previous type, so the first target differs from
    // the corner tile where it can, and applyMoodColor reads _previousTargetType.
    _previousTargetType = _grid[0][0]->getTypeOnSide(0);
    _targetType = pickTargetType(_previousTargetType);
    applyMoodColor();
    _targetColor = getSkinTileColor(timeattack::currentSkin(), _targetType);
    if (_popUpManager != nullptr)
        _popUpManager->tempoModeSelectedCallback = [this](TempoMode mode, TempoTrackType track) {
            switchTrack(mode, track);
        };

    // The fill and its edge live in the clipping container, which keeps them off the grid; the
    // container sits at the scene's origin, so window coordinates place them.
    const engine::Size window = windowPixels();
    engine::Node* parent = _gridClip != nullptr ? _gridClip : static_cast<engine::Node*>(this);
    _timerFill = RectangleSprite::create(window);
    if (_timerFill != nullptr) {
        // Anchored at its top edge and scaled to zero height, so raising the Y scale makes the
        // fill grow down from the top of the window.
        _timerFill->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        _timerFill->setPosition(engine::Vec2(window.width / 2, window.height));
        _timerFill->setColor(_targetColor);
        _timerFill->setScaleY(0.0f);
        parent->addChild(_timerFill, 1);
    }
    const float backdropWidth = _topBand != nullptr ? _topBand->getContentSize().width : window.width;
    _timerEdge = RectangleSprite::create(engine::Size(backdropWidth, 2 * _unit));
    if (_timerEdge != nullptr) {
        _timerEdge->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        _timerEdge->setPosition(engine::Vec2(window.width / 2, window.height + 100));
        _timerEdge->setColor(engine::Color3B(0, 0, 0));
        _timerEdge->setOpacity(127);
        parent->addChild(_timerEdge, 1002);
    }
    // Zen has no tempo timer on screen.
    if (_tempoMode == TempoMode::zen) {
        if (_timerFill != nullptr)
            _timerFill->setVisible(false);
        if (_timerEdge != nullptr)
            _timerEdge->setVisible(false);
    }
}

void TimeAttackGameScene::createSpeedLabel()
{
    std::string text = LocManager::getInstance()->getText(TextKeys::game_levelX);
    replaceAll(text, "[x]", "1");
    _speedLabel = createBottomLabel(text);
}

// The speed and mode labels share one place under the grid, between the corner buttons.
engine::Label* TimeAttackGameScene::createBottomLabel(const std::string& text)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, 0, _tileSize * 0.275f);
    if (label == nullptr)
        return nullptr;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setPosition(engine::Vec2(windowPixels().width / 2, _gridOrigin.y / 2));
    label->setColor(engine::Color3B(0, 0, 0));
    label->setOpacity(127);
    label->setVisible(false);
    addChild(label, kLabelZ);
    return label;
}

void TimeAttackGameScene::createGameModeLabel()
{
    LocManager* loc = LocManager::getInstance();
    const std::string text = _tempoMode == TempoMode::infinite ? loc->getText(TextKeys::tempo_infinite)
        : _tempoMode == TempoMode::finite                      ? loc->getText(TextKeys::tempo_finite)
                                                               : loc->getText(TextKeys::tempo_zen, "zen");
    _modeLabel = createBottomLabel(text);
    if (_modeLabel == nullptr)
        return;
    engine::Label* label = _modeLabel;
    animateInNode(label, 0.2f, 1.0f, [label] { label->setVisible(true); }, nullptr, "modeLabel");
    // Zen shows no speed, so its label has nothing to swap with.
    if (_tempoMode == TempoMode::zen)
        return;
    const engine::Size size(_modeLabel->getContentSize().width * 1.5f, _modeLabel->getContentSize().height * 1.25f);
    SimpleButton* tap = SimpleButton::create(size, size, nullptr, nullptr, 1, false, nullptr,
        [this](SimpleButton*) { swapModeAndSpeedLabels(); }, false);
    if (tap == nullptr)
        return;
    tap->setName("modeLabelTap");
    tap->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    tap->setPosition(_modeLabel->getPosition());
    addChild(tap);
}

void TimeAttackGameScene::swapModeAndSpeedLabels()
{
    _modeLabel->setVisible(!_modeLabel->isVisible());
    // Reads the mode label after its toggle, so exactly one of the two is visible.
    if (_speedLabel != nullptr)
        _speedLabel->setVisible(!_modeLabel->isVisible());
}

// ---------------------------------------------------------------------------------------------
// Hearts

void TimeAttackGameScene::createHearts()
{
    const engine::Size window = windowPixels();
    const float s = _tileSize * 0.4f;
    const engine::Vec2 readout = _scoreLabel->getPosition();
    // Steps of 1.5 s, starting 1.5 s left of centre, put three hearts at -54, 0 and 54 for a tile
    // of 90, where s is 36; another kHeartCount would need another start to stay centred.
    float x = window.width / 2 - 1.5f * s;
    const float y = readout.y - _scoreLabelScale * _scoreLabelBaseSize[1] - s;
    const SkinType skin = timeattack::currentSkin();
    for (int i = 0; i < TempoFile::kHeartCount; ++i) {
        ClipSprite* fill = ClipSprite::create("tempo-heart-fill.png");
        engine::Sprite* outline = engine::Sprite::createWithSpriteFrameName("tempo-heart-outline.png");
        // Both images must exist before anything is stored, so the four heart vectors stay the
        // same length even if the row ends up short; the code that follows uses one index for all
        // of them.
        if (fill == nullptr || outline == nullptr)
            return;
        _heartScale = s / fill->getContentSize().height;
        fill->setTexCoordRange(0.76f);
        fill->setClipPct(0.0f);
        fill->setScale(_heartScale);
        fill->setPosition(engine::Vec2(x, y));
        fill->setColor(getSkinTileColor(skin, TileType::cross));
        fill->setOpacity(127);
        fill->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(fill, kHeartZ);
        _heartFills.push_back(fill);
        _heartCharge.push_back(0);
        _heartChargeGoal.push_back(getHeartChargeGoal(i));

        outline->setScale(s / outline->getContentSize().height);
        outline->setPosition(engine::Vec2(x, y));
        outline->setColor(getSkinDarkerColor(skin));
        outline->setOpacity(127);
        outline->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(outline, kHeartZ);
        _heartOutlines.push_back(outline);
        x += 1.5f * s;
    }
}

// ---------------------------------------------------------------------------------------------
// The target type and the mood colour

TileType TimeAttackGameScene::pickTargetType(TileType exclude)
{
    constexpr int kCounted = 5;
    std::array<int, kCounted> counts{};
    auto count = [&](TileType type) {
        const int t = static_cast<int>(type);
        // Types outside 0 to 4 are not counted, so they cannot win on numbers, and neither can the
        // excluded one.
        if (t >= 0 && t < kCounted && type != exclude)
            ++counts[static_cast<std::size_t>(t)];
    };
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            const ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr || tile->getNumber() < 1)
                continue;
            count(tile->getType());
            count(tile->getSplitType());
        }
    // The first of the highest counts wins, so ties go to the lowest type.
    const auto best = std::max_element(counts.begin(), counts.end());
    // Counts of 2, 4, 0, 4, 1 return type 1. A best of 0 means no tile qualified, and then the
    // choice is random among the types in play.
    if (*best > 0)
        return static_cast<TileType>(best - counts.begin());
    std::vector<TileType> others;
    for (int t = 0; t < _numberOfTypes; ++t)
        if (static_cast<TileType>(t) != exclude)
            others.push_back(static_cast<TileType>(t));
    // Happens when no other type is in play; returning here also keeps the modulo below from
    // dividing by zero.
    if (others.empty())
        return exclude;
    return others[randomUInt() % others.size()];
}

engine::Color3B TimeAttackGameScene::applyMoodColor()
{
    const SkinType skin = timeattack::currentSkin();
    engine::Color3B c = getSkinTileColor(skin, _previousTargetType);
    // Zen cycles its colours by level: index 6 gives type 2 out of four, or type 0 on tandril2,
    // which alternates between two.
    if (_tempoMode == TempoMode::zen)
        c = getSkinTileColor(skin, static_cast<TileType>(_levelIndex % (_track == TempoTrackType::tandril2 ? 2 : 4)));
    // The late levels of two tracks go dark.
    const bool darkTandril = _track == TempoTrackType::tandril2 && _levelIndex > 3;
    // The index has to pass the limit, so vesk1 darkens from 5 in infinite mode and from 4
    // otherwise. Because it is applied after zen's choice, the dark colour wins over it.
    const bool darkVesk = _track == TempoTrackType::vesk1 && _levelIndex > (_tempoMode == TempoMode::infinite ? 4 : 3);
    if (darkTandril || darkVesk) {
        const engine::Color3B base = getSkinTileColor(skin, TileType::circle);
        c = engine::Color3B(static_cast<std::uint8_t>(base.r * 0.55f), static_cast<std::uint8_t>(base.g * 0.55f),
            static_cast<std::uint8_t>(base.b * 0.55f));
    }
    setColor(c);
    for (RectangleSprite* backdrop : {_topBand, _screenFill})
        if (backdrop != nullptr)
            backdrop->setColor(c);
    if (_popUpManager != nullptr)
        _popUpManager->setDimColor(c);
    return c;
}

// ---------------------------------------------------------------------------------------------
// The per-frame animation of the readout, the beat pulse and the hearts

void TimeAttackGameScene::updateHudAnimations(float dt)
{
    const float base = _scoreLabelScale;
    // Read before the update, so the frame that ends the pop-in still counts as running and the
    // beat pulse waits for the next one.
    const bool popInRunning = !_readoutPopIn.isDone();
    if (popInRunning) {
        _readoutPopIn.update(dt);
        _scoreLabel->setScale(base * _readoutPopIn.getValue());
    }
    if (_plusSign != nullptr) {
        const float readoutHalf = _scoreLabel->getContentSize().width * 0.5f * _scoreLabel->getScale();
        const float plusHalf = _plusSign->getContentSize().width * 0.55f * _plusSign->getScale();
        _plusSign->setPosition(
            engine::Vec2(_scoreLabel->getPositionX() - (readoutHalf + plusHalf), _scoreLabel->getPositionY()));
    }
    // The plus runs a chain of its own: this delay, then bounce B, then the shrink. Each block
    // sits above the next, so a step that has just been reset gets its first update in the same
    // frame.
    if (!_plusDelay.isDone()) {
        _plusDelay.update(dt);
        if (_plusDelay.isDone())
            _readoutBounceB.reset();
    }
    if (!_readoutBounceB.isDone()) {
        _readoutBounceB.update(dt);
        if (_plusSign != nullptr)
            _plusSign->setScale(base * _readoutBounceB.getValueInOut());
        if (_readoutBounceB.isDone())
            _plusShrink.reset();
    }
    if (!_plusShrink.isDone()) {
        _plusShrink.update(dt);
        const float p = _plusShrink.getProgress();
        if (_plusSign != nullptr)
            _plusSign->setScale(base * (0.25f + 0.75f * (1.0f - p * p * p)));
    }
    // The pulse below must not cut into the pop-in or a score change.
    bool atRest = _readoutBounceA.isDone() && !popInRunning;
    if (!_readoutBounceA.isDone()) {
        _readoutBounceA.update(dt);
        _scoreLabel->setScale(base * _readoutBounceA.getValueInOut());
        if (_readoutBounceA.isDone())
            _readoutShrink.reset();
    }
    if (!_readoutPopBack.isDone()) {
        atRest = false;
        _readoutPopBack.update(dt);
        _scoreLabel->setScale(base * _readoutPopBack.getValueInOut());
    }
    // Grow, shrink and settle exclude one another, the earlier one winning, and a later write to
    // the score's scale in this method overrides an earlier one. So a shrink reset by the grow
    // starts on the next frame, while one reset by bounce A above can start in the same frame.
    if (!_readoutGrow.isDone()) {
        atRest = false;
        _readoutGrow.update(dt);
        const float q = easeOutCubicUnit(_readoutGrow.getProgress());
        _scoreLabel->setScale(base * q * q);
        if (_plusSign != nullptr)
            _plusSign->setScale(base * q * q);
        if (_readoutGrow.isDone())
            _readoutShrink.reset();
    } else if (!_readoutShrink.isDone()) {
        atRest = false;
        _readoutShrink.update(dt);
        const float p = _readoutShrink.getProgress();
        _scoreLabel->setScale(base * (0.25f + 0.75f * (1.0f - p * p)));
        // The text changes only now, at the smallest size, where the swap shows least. The scale
        // of 0 then holds for this frame, because the pop-back's block lies above and first runs
        // on the next.
        if (_readoutShrink.isDone()) {
            if (_tempoMode == TempoMode::infinite) {
                _scoreLabel->setString(std::to_string(_score));
            } else {
                _scoreLabel->setString(getCompletionText());
                _scoreLabelMoved = true;
            }
            _scoreLabel->setScale(0.0f);
            _scoreLabel->setColor(engine::Color3B(255, 255, 255));
            _scoreLabel->setOpacity(255);
            if (_plusSign != nullptr)
                _plusSign->setVisible(false);
            _readoutPopBack.reset();
        }
    } else if (!_readoutSettle.isDone()) {
        atRest = false;
        _readoutSettle.update(dt);
        const float p = _readoutSettle.getProgress();
        _scoreLabel->setScale(base * (1.0f + 0.25f * (1.0f - (p * p) * (p * p))));
    }

    AudioManager* audio = AudioManager::getInstance();
    if (audio->startBeatHit) {
        audio->startBeatHit = false;
        _beatPulseTimer.reset();
    }
    if (!_beatPulseTimer.isDone()) {
        _beatPulseTimer.update(dt);
        // The edge jumps to four times its height on a beat and thins back to 1; halfway the eased
        // value is 0.75 and the scale 1.75.
        if (_timerEdge != nullptr)
            _timerEdge->setScaleY(4.0f - 3.0f * easeOutQuadUnit(_beatPulseTimer.getProgress()));
    }
    const float pulse = easeOutQuadUnit(_beatPulseTimer.getProgress());
    if (atRest) {
        // Falls from 1.15 to 1 over the pulse, so a finished timer leaves the score at its base
        // scale.
        _scoreLabel->setScale(base * (1.15f - 0.15f * pulse));
        if (_percentSign != nullptr)
            _percentSign->setScale(base * (1.15f - 0.15f * easeOutCubicUnit(_beatPulseTimer.getProgress())));
    }

    // Leaves the whole method, not just one heart: code added below runs only while
    // _attentionEffects is empty.
    if (!_attentionEffects.empty())
        return;
    // Hearts dip to 0.85 on the beat and grow back, the reverse of the score.
    const float heartPulse = _heartScale * (0.85f + 0.15f * pulse);
    const int hearts = static_cast<int>(_heartFills.size());
    for (int i = 0; i < hearts && i < static_cast<int>(_heartOutlines.size()); ++i) {
        // Hearts before the index are full. The last one has no successor to move the index on to,
        // so it counts as full once its charge reaches the goal.
        const bool full = i < _heartIndex
            || (i == _heartIndex && i == hearts - 1 && _heartCharge[i] >= _heartChargeGoal[i]);
        const bool charging = i == _heartIndex && !full && _tempoMode != TempoMode::zen && !_heartPulseTimer.isDone();
        if (!full && !charging)
            continue;
        _heartFills[i]->setScale(heartPulse);
        _heartOutlines[i]->setScale(heartPulse);
    }
}
