/*
 * Adds the classic rules to the moments the base board scene reports: moves, resolutions, broken
 * tiles, undo, refills, skin changes and the end of the opening drop. Many of these hooks run the
 * base handling first and then update the scene's shared state, chiefly classicTutorialStep, the
 * power-up progress and the pending flags. The hooks mostly raise flags and counters such as
 * saveCooldown, which the frame loop acts on later when the board allows it. Lessons are chosen by
 * the run's rank together with the player's saved stats. Code that writes to the player's records
 * asks ownsRunRecord first in several places, so a guided level on the same board leaves them
 * alone.
 */
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <limits>
#include <list>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"

#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/board/GridOverlay.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicScoring.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/ColorMath.h"
#include "game/visual/FillRect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

// Both ends count: with 40 and 42 as bounds, step 42 is inside and step 43 is not.
bool stepBetween(int step, int first, int last)
{
    return step >= first && step <= last;
}

} // namespace

void ClassicGameScene::onMatchesResolved(bool force, bool afterFall, bool hadPendingTiles)
{
    BaseGameScene::onMatchesResolved(force, afterFall, hadPendingTiles);
    // Forced resolutions and those that follow a fall are not counted, so a chain costs one count.
    // Starting from 10, the tenth counted resolution brings saveCooldown to 0, which is what
    // stepPeriodicSave waits for.
    if (!force && !afterFall)
        --saveCooldown;
    // A board without rows starts out false and earns nothing. An empty cell counts as not
    // clearing, and the first cell that fails ends both loops.
    bool allClearing = _rows > 0;
    for (int row = 0; row < _rows && allClearing; ++row)
        for (int column = 0; column < _columns && allClearing; ++column)
            allClearing = getTile(row, column) != nullptr && getTile(row, column)->isClearing();
    if (allClearing)
        LeaderboardManager::instance()->reportAchievement("clearWholeBoard", 100, true);
    advanceTutorialOnResolution(hadPendingTiles);
}

void ClassicGameScene::onMoveCounted()
{
    BaseGameScene::onMoveCounted();
    // Step 0 means no tutorial is running, so moves outside a lesson leave this count as it is.
    if (classicTutorialStep != 0)
        ++tutorialMoveCount;
}

bool ClassicGameScene::isBusy()
{
    // The pending grants and the pending level-up make the scene busy themselves, so update gates
    // their steps with boardSettled. Gating them with isBusy would leave them waiting for their
    // own flags to clear.
    return BaseGameScene::isBusy() || !pendingPowerUpGrants.empty() || rankedUp || rankUpInProgress ||
        levelUpPending;
}

