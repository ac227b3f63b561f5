// The level's two displays: the level line that fills with the clears of the first phase, and
// the fill rects that cascade in when the second phase begins.
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ZOrder.h"
#include "game/data/RankData.h"
#include "game/visual/Easing.h"
#include "game/visual/FillRect.h"
#include "game/visual/LevelClearedEffect.h"
#include "game/visual/SkinPalette.h"

namespace {

float clampUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// The drawn share of the line's length at a point of the draw-in: it eases out to 110 % as the
// draw-in ends, and the frame after reads the plain length again.
float drawnLength(float progress)
{
    return 1.1f * easeOutQuadUnit(clampUnit(progress));
}

engine::Color4F opaque(const engine::Color3B& colour)
{
    return engine::Color4F(colour, 1.0f);
}

} // namespace

float ClassicGameScene::LevelLineFill::at(float progress) const
{
    if (!eased)
        return to;
    return from + (to - from) * easeOutQuadUnit(clampUnit(progress));
}

void ClassicGameScene::playMatchCounterSound(int id, float percent)
{
    AudioManager::getInstance()->playSoundWithParameter(id, "MatchCounterPercentage", false, percent);
}

void ClassicGameScene::playHudSound(int id)
{
    AudioManager::getInstance()->playSound(id, false, -1);
}

void ClassicGameScene::createLevelLine()
{
    if (levelLineNode == nullptr) {
        levelLineNode = engine::DrawNode::create(2.0f);
        addChild(levelLineNode, 1000);
    }
    levelLineNode->setVisible(!specialReady);
    const float width = _gridRect.size.width;
    levelLineCentre = engine::Vec2(_gridRect.origin.x + width * 0.5f, fillRectsY());
    const float levelTextFontSize = width * 0.065f;
    if (levelText != nullptr)
        levelText->removeFromParent();
    levelText = LocManager::getInstance()->createLabelWithText(getLevelText(), 0, levelTextFontSize);
    if (levelText == nullptr)
        return;
    addChild(levelText, 1000);
    levelText->setColor(engine::Color3B(0, 0, 0));
    levelText->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    levelText->setOpacity(63);
    levelText->setPosition(levelLineCentre + engine::Vec2(0.0f, 2.0f * _unit + levelTextFontSize));
    // A skin change rebuilds the scene in place: its text is there already, nothing pops in.
    if (changeToSkin == 10)
        levelText->setScale(0.0f);
    levelText->setVisible(levelTextAllowed());
}

// The level text belongs to classic runs below the tops of the tiers, and only while the line
// is the level's goal.
bool ClassicGameScene::levelTextAllowed() const
{
    return levelTextBelongs() && !specialReady;
}

bool ClassicGameScene::levelTextBelongs() const
{
    if (gameMode != GameMode::classic)
        return false;
    const int next = valueOf(nextRank(getRunRank()));
    return next != 7 && next != 11;
}

bool ClassicGameScene::isRectFillLevel() const
{
    return getLevel() > 10 && getLevel() - clearRectCounter <= 5;
}

void ClassicGameScene::restartFillRectCascade()
{
    for (FillRect* rect : fillRects) {
        rect->setScale(0.0f);
        rect->setVisible(true);
    }
    levelLinePopIn.setPopIn(0.25f, 0.25f);
    levelLinePopIn.reset();
    fillRectsShown = true;
    fillRectsPopIndex = 0;
}

// Up to level 10, and in a long level's last five clears, the rects cascade in; otherwise the
// two markers count down what is left.
bool ClassicGameScene::bringInSpecialGoal(float secondMarkerDelay)
{
    if (getLevel() <= 10 || isRectFillLevel()) {
        restartFillRectCascade();
        return true;
    }
    float delay = 0.0f;
    for (engine::Label* marker : specialMarkers) {
        if (marker != nullptr)
            animateInNode(marker, delay, 1.0f, [marker] { marker->setVisible(true); }, nullptr, "");
        delay = secondMarkerDelay;
    }
    fillRectsShown = false;
    return false;
}

