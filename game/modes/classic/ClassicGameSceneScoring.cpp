/*
 * Turns cleared runs into level progress, points and tutorial steps on the classic board.
 * onMatched takes one run: it raises the counters, finishes the level on a run of crosses,
 * recolours the screen and moves the tutorial on. onClearRuns takes a whole pass, packs it with
 * the chain counters into a ClassicPass and has ClassicScoring price it. The two meet in
 * specialsCompleted and levelClearBonusPending, which completeLevel sets and the next scored pass
 * spends. Ordinary runs matched in tutorial steps 24 to 30 raise neither the level counters nor
 * the score.
 */
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/content/Label.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/PowerUp.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicScoring.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/ColorMath.h"
#include "game/visual/FillRect.h"
#include "game/visual/LevelClearedEffect.h"
#include "game/visual/PathTraceEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

// Both ends count: step 30 is where onClearRuns puts the tutorial after four unsplits, and runs
// matched there still stay out of the counters, the power-up charge and the score.
bool inUnsplitSteps(int step)
{
    return step >= 24 && step <= 30;
}

} // namespace

// Each run counts towards the level; a run of crosses completes it. Points come per pass, in
// onClearRuns.
void ClassicGameScene::onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection)
{
    BaseGameScene::onMatched(type, run, swipeDirection);
    // Tested before advanceTutorialOnMatch below, which can change the step: a run of crosses in
    // step 26 can set it to 0, yet that run is still judged by the step it was made in.
    if (!inUnsplitSteps(classicTutorialStep)) {
        ++totalMatches;
        ++clearCounter;
        // Classic power-ups charge by runs, one per run whatever its length.
        addPowerUpProgress(1);
    }
    advanceTutorialOnMatch(type);
    // An empty run must not get through: sweepBoardFromRun reads run.front(), which is undefined
    // on an empty vector.
    if (type == TileType::cross && !run.empty())
        completeLevel(run, swipeDirection);
    // Crosses and both mystery types leave the last clear type and colour as they were. The update
    // has to come before applyClearTypeBackground, or the background would still follow the run
    // before.
    if (type != TileType::cross && type != TileType::mystery && type != TileType::mysteryAlt) {
        lastClearType = type;
        lastClearColour = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), type);
        _matchCounters.mysteryUncovered = false;
    }
    // While levelUpPending is set, runs do not start a second-phase clear, since completeLevel has
    // by then swept the whole board. Crosses and the silent types stay out in either case.
    if (!levelUpPending && specialReady && type != TileType::cross && type != TileType::silent &&
        type != TileType::silentAlt && !run.empty())
        clearInSecondPhase(run, swipeDirection);
    applyClearTypeBackground();
    refreshFillRects();
    if (patternSprite != nullptr)
        patternSprite->setVisible(false);
    superPowerPending = true;
    // The base flashed the lights before the clear gave the screen its colour; they flash again
    // in a shade of the colour the player now sees around the grid.
    flashBackgroundForMatch(_backgroundMatrix, _screenFill != nullptr ? _screenFill->getColor() : engine::Color3B(),
        run);
    countTutorialMatch();
}

void ClassicGameScene::completeLevel(const std::vector<ClearTile>& run, int swipeDirection)
{
    AudioManager::getInstance()->playSound(97, false, -1);
    levelUpPending = true;
    levelClearBonusPending = true;
    // Raised before the steps that use it: levelLength below takes the number of levels done
    // including this one, and sweepBoardFromRun turns it back into an index with specialsCompleted
    // - 1. The first finished level makes it 1 and aims at circle 0.
    ++specialsCompleted;
    clearCounter = 0;
    clearRectCounter = 0;
    nextFillRect = 0;
    clearsToNextSpecial = ClassicScoring::levelLength(specialsCompleted, gameMode);
    specialCellPicks = 0;
    shakeScreen(2);
    _rectLineRecords.clear();
    rectsFillRequests = 0;

    // Asked once and kept, because the call can also start the fill rects or markers on their way
    // out; a second call would start those animations again.
    const float delay = levelClearedBannerDelay();
    levelClearedDelay = delay;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B background = getSkinBackgroundColor(skin);
    auto* banner = new LevelClearedEffect(LocManager::getInstance()->getText(TextKeys::game_levelCleared), background,
        background, getSkinForegroundColor(skin), [this] { onLevelClearedBannerShown(); },
        [this] { onLevelClearedBannerFinished(); }, _tileSize * 0.5f, 0.0f, delay + 1.0f, delay);
    banner->autorelease();
    banner->setPosition(engine::Vec2(engine::Director::getInstance()->getWinSizeInPixels().width / 2, fillRectsY()));
    addEffectNode(banner, zOrder::gameBanners);
    // animateInRankButton enables the button when its entrance ends, so while it stays enabled
    // later levels skip the entrance.
    if (rankButton != nullptr && !rankButton->isEnabled())
        animateInRankButton();
    sweepBoardFromRun(run, swipeDirection);
}