void ClassicGameScene::applySkinBackground()
{
    BaseGameScene::applySkinBackground();
    // Without a score label nothing below is recoloured or rebuilt.
    if (scoreLabel == nullptr)
        return;
    scoreLabel->setColor(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
    // The middle slot stands for the whole set: if it is there, the boxes have been built and need
    // the new art.
    if (getPowerUpSlot(PowerUpSlots::kMiddle) != nullptr)
        rebuildPowerUpsForSkin();
    // Read before the row is placed again and put back at the end, so a row that was hidden stays
    // hidden through a skin change. The first rect speaks for the whole row.
    const bool shown = !fillRects.empty() && fillRects.front()->isVisible();
    placeRectLineFill();
    for (FillRect* rect : fillRects)
        rect->setScale(1.0f);
    setFillRectsVisible(shown);
}

// The boxes take the new skin's art. What they hold, their charge and the slot charging next
// go through the run's record, as a continued run reads them; a level that is not the player's
// run passes them through a record of its own.
void ClassicGameScene::rebuildPowerUpsForSkin()
{
    // Declared outside the branch because run may point at it until the end of the method. It also
    // remains the target when the data manager returns no record for the mode.
    nlohmann::json scratch = nlohmann::json::object();
    nlohmann::json* run = &scratch;
    if (ownsRunRecord() && (gameMode == GameMode::classic || gameMode == GameMode::casual)) {
        GameDataManager* data = GameDataManager::getInstance();
        if (nlohmann::json* own = gameMode == GameMode::casual ? data->getCasualRun() : data->getClassicRun())
            run = own;
    }
    // The write must come before the load, which reads the same record back; the createPowerUps
    // call below then uses the fields as loaded.
    writePowerUpState(*run);
    loadPowerUpState(*run);
    const bool shown = _powerUpFrameContainer != nullptr && _powerUpFrameContainer->isVisible();
    // A slot that is not charged is passed on as none, whatever type its field still holds.
    const auto held = [](bool charged, PowerUpType type) { return charged ? type : PowerUpType::none; };
    createPowerUps(held(powerUpLeftEnabled, powerUpLeftType), held(powerUpMiddleEnabled, powerUpMiddleType),
        held(powerUpRightEnabled, powerUpRightType), powerUpSelected, true);
    setPowerUpsVisible(shown);
}

// A broken mystery tile scores as a run of one.
void ClassicGameScene::onTileBroken(int row, int column)
{
    BaseGameScene::onTileBroken(row, column);
    if (classicTutorialStep == 43 || classicTutorialStep == 44)
        showTutorialStep(45);
    GameDataManager::getInstance()->incrementPlayerStat(SaveKeys::brokeMysteryTile);
    ClearTile cell;
    cell.tile = getTile(row, column);
    cell.row = row;
    cell.column = column;
    cell.direction = -1;
    // The outer list holds runs and the inner one the cells of a run, so this passes one run with
    // a single cell.
    onClearRuns({{cell}}, 0, 0, true, 0, 0);
}

// Earned power-ups wait for the spinner that reveals them; the progress starts again from
// nothing, so a long chain does not pay for the next box as well.
void ClassicGameScene::earnPowerUp(PowerUpType type)
{
    // stepPowerUpGrants takes from the back of this list, so with two grants waiting the newer one
    // is revealed first.
    pendingPowerUpGrants.push_back(type);
    _powerUpSlots.progress = 0;
    // Asked for again on each grant because the classic goal grows with specialsCompleted.
    _powerUpSlots.goal = getPowerUpChargeGoal();
}

void ClassicGameScene::rebuildPowerUpBag(const std::set<PowerUpType>& excluded)
{
    // The caller's set is copied and only added to, so its own exclusions hold together with those
    // of the rank.
    std::set<PowerUpType> kinds = excluded;
    const Rank rank = getRunRank();
    // Only the values 0 to 7 are tested against the rank; a new kind with a higher value needs
    // this bound raised.
    for (int type = 0; type <= 7; ++type)
        if (!isPowerUpAllowedAtRank(rank, static_cast<PowerUpType>(type)))
            kinds.insert(static_cast<PowerUpType>(type));
    BaseGameScene::rebuildPowerUpBag(kinds);
}

void ClassicGameScene::onUndoApplied(MoveRecord& record)
{
    BaseGameScene::onUndoApplied(record);
    // Only records of kind 0 go on to the achievement and the tutorial; for the others the base
    // handling is all.
    if (record.kind != 0)
        return;
    if (_matchCounters.mysteryUncovered)
        LeaderboardManager::instance()->reportAchievement("undoMysteryMatch", 100, true);
    if (classicTutorialStep == 54)
        showTutorialStep(55);
}

void ClassicGameScene::onPowerUpDragged(PowerUpType type)
{
    BaseGameScene::onPowerUpDragged(type);
    // During a tutorial the pulse keeps its state even when a power-up is dragged.
    if (classicTutorialStep == 0)
        _powerUpPulseCycling = false;
}

// The first rank plays without power-ups: its goal is never reached.
int ClassicGameScene::getPowerUpChargeGoal()
{
    const Rank rank = getRunRank();
    // Tested before the mode, so a casual run at this rank gets the unreachable goal too.
    if (rank == Rank::BronzeI)
        return std::numeric_limits<std::int32_t>::max();
    // Casual stays at 12. Classic starts at 17 and rises by 2 with each completed special: 19
    // after one, 25 after four.
    return gameMode == GameMode::casual ? 12 : 2 * specialsCompleted + 17;
}

// The ladder's lessons belong to the player's own run: a guided level on this board brings
// its own prompts and is left without them.
void ClassicGameScene::onGridInitialDropFinish()
{
    BaseGameScene::onGridInitialDropFinish();
    const bool ownRun = ownsRunRecord();
    // Only a continued run resumes here; a new one has its first step set in setUpNewRunDefaults.
    if (ownRun && !newGame && classicTutorialStep != 0 && gameMode == GameMode::classic)
        resumeTutorialAfterRestore();
    if (playRankUpEffects)
        ringRankButtonAfterRankUp();
    addTimedCall(1.0f, [this] { checkPowerTutorialRequest(); });
    // Only a flag is raised, and only if the board holds connected tiles now. Steps 40 to 42 and a
    // flag already up keep the request from being made twice.
    if (ownRun && wantsConnectedTutorial() && !connectedTutorialPending && !stepBetween(classicTutorialStep, 40, 42))
        connectedTutorialPending = !getConnectedTiles().empty();
    if (newGame)
        countNewRunInRankRecord();
    if (ownRun && wantsGoldRankTutorial())
        showTutorialStep(47);
    // Asked after the other lessons, since wantsUndoTutorial refuses while classicTutorialStep is
    // not 0: a lesson that has set a step holds this one back.
    if (ownRun && wantsUndoTutorial())
        showTutorialStep(51);
    refreshBoardCensus();
}

// A continued run picks the tutorial up where the board now stands.
void ClassicGameScene::resumeTutorialAfterRestore()
{
    // The test for zero guards the division. With 14 clears of 20 the line is at 0.7 and a run at
    // step 0 or 1 moves on to step 2; with 12 of 20 it is at 0.6 and stays.
    const float line = clearsToNextSpecial > 0 ? static_cast<float>(clearCounter) / clearsToNextSpecial : 0.0f;
    if (line > 0.65f && classicTutorialStep <= 1) {
        tutorialBackgroundType = TileType::circle;
        classicTutorialStep = 2;
    }
    if (specialReady) {
        // The upper bounds let the step move forward only. A run at step 1 with the special ready
        // and a cross on the board goes to 4 here and to 5 just below, while one already at 6 is
        // left there.
        if (classicTutorialStep <= 3)
            classicTutorialStep = 4;
        if (crossCount >= 1 && classicTutorialStep <= 4)
            classicTutorialStep = 5;
    }
    showTutorialStep(classicTutorialStep);
}

// The first opening after a rank-up rings the new rank's badge and saves the new rank.
void ClassicGameScene::ringRankButtonAfterRankUp()
{
    // Without a rank button only the ring is skipped; the shake, the cleared flag and the save
    // still follow.
    if (rankButton != nullptr) {
        const engine::Color4F colour(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), 1.0f);
        auto* ring = new AttentionLineEffect(8, 1, rankPosition, rankButton->getContentSize().width + 4.0f * _unit,
            _tileSize, _unit, 0.5f, colour, 0.0f);
        ring->autorelease();
        addChild(ring, 1512);
        _attentionEffects.push_back(ring);
    }
    shakeScreen(2);
    // Cleared before the save, so the state being written already counts the ring as played.
    playRankUpEffects = false;
    saveGameState();
}

