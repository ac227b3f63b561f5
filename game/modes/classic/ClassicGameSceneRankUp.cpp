/*
 * Plays the celebration between two ranks and then hands over to the rank-up pages. startRankUp()
 * saves the run first, then lays out nearly the whole show in advance as delayed animations and
 * timed calls. Each stage returns a time or a count from which the next one's start is worked out,
 * so a changed delay moves what follows it. The pages report back through callbacks: one closes
 * the progress card, one notes a chosen skin, and the last restarts the run. rankUpInProgress
 * stays set from the first step until that restart has been made.
 */
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ZOrder.h"
#include "game/data/RankData.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/RankUpSequencePopUp.h"
#include "game/ui/FillToggle.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/LevelClearedEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

// Shared by the badge, the holder of its circles and the banner, so that the three are on one
// level.
constexpr int kCelebrationZ = 1511;
constexpr int kRankUpPopUpTag = 15;

} // namespace

// The rank's last level is done: the run's display leaves, the new rank's badge and circles
// come in and ring, the board clears cell by cell, and the rank-up pages take over. Leaving
// them starts the next rank in a new scene.
void ClassicGameScene::startRankUp()
{
    LeaderboardManager::instance()->authenticatePlayer(true);
    submitScore(static_cast<float>(score));
    rankUpInProgress = true;
    rankedUp = true;
    // The completed rank is kept even if the game is closed during the celebration.
    forceSave = true;
    saveGameState();
    forceSave = false;

    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B c0 = getSkinBackgroundColor(skin);
    // The contrast colours are chosen against the fill actually on screen; the skin's background
    // colour stands in when there is no fill.
    const engine::Color3B fill = _screenFill != nullptr ? _screenFill->getColor() : c0;
    const engine::Color3B c1 = mostContrastingTileColor(skin, fill);
    const engine::Color3B c2 = secondMostContrastingTileColor(skin, fill);
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const int levels = std::max(0, RankData::getInstance()->levelsToClear);

    engine::Node* badge = createRankBadge(getRunRank(), c0, 255, 255, true, c2, c1, 1.25f * _tileSize);
    const engine::Size badgeSize = badge->getContentSize();
    // Integer division raises the badge by a fifth of its height for each further three levels: 3
    // levels give 0 steps, 4 give 1 and 7 give 2. With 0 levels, -1 / 3 is also 0.
    const engine::Vec2 at(window.width / 2,
        window.height - 0.6f * _topBandHeight + static_cast<float>((levels - 1) / 3) * 0.2f * badgeSize.height);
    badge->setPosition(at);
    badge->setScale(0.0f);
    addChild(badge, kCelebrationZ);
    // The circles hang on a node of their own at the badge's position, because as children of the
    // badge they would take on its scale, which starts at 0.
    engine::Node* holder = engine::Node::create();
    holder->setPosition(at);
    addChild(holder, kCelebrationZ);
    const std::vector<FillToggle*> circles = createLevelCircles(levels, specialsCompleted, 0, c0, c1,
        0.2f * badgeSize.width, 0.0f, -0.75f * badgeSize.height, std::min(levelProgress(), 1.0f));

    if (rankButton != nullptr)
        animateOutNode(rankButton, 0.5f, 0.0f, 1.0f, [this] { onRankButtonExited(); }, "");
    for (FillToggle* circle : levelCircles)
        animateOutNode(circle, 0.5f, 0.0f, 1.0f, nullptr, "");
    animateNode(badge, 0.5f, 0.5f, 0.25f, 1.5f, 0.85f, 1.0f, nullptr, [this] { onRankBadgeArrived(); }, "");
    levelLinePopIn.finish();

    // From here times are counted from the start of the celebration. Three circles answer about
    // 2.78, so the first cell clears at about 3.13. On 64 cells the last one clears 6.3 s later,
    // at about 9.43, and the hand-over follows at e, about 9.93. The badge's exit and the banner's
    // length are both derived from e.
    float g = scheduleRankCircles(holder, circles);
    g += 0.35000002f;
    const int cells = scheduleRankCellClears(g);
    const float e = g + 0.1f * static_cast<float>(cells) + 0.4f;
    animateNode(badge, 0.5f, e - 0.45f, 0.85f, 1.35f, 0.5f, 0.0f,
        [] { AudioManager::getInstance()->playSound(119, false, -1); }, [this] { shakeScreen(2); }, "");
    addTimedCall(e, [this] { handOverToRankUpPages(); });

    auto* banner = new LevelClearedEffect(LocManager::getInstance()->getText(TextKeys::menu_rankUp, ""), c1, c0, c0,
        [this] { shakeScreen(2); }, nullptr, 0.5f * _tileSize, 4.0f * _unit, 0.85f, e - 0.25f - 0.85f);
    banner->autorelease();
    banner->setPosition(engine::Vec2(window.width / 2, window.height - 0.2f * _topBandHeight));
    addEffectNode(banner, kCelebrationZ);
}