// The fill rects leave one after another, quicker from the fourth on; the banner waits for
// them. A special still on its way leaves them where they are.
float ClassicGameScene::levelClearedBannerDelay()
{
    if (rectSpecialTile != nullptr)
        return 0.35f;
    if (getLevel() > 10 && !fillRectsShown) {
        // Markers leave 0.25 seconds apart, and a null one still uses up its turn. The wait
        // returned is a fixed 1.2 seconds whatever their number: three markers are gone by 0.75 +
        // 0.35 = 1.1.
        float delay = 0.25f;
        for (engine::Label* marker : specialMarkers) {
            if (marker != nullptr)
                animateOutNode(marker, 0.35f, delay, 1.0f, nullptr, "");
            delay += 0.25f;
        }
        return 0.35f + 0.85f;
    }
    // The first four rects start at 0, 0.25, 0.5 and 0.75 and last 0.35. After the fourth, gap and
    // duration shrink by a factor of 0.85 per rect: the fifth starts at 1.0 and lasts 0.2975, the
    // sixth starts at 1.2125. The result adds a duration to the start the next rect would have
    // had, so four rects give 1.0 + 0.2975 = 1.2975 and an empty list gives 0.35.
    float duration = 0.35f, at = 0.0f, step = 0.25f;
    for (std::size_t i = 0; i < fillRects.size(); ++i) {
        const int index = static_cast<int>(i);
        animateNode(fillRects[i], duration, at, 1.0f, 1.5f, 1.0f, 0.0f, [this, index] { onFillRectExitStarted(index); },
            nullptr, "");
        at += step;
        if (i >= 3) {
            step *= 0.85f;
            duration *= 0.85f;
        }
    }
    return at + duration;
}

// Every other tile gets a move from the run; the rank's level circle gets its line.
void ClassicGameScene::sweepBoardFromRun(const std::vector<ClearTile>& run, int swipeDirection)
{
    // The run must hold at least one cell, which onMatched checks. Its first cell fixes the origin
    // and the line for the whole sweep: direction 0 means a run along a row, so the tiles on its
    // line share first.row.
    const ClearTile& first = run.front();
    const bool alongRows = first.direction == 0;
    const int length = static_cast<int>(run.size());
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            // Crosses and tiles already clearing get no effect here, but addPendingTile below
            // still receives them with the rest.
            if (tile->getTypeOnSide(0) != TileType::cross && !tile->isClearing()) {
                const bool onRunLine = alongRows ? row == first.row : column == first.column;
                addClearedTileEffect(tile, alongRows, row, column, first.row, first.column, length, onRunLine);
                if (gameMode == GameMode::casual)
                    tile->setPendingNumber(tile->getNumber() + 2);
            }
            addPendingTile(tile);
        }
    }
    _snapTimer.reset();
    // Index of the level just finished, as completeLevel has already raised the count. With more
    // levels done than circles there is no target, and the method ends with the sweep under way
    // but no line queued.
    const int circle = specialsCompleted - 1;
    if (GameDataManager::getInstance()->isDebugUiHidden() || circle >= static_cast<int>(levelCircles.size()) ||
        levelCirclesNode == nullptr || circle < 0)
        return;
    FillToggle* target = levelCircles[static_cast<std::size_t>(circle)];
    const engine::Vec2 goal = toSceneSpace(levelCirclesNode, target->getPosition());
    // The line is a tenth darker than the run's first tile, with the fraction cut off: a channel
    // of 255 becomes 229. A first cell without a tile gives black.
    engine::Color3B colour = first.tile != nullptr ? first.tile->getColor() : engine::Color3B(0, 0, 0);
    colour = engine::Color3B(static_cast<std::uint8_t>(colour.r * 0.9f), static_cast<std::uint8_t>(colour.g * 0.9f),
        static_cast<std::uint8_t>(colour.b * 0.9f));
    const engine::Size size = rankButton != nullptr ? rankButton->getContentSize() : engine::Size();
    queueRectLine(run, swipeDirection, goal, size, circle, true, colour);
}

