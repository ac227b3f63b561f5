#include "game/modes/classic/ClassicGameScene.h"

#include <string>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/RankData.h"
#include "game/visual/SkinPalette.h"

// The HUD: a score label until the full score display is built.
void ClassicGameScene::createHud()
{
    scoreLabel = engine::Label::createWithTTF(std::to_string(score), "Ubuntu-Bold.ttf", _gridRect.size.width * 0.175f);
    if (scoreLabel == nullptr)
        return;
    scoreLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scoreLabel->setPosition(getTopBannerPosition());
    // The ink of text on the board's background, until the score display tints it itself.
    scoreLabel->setColor(getSkinForegroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
    addChild(scoreLabel, 1001);
}

void ClassicGameScene::refreshScoreLabel()
{
    if (scoreLabel != nullptr)
        scoreLabel->setString(std::to_string(score));
}

void ClassicGameScene::updateScoreVisuals(float /*dt*/) {}

void ClassicGameScene::updateFillRectCascade(float /*dt*/) {}

void ClassicGameScene::updateLevelLine(float /*dt*/) {}

void ClassicGameScene::refreshLevelDisplay()
{
    refreshLevelCircles(true);
}

void ClassicGameScene::refreshFillRects() {}