// The circles pop in one after another, then shrink away one after another, each with its
// ring; answers when the last ring has started.
float ClassicGameScene::scheduleRankCircles(engine::Node* holder, const std::vector<FillToggle*>& circles)
{
    for (std::size_t i = 0; i < circles.size(); ++i) {
        FillToggle* circle = circles[i];
        holder->addChild(circle);
        circle->setScale(0.0f);
        animateNode(circle, 0.5f, 0.85f + 0.15f * static_cast<float>(i), 0.75f, 1.5f, 0.85f, 1.0f, nullptr, nullptr,
            "");
    }
    // The circles' exit begins half a second after the last pop-in slot. Without circles the
    // formula would also give 1.35.
    float g = circles.empty() ? 1.35f : 0.85f + 0.15f * static_cast<float>(circles.size()) + 0.5f;
    float a = 0.5f, b = 0.45f;
    for (FillToggle* circle : circles) {
        animateNode(circle, a, g + 0.55f, 0.85f, 1.75f, 0.5f, 0.0f, nullptr, nullptr, "");
        // The call keeps plain pointers, so the holder and the circle must both outlive the delay.
        addTimedCall(g + 1.1920929e-7f + 0.125f, [this, holder, circle] { onRankCircleRing(holder, circle); });
        // Both factors shrink by 15 percent a circle, so the rings come faster and faster. With
        // three circles g starts at 1.8 and grows by 0.3825, 0.325 and 0.276, which puts the rings
        // at about 1.93, 2.31 and 2.63.
        a *= 0.85f;
        b *= 0.85f;
        g += b;
    }
    return g;
}

// From the top right cell to the bottom left, one cell every 0.1 s; answers the cell count.
int ClassicGameScene::scheduleRankCellClears(float start)
{
    int k = 0;
    // k runs on across the rows, so the delays never start over: on 8 by 8 cells the top right one
    // has k = 0 and the bottom left one k = 63. The calls carry the cell and not its tile, which
    // is looked up when the call runs.
    for (int row = _rows - 1; row >= 0; --row)
        for (int column = _columns - 1; column >= 0; --column, ++k)
            addTimedCall(start + 0.1f * static_cast<float>(k), [this, row, column] { onRankCellClear(row, column); });
    return k;
}

// Hides the run's display without removing it, so the scene's pointers to these nodes stay usable.
void ClassicGameScene::onRankButtonExited()
{
    if (scoreLabel != nullptr)
        scoreLabel->setVisible(false);
    setPowerUpsVisible(false);
    if (rankButton != nullptr)
        rankButton->setVisible(false);
    if (levelCirclesNode != nullptr)
        levelCirclesNode->setVisible(false);
}

void ClassicGameScene::onRankBadgeArrived()
{
    shakeScreen(2);
    AudioManager::getInstance()->playSound(118, false, -1);
}

void ClassicGameScene::onRankCircleRing(engine::Node* holder, FillToggle* circle)
{
    // The circle's position is relative to its holder, while the ring is added to the scene
    // itself, so the centre has to be converted.
    const engine::Vec2 centre = toSceneSpace(holder, circle->getPosition());
    const engine::Color4F colour(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), 1.0f);
    // The ring starts a little outside the circle and grows by half: a circle 40 wide with a unit
    // of 2 gives 48 and then 72.
    const float inner = circle->getContentSize().width + 4.0f * _unit;
    auto* ring = new AttentionLineEffect(8, 0, centre, inner, 1.5f * inner, _unit, 0.75f, colour, 0.0f);
    ring->autorelease();
    ring->loopLimit = 1;
    addChild(ring, zOrder::powerUpsTemp);
    // The ring is also listed with the scene's other attention effects; its loop limit of 1 lets
    // it play once.
    _attentionEffects.push_back(ring);
    shakeScreen(1);
    IOSUtilities::hapticFeedback(2);
    AudioManager::getInstance()->playSound(122, false, -1);
}

void ClassicGameScene::onRankCellClear(int row, int column)
{
    ArtifactTile* tile = getTile(row, column);
    // A cell may be empty by the time its call comes; it then passes without effect or sound, and
    // the later cells keep their times.
    if (tile == nullptr)
        return;
    tile->startClear(0.2f);
    const engine::Color3B colour =
        getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), tile->getTypeOnSide(0));
    spawnLineClearEffect(row, column, false, 1, colour, -1, -1, false, {});
    shakeScreen(1);
    AudioManager::getInstance()->playSound(125, false, -1);
}

// The rank-up pages with the rank's progress card on top; an equal score counts as a new best.
void ClassicGameScene::handOverToRankUpPages()
{
    if (_popUpManager == nullptr)
        return;
    // With a best of 500, a score of 500 is passed on as it is, while 499 is passed as 0.
    const int highScore = score >= rankHighScore ? score : 0;
    auto* sequence = new RankUpSequencePopUp();
    const bool built = sequence->init(_unit, _tileSize, highScore, [this] { onRankUpPagesFinished(); },
        [this](SkinType skin) { onRankUpSkinApplied(skin); }, {});
    // The pages have to be pushed before the card: onRankProgressComplete() pops the topmost
    // pop-up, which must be the card, and so uncovers the pages.
    _popUpManager->pushIfBuilt(sequence, built, kRankUpPopUpTag);
    const int cleared = specialsCompleted;
    _popUpManager->pushRankUpProgress(gameMode, getRunRank(), cleared, cleared + 1, cleared + 1, {},
        [this] { onRankProgressComplete(); }, std::min(1.0f, levelProgress()), {}, false);
    AudioManager::getInstance()->playSound(120, false, -1);
}

void ClassicGameScene::onRankProgressComplete()
{
    if (_popUpManager != nullptr)
        _popUpManager->popPopUp();
    AudioManager::getInstance()->playSound(121, false, -1);
}

void ClassicGameScene::onRankUpSkinApplied(SkinType skin)
{
    // The skin is only noted here, not switched. writeRunRecord() stores it under changeToSkin, so
    // the choice is saved along with the run.
    _pendingSkin = skin;
    if (_popUpManager != nullptr)
        _popUpManager->popPopUp();
}

// The run goes on at the next rank of the tier, keeping the undo history.
void ClassicGameScene::onRankUpPagesFinished()
{
    // Has to be set before restart() for the history to be kept. The rank-up flag is lowered only
    // once restart() has returned.
    _clearSnapshots = false;
    restart();
    rankUpInProgress = false;
    AudioManager::getInstance()->playSound(123, false, -1);
}
