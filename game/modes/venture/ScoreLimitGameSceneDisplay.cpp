// The score readout above the grid and the fill that drains towards the goal.
#include "game/modes/venture/ScoreLimitGameScene.h"

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/WindowPixels.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/BackgroundVFX.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* kFont = "Ubuntu-Bold.ttf";
constexpr int kLabelZ = 1001;
// Text is rendered at these sizes and then scaled by _labelScale, so the goal appears at half the
// height of the score.
constexpr float kScoreFontSize = 150.0f;
constexpr float kGoalFontSize = 75.0f;
constexpr std::uint8_t kPlusOpacity = 191;
constexpr std::uint8_t kGoalOpacity = 127;
constexpr std::uint8_t kLineOpacity = 31;

// Returns null when the label cannot be created, so callers must check before using it.
engine::Label* makeLabel(const std::string& text, float fontSize)
{
    engine::Label* label = engine::Label::createWithTTF(text, kFont, fontSize, engine::Size::ZERO,
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (label != nullptr)
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}

engine::Color3B skinColour(int type)
{
    return getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), static_cast<TileType>(type));
}

// Steps towards the target by speed x dt while more than 0.1 away, so it settles near it.
float approach(float value, float target, float step)
{
    // The dead band stops the value from jittering around the target. From 0 towards 1 in steps of
    // 0.16 it reaches 0.96 after six steps and stays there, because the remaining 0.04 is within
    // 0.1.
    if (std::fabs(target - value) <= 0.1f)
        return value;
    return value + (target > value ? step : -step);
}

} // namespace

void ScoreLimitGameScene::createScoreDisplay()
{
    // The score's height on screen is about 0.235 of the grid width: a grid 600 wide gives about
    // 141, and so a label scale of about 0.94.
    const float s = 0.175f * 1.34156f * _gridRect.size.width;
    _labelScale = s / kScoreFontSize;
    createScoreLabels();
    _scorePopIn.setPopIn(0.5f, 0.25f);
    _scorePopIn.reset();
    _scorePop.setThreePhases(0.175f, 0.125f, 0.1f, 0.25f, 1.25f, 0.85f, 1.0f);
    _plusPop.setThreePhases(0.175f, 0.125f, 0.1f, 0.25f, 1.25f, 0.85f, 1.0f);
    _totalPop.setThreePhases(0.1f, 0.1f, 0.075f, 0.5f, 1.1f, 0.95f, 1.0f);
    // Finished from the start, so updateScoreDisplay() skips these pops until something resets
    // them. checkGameOver() also waits for _totalPop, which would hold it back if left unfinished
    // here.
    for (PhaseTimer* pop : {&_scorePop, &_plusPop, &_totalPop})
        pop->finish();
    _plusDelay.setIdle(0.125f);
    _scoreShrink.setIdle(0.5f);
    _plusShrink.setIdle(0.4f);
}

void ScoreLimitGameScene::createScoreLabels()
{
    const engine::Size window = windowPixels();
    const float s = _labelScale * kScoreFontSize;
    const engine::Vec2 scoreAt(window.width / 2, getTopBannerPosition().y);
    _scoreLabel = makeLabel("0", kScoreFontSize);
    _goalLabel = makeLabel(std::to_string(_targetScore), kGoalFontSize);
    // Divided by the label scale because that scale is applied again when the plus is shown. A
    // tile of 120 at scale 0.8 gives a font size of 150, drawn at 120. The check avoids a division
    // by zero.
    _plusLabel = makeLabel("+", _labelScale > 0 ? _tileSize / _labelScale : kScoreFontSize);
    if (_scoreLabel == nullptr || _goalLabel == nullptr || _plusLabel == nullptr)
        return;
    _scoreLabel->setPosition(scoreAt);
    _scoreLabel->setColor(engine::Color3B::WHITE);
    // Starts invisible; _scorePopIn grows it in updateScoreDisplay().
    _scoreLabel->setScale(0.0f);
    addChild(_scoreLabel, kLabelZ);

    const float goalHeight = _goalLabel->getContentSize().height;
    // Half the score's height plus half the goal's scaled height puts the goal directly under the
    // score. With s = 120, a scale of 0.8 and a text height of 90 it sits 60 + 36 = 96 lower.
    _goalLabel->setPosition(engine::Vec2(scoreAt.x, scoreAt.y - 0.5f * _labelScale * goalHeight - 0.5f * s));
    _goalLabel->setScale(_labelScale * _goalScale);
    _goalLabel->setColor(engine::Color3B::BLACK);
    _goalLabel->setOpacity(kGoalOpacity);
    addChild(_goalLabel, kLabelZ);

    _plusLabel->setAnchorPoint(engine::Vec2(0.53f, 0.47f));
    // Only a starting place: updateScoreDisplay() moves the plus beside the score on every call.
    _plusLabel->setPosition(engine::Vec2(scoreAt.x, _gridTop + 0.75f * _topBandInset));
    _plusLabel->setColor(engine::Color3B::BLACK);
    _plusLabel->setOpacity(kPlusOpacity);
    _plusLabel->setVisible(false);
    addChild(_plusLabel, kLabelZ);

    const engine::Size scoreText = _scoreLabel->getContentSize();
    // The width of the single digit "0" is the unit in which the score bar is later stretched.
    _scoreBarBaseWidth = scoreText.width;
    _scoreBar = RectangleSprite::create(engine::Size(scoreText.width * _labelScale, scoreText.height * _labelScale));
    _plusBar = RectangleSprite::create(
        engine::Size(_plusLabel->getContentSize().width * _labelScale, scoreText.height * _labelScale));
    if (_scoreBar == nullptr || _plusBar == nullptr || _gridClip == nullptr)
        return;
    _scoreBar->setPosition(scoreAt);
    // This is already the resting scale for a one-digit score: (width + width) / width = 2, so the
    // bar does not move at the start.
    _scoreBar->setScaleX(2.0f);
    _scoreBar->setColor(_matchColour);
    // Anchored at its right edge, so scaling it opens the bar leftwards from the score bar.
    _plusBar->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    _plusBar->setPosition(scoreAt);
    _plusBar->setColor(_matchColour);
    _plusBar->setScaleX(0.0f);
    // Within the clip, the bars lie above the progress fill at 1 and below the progress line at 4.
    _gridClip->addChild(_scoreBar, 3);
    _gridClip->addChild(_plusBar, 3);
}

