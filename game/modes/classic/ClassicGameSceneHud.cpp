#include "game/modes/classic/ClassicGameScene.h"

#include <string>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

const char* const kScoreFont = "Ubuntu-Bold.ttf";

SkinType currentSkin()
{
    return LayoutMetrics::getInstance()->getCurrentSkin();
}

// The total stands on the clear-type colour that fills the screen around the grid; the skin's
// background colour reads on every tile colour of the skin.
engine::Color3B scoreInk()
{
    return getSkinBackgroundColor(currentSkin());
}

engine::Label* makeCentredLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, kScoreFont, size);
    if (label == nullptr)
        return nullptr;
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    label->setVerticalAlignment(engine::TextVAlignment::CENTER);
    return label;
}

float labelWidth(const engine::Node* node)
{
    return node->getContentSize().width;
}

// A panel moves towards its target width by 10 per second, and rests within 0.1 of it.
float approach(float scale, float target, float dt)
{
    if (scale - target > 0.1f)
        return scale - 10.0f * dt;
    if (target - scale > 0.1f)
        return scale + 10.0f * dt;
    return scale;
}

} // namespace

// The score display and the background pattern; the rest of the HUD needs the fill rects and
// the rank display first.
void ClassicGameScene::createHud()
{
    setUpScoreDisplay();
    createPatternSprite();
    pendingTutorialStepTimer.setIdle(5.0f);
}

void ClassicGameScene::setUpScoreDisplay()
{
    buildScoreDisplay();
    scoreTimerB.setIdle(0.5f);
    scoreTimerD.setIdle(0.4f);
    if (scoreLabel != nullptr)
        scoreLabel->setScale(0.0f);
    scorePopIn.setPopIn(0.5f, 0.25f);
    scorePopIn.reset();
    levelLinePopIn.setPopIn(0.25f, 0.25f);
    levelLinePopIn.finish();
    fillRectsPopIndex = 0;
    levelLineDrawInTimer.restart(0.5f);
    levelLineEraseTimer.setIdle(0.5f);
    resetLevelLineFill();
    levelLineFillTimer.setIdle(0.125f);
    for (PhaseTimer* bump : {&scoreBump, &plusBump}) {
        bump->setThreePhases(0.175f, 0.125f, 0.1f, 0.25f, 1.25f, 0.85f, 1.0f);
        bump->finish();
    }
    gainBump.setThreePhases(0.1f, 0.1f, 0.075f, 0.5f, 1.1f, 0.95f, 1.0f);
    gainBump.finish();
    scoreGainTimer.setIdle(0.125f);
}

void ClassicGameScene::buildScoreDisplay()
{
    for (engine::Node* node : std::initializer_list<engine::Node*>{scoreLabel, scorePlusLabel, scoreFlashRect, scoreFlashRect2})
        if (node != nullptr)
            node->removeFromParent();
    scoreLabel = scorePlusLabel = nullptr;
    scoreFlashRect = scoreFlashRect2 = nullptr;

    const SkinType skin = currentSkin();
    scoreLabelScale = 0.6666667f;
    scoreFontSize = _gridRect.size.width * 0.175f * 1.34156f;
    scoreLabel = makeCentredLabel(std::to_string(score), scoreFontSize / scoreLabelScale);
    if (scoreLabel == nullptr)
        return;
    addChild(scoreLabel, 1001);
    scoreLabel->setPosition(getTopBannerPosition());
    scoreLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scoreLabel->setColor(scoreInk());
    scoreLabel->setScale(scoreLabelScale);
    fitScoreLabel();

    scorePlusLabel = makeCentredLabel("+", _tileSize / scoreLabelScale);
    if (scorePlusLabel != nullptr) {
        addChild(scorePlusLabel, 1001);
        const float width = engine::Director::getInstance()->getWinSizeInPixels().width;
        scorePlusLabel->setPosition(engine::Vec2(width * 0.5f, _gridTop + _topBandInset * 0.75f));
        scorePlusLabel->setAnchorPoint(engine::Vec2(0.53f, 0.47f));
        scorePlusLabel->setColor(getSkinAltForegroundColor(skin));
        scorePlusLabel->setVisible(false);
    }

    const float height = scoreLabel->getContentSize().height * scoreLabelScale;
    scoreLabelWidth = labelWidth(scoreLabel);
    scoreFlashRect = RectangleSprite::create(engine::Size(scoreLabelWidth * scoreLabelScale, height));
    const float scorePlusWidth = scorePlusLabel != nullptr ? labelWidth(scorePlusLabel) : 0.0f;
    scoreFlashRect2 = RectangleSprite::create(engine::Size(scorePlusWidth * scoreLabelScale, height));
    if (scoreFlashRect2 != nullptr)
        scoreFlashRect2->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    if (scoreFlashRect != nullptr)
        scoreFlashRect->setScaleX(2.0f);
    for (RectangleSprite* rect : {scoreFlashRect, scoreFlashRect2}) {
        if (rect == nullptr)
            continue;
        rect->setPosition(scoreLabel->getPosition());
        rect->setColor(lastClearColour);
        if (_gridClip != nullptr)
            _gridClip->addChild(rect);
        else
            addChild(rect);
    }
}