// Each rect pops in after the one before; from the sixth on each pop is quicker.
void ClassicGameScene::updateFillRectCascade(float dt)
{
    const int count = static_cast<int>(fillRects.size());
    if (levelLinePopIn.isDone() || fillRectsPopIndex >= count)
        return;
    levelLinePopIn.update(dt);
    fillRects[static_cast<std::size_t>(fillRectsPopIndex)]->setScale(levelLinePopIn.getValue());
    if (!levelLinePopIn.isDone())
        return;
    if (fillRectsPopIndex < count - 1) {
        float duration = levelLinePopIn.getTotalDuration();
        if (fillRectsPopIndex > 3)
            duration *= 0.85f;
        levelLinePopIn.setPopIn(duration, 0.25f);
        levelLinePopIn.reset();
        fillRectsShown = true;
        ++fillRectsPopIndex;
        playSoundWithPercent(105, fillRectsPopIndex);
        return;
    }
    for (FillRect* rect : fillRects)
        rect->setOpacity(255);
    autoChecksEnabled = true;
    fillRectsPopIndex = count;
}

// The rects count the level's clears, also while a lesson shows its own count on the line.
// Any progress shows at least 5 %; a level with no length reads full.
void ClassicGameScene::refreshFillRects()
{
    float fill = 0.0f;
    if (clearCounter > 0 && clearsToNextSpecial <= 0)
        fill = 1.0f;
    else if (clearCounter > 0)
        fill = std::clamp(static_cast<float>(clearCounter) / static_cast<float>(clearsToNextSpecial), 0.05f, 1.0f);
    const bool lit = specialReady || levelUpPending;
    for (FillRect* rect : fillRects) {
        rect->setLit(lit);
        rect->setFillAmount(fill);
    }
}

void ClassicGameScene::refreshLevelDisplay()
{
    if (levelLineNode != nullptr) {
        levelLineNode->setVisible(true);
        levelLineDrawInTimer.restart(0.5f);
    }
    if (levelText != nullptr) {
        levelText->setVisible(levelTextAllowed());
        levelText->setScale(0.0f);
        levelText->setString(getLevelText());
    }
    resetLevelLineFill();
    refreshLevelCircles(true);
}

void ClassicGameScene::resetLevelLineFill()
{
    levelLineShownFraction = levelProgress();
    levelLineFillTween = LevelLineFill{levelLineShownFraction, levelLineShownFraction, false};
}

void ClassicGameScene::startLevelLineFill()
{
    const float target = levelProgress();
    levelLineFillTween = LevelLineFill{levelLineShownFraction, target, true};
    levelLineFillTimer.restart(0.125f);
    if (target > levelLineShownFraction)
        AudioManager::getInstance()->playSound(109, true, -1);
}

void ClassicGameScene::updateLevelLine(float dt)
{
    if (levelLineNode == nullptr || !levelLineNode->isVisible())
        return;
    float drawn = std::min(1.0f, levelLineDrawInTimer.getProgress());
    if (scorePopIn.isDone() && !levelLineDrawInTimer.isDone()) {
        levelLineDrawInTimer.update(dt);
        drawn = drawnLength(levelLineDrawInTimer.getProgress());
        if (levelLineDrawInTimer.isDone() && levelText != nullptr)
            animateNode(levelText, 0.5f, 0.0f, 0.75f, 1.15f, 0.9f, 1.0f, nullptr, nullptr, "");
    }
    if (!levelLineEraseTimer.isDone()) {
        levelLineEraseTimer.update(dt);
        drawn = drawnLength(1.0f - levelLineEraseTimer.getProgress());
        if (levelLineEraseTimer.isDone()) {
            levelLineNode->clear();
            levelLineNode->setVisible(false);
            if (levelText != nullptr)
                levelText->setVisible(false);
            showLevelUpBanner();
        }
    }
    if (!levelLineFillTimer.isDone()) {
        levelLineFillTimer.update(dt);
        if (levelLineFillTimer.isDone())
            onLevelLineFillDone();
    }
    drawLevelLine(drawn);
}