void ScoreLimitGameScene::createProgressFill()
{
    const engine::Size window = windowPixels();
    const engine::Color3B colourA = skinColour(_colourA);
    // The first colour paints the top band, the screen fill and the pop-up dimming; the second
    // colour is used for the fill laid over them.
    if (_topBand != nullptr)
        _topBand->setColor(colourA);
    if (_screenFill != nullptr)
        _screenFill->setColor(colourA);
    if (_popUpManager != nullptr) {
        _popUpManager->setDimColor(colourA);
        _popUpManager->levelSelectCallback = [this] { openPackSelect(); };
    }
    if (_gridClip == nullptr)
        return;
    _progressFill = RectangleSprite::create(window);
    if (_progressFill != nullptr) {
        _progressFill->setColor(skinColour(_colourB));
        // Anchored at the top of the window, so a shrinking vertical scale lifts the lower edge
        // and uncovers the first colour from below.
        _progressFill->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        _progressFill->setPosition(engine::Vec2(window.width / 2, window.height));
        _progressFill->setScaleY(0.0f);
        _gridClip->addChild(_progressFill, 1);
    }
    _progressLine = RectangleSprite::create(engine::Size(window.width, 2 * _unit));
    if (_progressLine != nullptr) {
        _progressLine->setColor(engine::Color3B::BLACK);
        _progressLine->setOpacity(kLineOpacity);
        _progressLine->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        _gridClip->addChild(_progressLine, 4);
    }
    // Gives the fill and the line their real places for the current score; until here the fill has
    // no height and the line no position.
    updateProgressDisplay();
}

void ScoreLimitGameScene::updateProgressDisplay()
{
    const engine::Size window = windowPixels();
    // The casts avoid integer division, and init() guarantees a target above zero. With 25 of 100
    // points p is 0.25: the fill covers the upper three quarters and the line lies at a quarter of
    // the window height.
    const float p = static_cast<float>(_score) / static_cast<float>(_targetScore);
    if (_progressFill != nullptr)
        _progressFill->setScaleY(1.0f - p);
    if (_progressLine != nullptr)
        _progressLine->setPosition(engine::Vec2(window.width / 2, window.height * p));
    applyBackgroundSplit();
}

void ScoreLimitGameScene::applyBackgroundSplit()
{
    // Only a BackgroundVFX can take split colours; with another matrix, or before the fills exist,
    // nothing is recoloured.
    auto* matrix = dynamic_cast<BackgroundVFX*>(_backgroundMatrix);
    if (matrix == nullptr || _progressFill == nullptr || _screenFill == nullptr)
        return;
    // The height is worked back from the fill's scale, so the split in the lights meets the fill's
    // lower edge: a scale of 0.75 gives a quarter of the window. The matrix pointer is part of the
    // comparison so that a replaced matrix is coloured again.
    const BackgroundSplit wanted{matrix, darkenColor(_screenFill->getColor()), darkenColor(_progressFill->getColor()),
        windowPixels().height * (1.0f - _progressFill->getScaleY())};
    if (wanted == _shownSplit)
        return;
    matrix->setSplitColors(wanted.below, wanted.above, wanted.height);
    _shownSplit = wanted;
}

void ScoreLimitGameScene::flashBackgroundForMatch(engine::Node* matrix, const engine::Color3B& colour,
    std::vector<ClearTile> cells)
{
    BaseGameScene::flashBackgroundForMatch(matrix, colour, std::move(cells));
    // The flash paints every light in its own colour.
    _shownSplit = BackgroundSplit();
    // The emptied record holds a null matrix and so cannot equal the wanted split, which forces a
    // repaint even though the score has not changed.
    applyBackgroundSplit();
}