// The stripes repeat over the band above the grid: the texture is laid out at a size that
// keeps its stripes the same on every screen, then drawn scaled back to the band.
void ClassicGameScene::createPatternSprite()
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    if (window.width <= 0.0f)
        return;
    const float k = 640.0f / window.width * 2.75f;
    const engine::Size band(_gridRect.size.width, window.height - (_gridOrigin.y + _gridRect.size.height));
    patternSprite =
        RectangleSprite::createWithFile("repeatingDiagonalStripes.png", engine::Size(band.width * k, band.height * k), 1.0f);
    if (patternSprite == nullptr)
        return;
    patternSprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    patternSprite->setPosition(_gridOrigin + engine::Vec2(0.0f, _gridRect.size.height));
    patternSprite->setOpacity(127);
    patternSprite->setScale(1.0f / k);
    addChild(patternSprite, 100);
    patternSprite->setVisible(false);
}

void ClassicGameScene::createGameModeLabel()
{
    LocManager* loc = LocManager::getInstance();
    const std::string text =
        gameMode == GameMode::casual ? loc->getText(TextKeys::mode_casual, "casual") : loc->getText(TextKeys::mode_classic, "");
    modeLabel = loc->createLabelWithText(text, 0, _tileSize * 0.275f);
    if (modeLabel == nullptr)
        return;
    addChild(modeLabel, 1001);
    const float width = engine::Director::getInstance()->getWinSizeInPixels().width;
    modeLabel->setPosition(engine::Vec2(width * 0.5f, _gridOrigin.y * 0.5f));
    modeLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    modeLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    modeLabel->setVerticalAlignment(engine::TextVAlignment::CENTER);
    modeLabel->setColor(engine::Color3B(0, 0, 0));
    modeLabel->setOpacity(127);
    modeLabel->setVisible(false);
    animateInNode(
        modeLabel, 0.2f, 1.0f,
        [this] {
            if (modeLabel != nullptr)
                modeLabel->setVisible(true);
        },
        nullptr, "modeLabel");
}

// The points of the pass show first, in the tile colour that stands out most from the
// background; the new total replaces them when the points have shrunk away.
void ClassicGameScene::showScoreGain(int points)
{
    if (scoreLabel == nullptr)
        return;
    const std::string total = std::to_string(score);
    scoreLabel->setString(total);
    fitScoreLabel();
    if (!scoreLabel->isVisible() || _prompt != nullptr)
        return;
    scoreBump.reset();
    scoreGainTimer.restart(0.125f);
    if (scorePlusLabel != nullptr)
        scorePlusLabel->setVisible(true);
    scoreLabel->setString(std::to_string(points));
    const engine::Color3B fill = _screenFill != nullptr ? _screenFill->getColor() : engine::Color3B(0, 0, 0);
    const engine::Color3B ink = mostContrastingTileColor(currentSkin(), fill);
    scoreLabel->setColor(ink);
    scoreLabel->setScale(0.0f);
    if (scorePlusLabel != nullptr) {
        scorePlusLabel->setColor(ink);
        scorePlusLabel->setScale(0.0f);
    }
}

// The mascot's prompt took the score's place; with the mascot gone the score pops in again,
// and the rank display returns if the tutorial sent it away.
void ClassicGameScene::removeSnake()
{
    BaseGameScene::removeSnake();
    if (_prompt != nullptr) {
        _prompt->removeFromParent(true);
        _prompt = nullptr;
        if (scoreLabel != nullptr) {
            scoreLabel->setString(std::to_string(score));
            scoreLabel->setColor(scoreInk());
            scoreLabel->setVisible(true);
            for (PhaseTimer* bump : {&scoreBump, &plusBump, &gainBump})
                bump->finish();
            scorePopIn.reset();
        }
    }
    if (rankButton != nullptr && !rankButton->isEnabled())
        animateInRankButton();
    scoreAsideForLesson = false;
    rankHudAsideForLesson = false;
}

// A long score would run off a narrow screen: it shrinks by tenths, at most ten times.
void ClassicGameScene::fitScoreLabel()
{
    if (scoreLabel == nullptr)
        return;
    const float limit = 0.9f * LayoutMetrics::getInstance()->getPlayableSize().width;
    for (int step = 0; step < 10 && labelWidth(scoreLabel) * scoreLabelScale > limit; ++step)
        scoreLabelScale *= 0.9f;
    scoreLabel->setScale(scoreLabelScale);
}