// A scene that does not own the run record counts no run for the rank.
void ClassicGameScene::countNewRunInRankRecord()
{
    if (!ownsRunRecord())
        return;
    GameDataManager* data = GameDataManager::getInstance();
    // Stays null in modes other than casual and classic, and then nothing is counted. Those two
    // keep separate records for the same rank.
    nlohmann::json* record = nullptr;
    if (gameMode == GameMode::casual)
        record = data->getCasualRankRecord(getRunRank());
    else if (gameMode == GameMode::classic)
        record = data->getClassicRankRecord(getRunRank());
    // A record without a count reads as 0, so its first run writes 1.
    if (record != nullptr)
        (*record)[SaveKeys::runs] = jsonMemberInt(*record, SaveKeys::runs, 0) + 1;
}

// The rank must match exactly and the seen count must be below 1; the split, connected and
// gold-rank checks work the same way. A player who leaves the rank without the lesson is not
// offered it at the next one.
bool ClassicGameScene::wantsPowerTutorial() const
{
    return getRunRank() == Rank::BronzeIII &&
        GameDataManager::getInstance()->getPlayerStat(SaveKeys::seenPowerTutorial) < 1;
}

bool ClassicGameScene::wantsSplitTutorial() const
{
    return getRunRank() == Rank::SilverI &&
        GameDataManager::getInstance()->getPlayerStat(SaveKeys::seenSplitTutorial) < 1;
}