// Borrows the score label to show the points just gained, in black beside the plus.
// updateScoreDisplay() then carries the sequence on: the gain pops and shrinks, and the label
// returns to the total.
void ScoreLimitGameScene::startScorePop(int gained)
{
    if (_scoreLabel == nullptr || _plusLabel == nullptr)
        return;
    _scoreLabel->setString(std::to_string(gained));
    _scoreLabel->setColor(engine::Color3B::BLACK);
    _scoreLabel->setOpacity(kPlusOpacity);
    _plusLabel->setVisible(true);
    _scoreLabel->setScale(0.0f);
    _plusLabel->setScale(0.0f);
    _scorePop.reset();
    _plusDelay.reset();
}

// Advances the chain of timers, each of which resets the next when it ends: _scorePop,
// _scoreShrink, _totalPop for the score, and _plusDelay, _plusPop, _plusShrink for the plus. The
// order of the blocks decides whether a follower starts in the same call or the next.
void ScoreLimitGameScene::updateScoreDisplay(float dt)
{
    if (_scoreLabel == nullptr || _plusLabel == nullptr)
        return;
    const float s = _labelScale;
    if (!_scorePopIn.isDone()) {
        _scorePopIn.update(dt);
        _scoreLabel->setScale(s * _scorePopIn.getValue());
    }
    const float scoreWidth = _scoreLabel->getContentSize().width;
    // Computed from the current scaled widths, so the plus keeps to the left of the score while
    // both grow and shrink.
    _plusLabel->setPosition(engine::Vec2(_scoreLabel->getPositionX() -
            (0.5f * scoreWidth * _scoreLabel->getScaleX() +
                0.55f * _plusLabel->getContentSize().width * _plusLabel->getScaleX()),
        _scoreLabel->getPositionY()));
    if (_scoreBar != nullptr && _plusBar != nullptr && _scoreBarBaseWidth > 0) {
        // Makes the bar one digit wider than the text, half a digit on each side. If "0" is 80
        // wide and the present text 160, the target is (160 + 80) / 80 = 3.
        const float scoreTarget = (scoreWidth + _scoreBarBaseWidth) / _scoreBarBaseWidth;
        _scoreBar->setScaleX(approach(_scoreBar->getScaleX(), scoreTarget, 10 * dt));
        _plusBar->setScaleX(approach(_plusBar->getScaleX(), _plusLabel->isVisible() ? 1.0f : 0.0f, 10 * dt));
        // The plus bar's right edge follows the score bar's left edge, so the two stay joined
        // while they stretch.
        _plusBar->setPositionX(
            _scoreBar->getPositionX() - 0.5f * _scoreBar->getContentSize().width * _scoreBar->getScaleX());
    }

    if (!_plusDelay.isDone() && _plusDelay.updateAndCheck(dt))
        _plusPop.reset();
    if (!_plusPop.isDone()) {
        _plusPop.update(dt);
        _plusLabel->setScale(s * _plusPop.getValueInOut());
        if (_plusPop.isDone())
            _plusShrink.reset();
    }
    if (!_plusShrink.isDone()) {
        _plusShrink.update(dt);
        // Shrinks to a quarter, not to nothing: an eased value of 0 gives the full scale and 1
        // gives 0.25. The score below uses the same formula with a quadratic curve.
        _plusLabel->setScale(s * (0.25f + 0.75f * (1.0f - easeInCubic(_plusShrink.getProgress(), 0, 1, 1))));
    }
    if (!_scorePop.isDone()) {
        _scorePop.update(dt);
        _scoreLabel->setScale(s * _scorePop.getValueInOut());
        if (_scorePop.isDone())
            _scoreShrink.reset();
    }
    if (!_totalPop.isDone()) {
        _totalPop.update(dt);
        _scoreLabel->setScale(s * _totalPop.getValueInOut());
    }
    if (!_scoreShrink.isDone()) {
        _scoreShrink.update(dt);
        _scoreLabel->setScale(s * (0.25f + 0.75f * (1.0f - easeInQuad(_scoreShrink.getProgress(), 0, 1, 1))));
        if (_scoreShrink.isDone()) {
            // The swap from gain to total happens at the smallest size, and the scale of 0 hides
            // it until the total pops in.
            _scoreLabel->setString(std::to_string(_score));
            _scoreLabel->setColor(engine::Color3B::WHITE);
            _scoreLabel->setOpacity(255);
            _scoreLabel->setScale(0.0f);
            _plusLabel->setVisible(false);
            // The _totalPop block has already been passed in this call, so the pop first advances
            // on the next one. Resetting it together with hiding the plus leaves no moment in
            // which checkGameOver() finds both finished too early.
            _totalPop.reset();
        }
    }
}