void ClassicGameScene::updateScoreVisuals(float dt)
{
    if (scoreLabel == nullptr)
        return;
    stepScorePop(dt);
    placeScorePlus();
    stepScoreFlashRects(dt);
    stepPlusSign(dt);
    stepScoreLabel(dt);
}

// The score pops in at the start of the run; the frame it settles with a special ready, the
// special's goal comes in.
void ClassicGameScene::stepScorePop(float dt)
{
    if (scorePopIn.isDone())
        return;
    scorePopIn.update(dt);
    scoreLabel->setScale(scoreLabelScale * scorePopIn.getValue());
    if (!scorePopIn.isDone() || !specialReady || levelUpPending || _runEnded)
        return;
    // The cascade holds the automatic checks until its last rect is in.
    if (bringInSpecialGoal(0.125f))
        autoChecksEnabled = false;
    playSoundWithPercent(105, 0);
}

void ClassicGameScene::placeScorePlus()
{
    if (scorePlusLabel == nullptr)
        return;
    const float offset = 0.5f * labelWidth(scoreLabel) * scoreLabel->getScale() +
        0.55f * labelWidth(scorePlusLabel) * scorePlusLabel->getScale();
    scorePlusLabel->setPosition(engine::Vec2(scoreLabel->getPositionX() - offset, scoreLabel->getPositionY()));
}

void ClassicGameScene::stepScoreFlashRects(float dt)
{
    if (scoreFlashRect == nullptr || scoreLabelWidth <= 0.0f)
        return;
    const float scoreFlashTargetScale = (labelWidth(scoreLabel) + scoreLabelWidth) / scoreLabelWidth;
    scoreFlashRect->setScaleX(approach(scoreFlashRect->getScaleX(), scoreFlashTargetScale, dt));
    if (scoreFlashRect2 == nullptr)
        return;
    const float scoreFlash2TargetScale = scorePlusLabel != nullptr && scorePlusLabel->isVisible() ? 1.0f : 0.0f;
    scoreFlashRect2->setScaleX(approach(scoreFlashRect2->getScaleX(), scoreFlash2TargetScale, dt));
    const float halfWidth = 0.5f * scoreFlashRect->getContentSize().width * scoreFlashRect->getScaleX();
    scoreFlashRect2->setPosition(
        engine::Vec2(scoreFlashRect->getPositionX() - halfWidth, scoreFlashRect->getPositionY()));
}

// The plus sign bumps a little after the points and then shrinks to a quarter.
void ClassicGameScene::stepPlusSign(float dt)
{
    if (!scoreGainTimer.isDone()) {
        scoreGainTimer.update(dt);
        if (scoreGainTimer.isDone())
            plusBump.reset();
    }
    if (scorePlusLabel == nullptr)
        return;
    if (!plusBump.isDone()) {
        plusBump.update(dt);
        scorePlusLabel->setScale(scoreLabelScale * plusBump.getValueInOut());
        if (plusBump.isDone())
            scoreTimerD.reset();
    }
    if (!scoreTimerD.isDone()) {
        scoreTimerD.update(dt);
        const float shrink = easeInCubic(scoreTimerD.getProgress(), 0.0f, 1.0f, 1.0f);
        scorePlusLabel->setScale(scoreLabelScale * (0.25f + 0.75f * (1.0f - shrink)));
    }
}

// The points bump, shrink to a quarter and give way to the total, which pops in.
void ClassicGameScene::stepScoreLabel(float dt)
{
    if (!scoreBump.isDone()) {
        scoreBump.update(dt);
        scoreLabel->setScale(scoreLabelScale * scoreBump.getValueInOut());
        if (scoreBump.isDone())
            scoreTimerB.reset();
    }
    if (!gainBump.isDone()) {
        gainBump.update(dt);
        scoreLabel->setScale(scoreLabelScale * gainBump.getValueInOut());
    }
    if (scoreTimerB.isDone())
        return;
    scoreTimerB.update(dt);
    const float shrink = easeInQuadUnit(scoreTimerB.getProgress());
    scoreLabel->setScale(scoreLabelScale * (0.25f + 0.75f * (1.0f - shrink)));
    if (!scoreTimerB.isDone())
        return;
    const std::string total = std::to_string(score);
    scoreLabel->setString(total);
    scoreLabel->setScale(0.0f);
    scoreLabel->setColor(scoreInk());
    scoreLabel->setOpacity(255);
    if (scorePlusLabel != nullptr)
        scorePlusLabel->setVisible(false);
    gainBump.reset();
}