// Reads state without changing it, so the caller has to keep the order: the chain counters must
// already include this pass, and levelClearBonusPending must not be cleared yet.
ClassicPass ClassicGameScene::makePass(const std::vector<std::vector<ClearTile>>& runs, int diagonalUnsplits,
    int straightUnsplits) const
{
    ClassicPass pass;
    for (const std::vector<ClearTile>& run : runs) {
        // One tile with a partner is enough to mark the run connected. Cells without a tile are
        // skipped, and an empty run goes in with length 0 and unconnected.
        const bool connected = std::any_of(run.begin(), run.end(),
            [](const ClearTile& cell) { return cell.tile != nullptr && cell.tile->getPartner() != nullptr; });
        pass.runs.push_back({static_cast<int>(run.size()), connected});
    }
    pass.diagonalUnsplits = diagonalUnsplits;
    pass.straightUnsplits = straightUnsplits;
    pass.chainRuns = _chainRuns;
    pass.chainPasses = _chainPasses;
    pass.mode = gameMode;
    pass.rank = valueOf(getRunRank());
    pass.levelsDone = specialsCompleted;
    pass.levelBonus = levelClearBonusPending;
    return pass;
}

void ClassicGameScene::onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int, int, bool,
    int diagonalUnsplits, int straightUnsplits)
{
    // An empty pass or an unsplit step leaves the chain counters alone and also keeps a pending
    // level bonus for a later scored pass.
    if (!inUnsplitSteps(classicTutorialStep) && !runs.empty()) {
        _chainRuns += static_cast<int>(runs.size());
        _chainPasses += 1;
        const ClassicPass pass = makePass(runs, diagonalUnsplits, straightUnsplits);
        // Cleared after makePass has copied it, so a finished level pays its bonus in a single
        // pass.
        levelClearBonusPending = false;
        const int points = ClassicScoring::passPoints(pass);
        score += points;
        showScoreGain(points);
    }
    refreshBoardCensus();
    // Ending at 29 keeps this from firing again once the step is 30. The pass that brings the
    // fourth unsplit goes unscored too, since the test above saw the old step.
    if (classicTutorialStep >= 24 && classicTutorialStep <= 29 && tutorialUnsplitCount >= 4) {
        startLevelLineFill();
        classicTutorialStep = 30;
        showTutorialStep(30);
    }
    reportTutorialAchievements();
}

void ClassicGameScene::reportTutorialAchievements()
{
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    // While the player is not signed in the flag stays set, and as onClearRuns ends with this
    // call, the report is tried again after a later pass. Clearing the flag below stops a second
    // report.
    if (!tutorialAchievementPending || !leaderboard->isAuthenticated())
        return;
    leaderboard->reportAchievement("arcadeFTUX", 100, true);
    leaderboard->reportAchievement("completeTutorial", 100, true);
    tutorialAchievementPending = false;
    GameDataManager::getInstance()->incrementPlayerStat(SaveKeys::seenTutorialAchievement);
}