bool ClassicGameScene::wantsConnectedTutorial() const
{
    return getRunRank() == Rank::SilverII &&
        GameDataManager::getInstance()->getPlayerStat(SaveKeys::seenConnectedTutorial) < 1;
}

// The ladder's first run, or a rank whose lesson the player has not seen. Asking where no
// lesson comes costs the sheets' memory while the board is up, as a lesson would; a lesson
// not foreseen here (the locked-board ones come mid-run) decodes them on its first frame.
bool ClassicGameScene::mayBringALesson() const
{
    if (tutorialIntroPending || classicTutorialStep != 0)
        return true;
    return wantsPowerTutorial() || wantsSplitTutorial() || wantsConnectedTutorial() || wantsGoldRankTutorial() ||
        wantsUndoTutorial();
}

bool ClassicGameScene::wantsGoldRankTutorial() const
{
    return getRunRank() == Rank::GoldI &&
        GameDataManager::getInstance()->getPlayerStat(SaveKeys::seenGoldRankTutorial) < 1;
}

// Once the rank's own lesson has been seen, a player who has hardly undone is shown how.
bool ClassicGameScene::wantsUndoTutorial() const
{
    const Rank rank = getRunRank();
    // An active step of another lesson, or a rank of value 1 or less, rules the undo lesson out.
    if (classicTutorialStep != 0 || valueOf(rank) <= 1)
        return false;
    GameDataManager* data = GameDataManager::getInstance();
    const auto seen = [data](const std::string& stat) { return data->getPlayerStat(stat) >= 1; };
    if (wantsPowerTutorial() || wantsSplitTutorial())
        return false;
    // This rank has two lessons, and both must have been seen first.
    if (rank == Rank::SilverII && !(seen(SaveKeys::seenConnectedTutorial) && seen("didMysteryTileTutorial")))
        return false;
    // No undo or a single one still counts as hardly undone; the second ends the offer, as does
    // having seen the lesson.
    return data->getPlayerStat(SaveKeys::usedUndo) <= 1 && !seen(SaveKeys::seenUndoTutorial);
}

// Placed as the board places it; while the special is ready the flash takes the shape colour
// that stands out most.
void ClassicGameScene::flashBackgroundForMatch(engine::Node* matrix, const engine::Color3B& colour,
    std::vector<ClearTile> cells)
{
    // Until the special is ready the flash is a darker shade of the match's own colour.
    const engine::Color3B shade = specialReady
        ? mostContrastingTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), colour)
        : darkenColor(colour);
    flashRunOnMatrix(matrix, shade, cells);
}