// A full line starts the level-up phase: the line erases and the banner follows, unless the
// second phase already runs.
void ClassicGameScene::onLevelLineFillDone()
{
    AudioManager::getInstance()->stopSound(109, true);
    const float fraction = levelProgress();
    if (levelLineShownFraction != fraction)
        playHudSound(110);
    levelLineShownFraction = fraction;
    if (clearCounter < clearsToNextSpecial)
        return;
    if (specialReady) {
        specialBackground = true;
        return;
    }
    if (levelLineEraseTimer.isDone())
        levelLineEraseTimer.reset();
    if (classicTutorialStep == 3)
        classicTutorialStep = 4;
}

// The line's reach at the height of its draw-in, round ends and all.
engine::Rect ClassicGameScene::getGoalBarArea() const
{
    if (levelLineNode == nullptr)
        return engine::Rect();
    const float radius = 2.0f * _unit;
    const float reach = drawnLength(1.0f) * static_cast<float>(_columns - 1) * _tileSize / 2 + radius;
    return engine::Rect(levelLineCentre.x - reach, levelLineCentre.y - radius, 2 * reach, 2 * radius);
}

// The shadow of the whole line, the special colour running ahead to the new fraction, and the
// background colour catching up with it over the fill time.
void ClassicGameScene::drawLevelLine(float drawn)
{
    const float shown = levelLineFillTween.at(clampUnit(levelLineFillTimer.getProgress()));
    const float fraction = levelProgress();
    const float length = static_cast<float>(_columns - 1) * _tileSize * drawn;
    const float cx = levelLineCentre.x, cy = levelLineCentre.y;
    const float x0 = cx - length / 2;
    const float radius = 2.0f * _unit;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const std::array<float, 7> from = {shown, fraction, length, cx, cy, radius, static_cast<float>(skin)};
    // A node cleared elsewhere holds nothing, and is drawn again.
    if (from == levelLineDrawnFrom && levelLineNode->getTriangleCount() > 0)
        return;
    levelLineDrawnFrom = from;
    levelLineNode->clear();
    levelLineNode->drawSegment(engine::Vec2(x0, cy), engine::Vec2(x0 + length, cy), radius,
        engine::Color4F(0.0f, 0.0f, 0.0f, 0.25f));
    if (fraction != shown)
        levelLineNode->drawSegment(engine::Vec2(cx - 0.995f * length / 2, cy),
            engine::Vec2(x0 + length * fraction, cy), radius, opaque(getSkinTileColor(skin, TileType::cross)));
    levelLineNode->drawSegment(engine::Vec2(x0, cy), engine::Vec2(x0 + length * shown, cy), radius,
        opaque(getSkinBackgroundColor(skin)));
}

// The split lesson ends on its own banner, which brings the line back; otherwise the banner
// opens the level's second phase.
void ClassicGameScene::showLevelUpBanner()
{
    const bool lesson = classicTutorialStep == 30;
    const std::string text = LocManager::getInstance()->getText(lesson ? TextKeys::tut_c3_splitLearnedSplit : TextKeys::game_levelUpPhase);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B background = getSkinBackgroundColor(skin);
    std::function<void()> finished;
    if (lesson)
        finished = [this] { refreshLevelDisplay(); };
    else
        finished = [this] { onLevelUpFlash(); };
    auto* banner = new LevelClearedEffect(text, background, background, getSkinForegroundColor(skin),
        [this] { onLevelUpBannerShown(); }, finished, _tileSize * 0.5f, 0.0f, 1.0f, 0.0f);
    banner->autorelease();
    banner->setPosition(engine::Vec2(engine::Director::getInstance()->getWinSizeInPixels().width / 2, fillRectsY()));
    addEffectNode(banner, zOrder::gameBanners);
}