// After a skin change the clear colour is the shape that stands out most from the background.
void ClassicGameScene::applySkinToTiles(SkinType skin)
{
    // Without a screen fill the shapes are measured against black.
    const engine::Color3B fill = _screenFill != nullptr ? _screenFill->getColor() : engine::Color3B(0, 0, 0);
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    int best = 0;
    int bestValue = static_cast<int>(std::max(colorDistanceLab(fill, getSkinTileColor(current, TileType::square)), 0.0f));
    for (int type = 1; type <= 3; ++type) {
        const float value = colorDistanceLab(fill, getSkinTileColor(current, static_cast<TileType>(type)));
        if (value > static_cast<float>(bestValue)) {
            best = type;
            bestValue = static_cast<int>(value);
        }
    }
    // Set ahead of applyClearTypeBackground, so that the background below follows the newly picked
    // type.
    lastClearType = static_cast<TileType>(best);
    BaseGameScene::applySkinToTiles(skin);
    applyClearTypeBackground();
    if (getPowerUpSlot(PowerUpSlots::kMiddle) != nullptr)
        for (int slot = 0; slot < PowerUpSlots::kCount; ++slot)
            if (PowerUp* box = getPowerUpSlot(slot))
                box->refreshLayout();
}

// Starts the entrances of the rank button, its level circles and the level label. The button is
// enabled when its own entrance ends, not before. The circles follow one another by 0.15 seconds,
// at 0, 0.15, 0.3 and so on, and the label is left out once the run has ended.
void ClassicGameScene::animateInRankButton()
{
    if (rankButton != nullptr) {
        SimpleButton* button = rankButton;
        animateInNode(rankButton, 0.0f, 1.0f, nullptr, [button] { button->setEnabled(true); }, "rankNode");
    }
    float delay = 0.0f;
    for (FillToggle* circle : levelCircles) {
        animateNode(circle, 0.5f, delay, 0.75f, 1.5f, 0.85f, 1.0f, nullptr, nullptr, "rankLevelFills");
        delay += 0.15f;
    }
    if (levelLabel != nullptr && !_runEnded) {
        engine::Label* label = levelLabel;
        animateInNode(levelLabel, 0.5f, 1.0f, [label] { label->setVisible(true); }, nullptr, "");
    }
}

// The state the classic tutorial's match-driven prompts move through; the prompts themselves
// are shown by showTutorialStep.
void ClassicGameScene::advanceTutorialOnMatch(TileType type)
{
    // The show helper sets this flag, so one match moves the tutorial on by one prompt at most,
    // and further runs are ignored until the flag is cleared.
    if (advancedTutorialForMatch)
        return;
    // Crosses are handled before the mode test, so they end the tutorial from whatever step it is
    // in, in other modes too.
    if (type == TileType::cross) {
        if (classicTutorialStep >= 1 && classicTutorialStep <= 8)
            tutorialBackgroundType = TileType::none;
        classicTutorialStep = 0;
        showTutorialPraise(false);
        return;
    }
    if (gameMode != GameMode::classic)
        return;
    const auto show = [this](int step) {
        showTutorialStep(step);
        advancedTutorialForMatch = true;
    };
    if (classicTutorialStep == 1 && levelProgress() > 0.65f) {
        tutorialBackgroundType = TileType::circle;
        show(2);
    } else if (classicTutorialStep == 2) {
        show(3);
    } else if (classicTutorialStep == 3 && !specialReady && pathTrace != nullptr) {
        // Each match sends the trace along to the level line once more.
        pathTrace->hold = false;
    }
}

void ClassicGameScene::countTutorialMatch()
{
    if (classicTutorialStep == 0)
        return;
    // n is the number of matches before this one: with the counter starting at 0, n >= 8 is first
    // met by the ninth match and n >= 5 by the sixth. Steps outside the ranges below just go on
    // counting.
    const int n = tutorialStepMatches++;
    const int step = classicTutorialStep;
    int next = 0;
    if ((step == 18 || step == 20) && n >= 8)
        next = 21;
    else if (step >= 31 && step <= 33 && n >= 5)
        next = 34;
    else if (step >= 9 && step <= 15 && n >= 5)
        next = 16;
    else if ((step == 43 || step == 44) && n >= 7)
        next = 46;
    else if (step >= 51 && step <= 54 && n >= 7)
        next = 56;
    if (next != 0)
        showTutorialStep(next);
}