void ClassicGameScene::onFillNewTilesComplete()
{
    // Must run before advancedTutorialForMatch is cleared below, because it reads that flag to
    // leave a match alone that has already moved the tutorial on.
    checkCrossTutorial();
    BaseGameScene::onFillNewTilesComplete();
    startLevelLineFill();
    advancedTutorialForMatch = false;
    // Copied only now, since checkCrossTutorial may have changed the step.
    const int step = classicTutorialStep;
    if (getRunRank() == Rank::SilverI) {
        // Both branches only raise a pending flag, and only when a fitting tile is on the board
        // and the lesson's own steps are not running. At SilverI the mystery tile lesson is not
        // considered at all.
        if (!stepBetween(step, 24, 30) && wantsSplitTutorial() && !getSplitTiles().empty())
            splitTutorialPending = true;
    } else if (needsMysteryTileTutorial() && !stepBetween(step, 43, 45) && !getType7Tiles().empty()) {
        type7TutorialPending = true;
    }
}

// New crosses in the first level's lesson: the first time they are pointed out on the grid.
void ClassicGameScene::checkCrossTutorial()
{
    if (advancedTutorialForMatch)
        return;
    std::list<ClearTile> crosses;
    // Outside classic steps 1 to 7 the list stays empty, and the method goes straight to showing
    // the current step.
    if (gameMode == GameMode::classic && stepBetween(classicTutorialStep, 1, 7)) {
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column) {
                ArtifactTile* tile = getTile(row, column);
                if (tile != nullptr && tile->getTypeOnSide(0) == TileType::cross)
                    crosses.push_back(ClearTile{tile, row, column, -1});
            }
    }
    if (!crosses.empty()) {
        const auto done = [this](int step) {
            return std::find(levelUpTutorialsCompleted.begin(), levelUpTutorialsCompleted.end(), step) !=
                levelUpTutorialsCompleted.end();
        };
        GridOverlay* overlay = getGridOverlay();
        // While step 5 is not among the completed ones the crosses are outlined and the step
        // becomes 5. After that, or with no overlay to draw on, new crosses lead to step 6, and to
        // 7 once 6 is completed.
        if (!done(5) && overlay != nullptr) {
            overlay->clear();
            overlay->drawCells(crosses, _grid, true, _tileSize);
            overlay->retainShown();
            classicTutorialStep = 5;
            // Pairs with retainShown: when these 3.5 seconds run out, stepGridOverlayRelease
            // releases the overlay if it is still showing.
            gridOverlayTimer.restart(3.5f);
        } else {
            classicTutorialStep = done(6) ? 7 : 6;
        }
    }
    // Also reached when no cross was found, so it can ask for the step that is already current.
    showTutorialStep(classicTutorialStep);
}

bool ClassicGameScene::checkAfterRunsCleared()
{
    return specialReady;
}

// Says no while a rects fill is requested. stepRectsFill takes one request off as it starts the
// effect, or drops them all if the special is not ready, and refilling may go on once none are
// left.
bool ClassicGameScene::canRefillCells()
{
    return rectsFillRequests < 1;
}

// A cross run's middle pop waits for the level-cleared banner.
float ClassicGameScene::getMiddlePopValue(TileType type)
{
    // With a levelClearedDelay of 2 and a default value of 0.5 this gives 2 + 1 - 0.5 = 2.5.
    if (type == TileType::cross)
        return levelClearedDelay + 1.0f - getDefaultMiddlePopValue();
    return BaseGameScene::getMiddlePopValue(type);
}

bool ClassicGameScene::canSaveGame()
{
    // forceSave lifts only the classic block on saving during a level-up or rank-up; a refusal by
    // the base scene still stands.
    return BaseGameScene::canSaveGame() && (forceSave || !(levelUpPending || rankUpInProgress || rankedUp));
}

void ClassicGameScene::beforeTileTouch(ArtifactTile*, engine::Touch*) {}

int ClassicGameScene::getBackgroundMatrixKind(const engine::Rect&)
{
    return 0;
}

