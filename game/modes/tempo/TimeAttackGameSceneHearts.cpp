/*
 * Spends a full heart to give the board its moves back, in a chain of delayed steps. A developer's
 * tap reaches removeHeart, which fades the heart and banks part of the next one's charge;
 * restoreHeart puts that charge into the faded heart, showBigHeart plays the big heart and
 * applyHeartEffect changes the tiles and timers. The carry members hold the banked charge across
 * the fade, so they must be set before restoreHeart runs. _heartBusy goes up at the start and
 * blocks further taps while it is set.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"

#include <algorithm>

#include "engine/content/Sprite.h"
#include "engine/core/Touch.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/GridOverlay.h"
#include "game/data/GameDataManager.h"
#include "game/ui/ClipSprite.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr float kHeartFadeSeconds = 0.5f;
constexpr float kHeartEffectDelay = 0.45f;
// One above the small hearts' 1510, so the big heart draws over them.
constexpr int kBigHeartZ = 1511;
constexpr int kHeartSound = 73;
// A spent heart keeps three quarters of what the next heart had charged.
constexpr float kCarryShare = 0.75f;

} // namespace

void TimeAttackGameScene::removeHeart()
{
    const int hearts = static_cast<int>(_heartFills.size());
    // Only a full heart can be spent; the outlines and charges follow the fills.
    if (_fullHearts < 1 || hearts == 0 || static_cast<int>(_heartOutlines.size()) != hearts)
        return;
    _heartBusy = true;
    ++_heartsUsed;
    // The last full heart goes first: with two full out of three, k is 1 while heart 2 is
    // charging. The callback captures k by value because _fullHearts has changed by the time the
    // fade ends.
    const int k = std::min(_fullHearts, hearts) - 1;
    animateOutNode(_heartFills[k], kHeartFadeSeconds, 0.0f, _heartScale, [this, k] { restoreHeart(k); }, "");
    animateOutNode(_heartOutlines[k], kHeartFadeSeconds, 0.0f, _heartScale, nullptr, "");
    --_fullHearts;

    const int c = _heartIndex;
    // With c equal to k the spent heart is itself the current one, so no later heart has a charge
    // to carry.
    if (c == k || c < 0 || c >= hearts) {
        _heartCarryCharge = 0;
        _heartCarryFraction = 0.0f;
    } else {
        const int goal = std::max(_heartChargeGoal[c], 1);
        // A charge of 7 out of 30 gives f = 0.175 and a carry of 5, cut down from 5.25; the fill
        // keeps the unrounded 0.175.
        const float f = static_cast<float>(_heartCharge[c]) / static_cast<float>(goal) * kCarryShare;
        _heartCarryCharge = static_cast<int>(f * static_cast<float>(goal));
        _heartCarryFraction = f;
        _heartOutlines[c]->setOpacity(127);
        _heartCharge[c] = 0;
        _heartFills[c]->setClipPct(0.0f);
    }
    _heartIndex = k;
}

void TimeAttackGameScene::restoreHeart(int heart)
{
    if (GridOverlay* overlay = getGridOverlay())
        overlay->retainShown();
    _heartCharge[heart] = _heartCarryCharge;
    _heartFills[heart]->setClipPct(_heartCarryFraction);
    _heartOutlines[heart]->setOpacity(255);
    // Called from the animation step, before this frame's calls: two counts make it the next frame.
    addFrameCall(2, [this] { showBigHeart(); });
}

// Half a tile above the grid's centre, a big heart pops in and, once it has, the tiles get
// their moves back.
void TimeAttackGameScene::showBigHeart()
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Vec2 at = _gridRect.origin - engine::Vec2(_unit, _unit)
        + engine::Vec2(_gridRect.size.width / 2, _gridRect.size.height / 2) + engine::Vec2(0, _tileSize / 2);
    auto bigHeart = [&](const char* frame, const engine::Color3B& colour) -> engine::Sprite* {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        if (sprite == nullptr)
            return nullptr;
        sprite->setPosition(at);
        sprite->setScale(_heartScale);
        sprite->setColor(colour);
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(sprite, kBigHeartZ);
        return sprite;
    };
    engine::Sprite* fill = bigHeart("tempo-heart-big-fill.png", getSkinTileColor(skin, TileType::cross));
    engine::Sprite* outline = bigHeart("tempo-heart-big-outline.png", getSkinDarkerColor(skin));
    for (engine::Sprite* sprite : {outline, fill})
        if (sprite != nullptr)
            animateInNode(sprite, 0.0f, _heartScale, nullptr, [sprite] { sprite->removeFromParent(); }, "");
    // The board changes only after this delay, while the sound below starts at once with the big
    // heart.
    addTimedCall(kHeartEffectDelay, [this] {
        applyHeartEffect();
        _heartRestorePending = true;
        _heartBurstPending = true;
        shakeScreen(2);
    });
    AudioManager::getInstance()->playSound(kHeartSound);
}

void TimeAttackGameScene::applyHeartEffect()
{
    // Crosses, empty cells and tiles already clearing are left alone; the others get a pending
    // number of 2.
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr || tile->getTypeOnSide(0) == TileType::cross || tile->isClearing())
                continue;
            addClearedTileEffect(tile, true, row, column, 2, 1, 2, true);
            tile->setPendingNumber(2);
        }
    _tempoTimer.reset();
    shakeScreen(2);
    advanceTargetType();
    _slowStartTimer.reset();
}

bool TimeAttackGameScene::spendTappedHeart(const engine::Vec2& at)
{
    const GameDataManager* data = GameDataManager::getInstance();
    if (!data->isDeveloperMode() || !data->debugTempoTapHearts || _tempoMode == TempoMode::zen || _heartBusy)
        return false;
    const int full = std::min(_fullHearts, static_cast<int>(_heartOutlines.size()));
    // The tap only has to hit some full heart: removeHeart spends the last full one, whichever was
    // touched.
    for (int i = 0; i < full; ++i)
        if (_heartOutlines[i]->getBoundingBox().containsPoint(at)) {
            removeHeart();
            return true;
        }
    return false;
}
