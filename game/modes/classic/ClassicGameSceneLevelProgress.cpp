#include "game/modes/classic/ClassicGameScene.h"

#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/GridOverlay.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/ui/FillToggle.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

// The callbacks below run from effects and timed calls the level display starts.
void ClassicGameScene::onFillRectExitStarted(int index)
{
    playSoundWithPercent(104, index);
}

void ClassicGameScene::onLevelClearedBannerShown()
{
    if (_gridOverlay != nullptr)
        _gridOverlay->setVisible(true);
    shakeScreen(2);
}

void ClassicGameScene::onLevelClearedBannerFinished()
{
    shakeScreen(2);
    specialReady = false;
    specialBackground = false;
    applyClearTypeBackground();
    if (gameMode == GameMode::classic && ownsRunRecord() && getRunRank() == Rank::BronzeII &&
        GameDataManager::getInstance()->getPlayerStat(SaveKeys::didLevelClearTutorial) <= 0)
        step31Pending = true;
}

void ClassicGameScene::onLevelCircleRing(FillToggle* circle, const engine::Vec2& at)
{
    const float inner = circle->getContentSize().width + 2 * _unit;
    auto* ring = new AttentionLineEffect(8, 1, at, inner, inner * 1.5f, 0.5f * _unit, 0.75f,
        engine::Color4F(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), 1.0f), 0.0f);
    ring->autorelease();
    addChild(ring, zOrder::powerUpsTemp);
    _attentionEffects.push_back(ring);
}

void ClassicGameScene::onLevelCircleFillDone(engine::Node* fill)
{
    if (fill == nullptr)
        return;
    fill->removeFromParent();
}

// The banner of a full level line: the step under way shows its prompt again.
void ClassicGameScene::onLevelUpBannerShown()
{
    shakeScreen(2);
    showTutorialStep(classicTutorialStep);
}

// The banner has gone: the special colour wipes in over the grid and the second phase's goal
// comes in. The background takes the colour only when the wipe ends.
void ClassicGameScene::onLevelUpFlash()
{
    shakeScreen(2);
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    RectangleSprite* flash = RectangleSprite::create(window);
    if (flash != nullptr && _gridClip != nullptr) {
        flash->setColor(getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::cross));
        flash->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        flash->setPosition(engine::Vec2(0.0f, 0.0f));
        _gridClip->addChild(flash);
        animateWipe(flash, 0.0f, 1.0f, 0.75f, 0.0f, [this, flash] { onLevelUpFlashDone(flash); }, "");
    }
    playHudSound(106);
    bringInSpecialGoal(0.5f);
    playSoundWithPercent(105, fillRectsPopIndex);
    specialReady = true;
}

void ClassicGameScene::onLevelUpFlashDone(RectangleSprite* flash)
{
    specialBackground = true;
    if (_screenFill != nullptr)
        _screenFill->setColor(flash->getColor());
    flash->removeFromParent();
    recolourPrompt();
}