void ClassicGameScene::applyClearTypeBackground()
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    // The special's cross colour wins over the tutorial's colour, which wins over the type cleared
    // last.
    TileType kind = lastClearType;
    if (specialBackground)
        kind = TileType::cross;
    else if (tutorialBackgroundType != TileType::none)
        kind = tutorialBackgroundType;
    const engine::Color3B colour = getSkinTileColor(skin, kind);
    if (_topBand != nullptr)
        _topBand->setVisible(false);
    if (_screenFill != nullptr) {
        const engine::Color3B current = _screenFill->getColor();
        // The prompt is recoloured only when the fill really changes, so repeated calls with the
        // same colour cost little.
        if (current.r != colour.r || current.g != colour.g || current.b != colour.b) {
            _screenFill->setColor(colour);
            recolourPrompt();
        }
    }
    for (RectangleSprite* flash : {scoreFlashRect, scoreFlashRect2})
        if (flash != nullptr)
            flash->setVisible(false);
    if (_popUpManager != nullptr)
        _popUpManager->setDimColor(colour);
}

void ClassicGameScene::setUpNewRunDefaults()
{
    // Only a new run gets these starting values; what follows the block applies to a continued run
    // as well.
    if (newGame) {
        lastClearType = static_cast<TileType>(jsonMemberInt(getConfig(), SaveKeys::lastClearType, 15));
        // When the config leaves the type at none, the low two bits of a random number pick one of
        // the values 0 to 3.
        if (lastClearType == TileType::none)
            lastClearType = static_cast<TileType>(randomUInt() & 3u);
        clearsToNextSpecial = getBaseClearsToNextSpecial();
        _powerUpSlots.goal = getPowerUpChargeGoal();
        const Rank rank = getRunRank();
        if (gameMode == GameMode::classic && rank == Rank::BronzeI) {
            levelUpTutorialsCompleted.clear();
            classicTutorialStep = 1;
        }
        startingLevel = (rank == Rank::GoldI || gameMode == GameMode::casual) ? 3 : 2;
        GameDataManager* data = GameDataManager::getInstance();
        if (data->isDebugStartOnLastLevel()) {
            // Leaves the line three clears short of the special. Below rank value 6, a run that
            // owns its record also starts one level short of the rank's target; otherwise the
            // debug level is used.
            clearCounter = clearsToNextSpecial - 3;
            specialsCompleted = valueOf(rank) < 6 && ownsRunRecord() ? RankData::getInstance()->levelsToClear - 1
                                                                      : data->debugGoldLevel;
        }
    }
    saveCooldown = 10;
    // A full line alone is not enough: the special must be ready too before its background is
    // shown.
    if (clearCounter >= clearsToNextSpecial && specialReady)
        specialBackground = true;
    // The same circle background that resumeTutorialAfterRestore sets on entering step 2, put back
    // for a run that is already within steps 2 to 8.
    if (classicTutorialStep >= 2 && classicTutorialStep <= 8)
        tutorialBackgroundType = TileType::circle;
    // Comes last because lastClearType may have been chosen just above.
    lastClearColour = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), lastClearType);
}

void ClassicGameScene::debugFillUpMatches()
{
    // Works in two stages: the first call brings the line to one clear short of the special, and a
    // call made once the special is ready fills the rects.
    if (!specialReady) {
        clearCounter = clearsToNextSpecial - 1;
        resetLevelLineFill();
    } else {
        // Stops with the last rect open, so one more fill completes the row: with 8 rects and
        // nextFillRect at 3, four are filled and the index ends at 7. The size is cast before
        // subtracting, so an empty row gives -1 and the loop does not run.
        while (nextFillRect < static_cast<int>(fillRects.size()) - 1) {
            ++clearRectCounter;
            FillRect* rect = fillRects[static_cast<std::size_t>(nextFillRect)];
            rect->incrementCount();
            rect->showFill();
            ++nextFillRect;
        }
        refreshFillRects();
    }
    if (_popUpManager != nullptr)
        _popUpManager->popAllPopUps();
}

void ClassicGameScene::takeOverTutorialBoard()
{
    loadTutorialRun();
    // Reset after the load, so the opening wait starts over with the tutorial board in place.
    _openingDoneTimer.reset();
}
