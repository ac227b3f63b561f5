// The four guided steps: what each clear and refill moves on, the prompts the mascot speaks,
// the scripted locks, the goal bar and the banners between the steps.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/core/Director.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"
#include "game/board/ZOrder.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/visual/LevelClearedEffect.h"
#include "game/visual/SkinPalette.h"

#include <algorithm>

namespace {

// Runs the guided lessons as a state machine: stepIndex picks the lesson and promptCounter the
// place within it. Clears reach onClearRuns, which grows the board in step 1, moves the goal bar
// in later steps and starts some advances itself; the advance methods choose the next prompt, lock
// tiles and test the goal. Reaching a goal sets stepGoalReached, which holds further advances
// while the bar's timer and then a banner run. The banner's callback moves to the next step and
// clears that flag, so the order is goal, bar, banner, new step.
constexpr int kStep1Goal = 10;
// Steps 2 and 3 measure their goals in cleared locked tiles (_matchCounters.anyLockedTiles), while
// steps 1 and 4 measure theirs in matches (clearCounter).
constexpr int kStep2Goal = 7;
constexpr int kStep3Goal = 11;
constexpr int kStep4Goal = 20;
// Compared with _promptAge by a strict greater-than, so a prompt stays up for longer than this
// before a later one may replace it.
constexpr float kPromptPause = 3.0f;
constexpr float kChainPause = 2.0f;
constexpr float kSectionHold = 1.0f;
constexpr float kCompletionHold = 2.5f;

// Move numbers over the tiles that stay: some below 0 (cannot move), some exactly 0 (locked
// along one way).
struct LockedTiles {
    bool anyNegative = false;
    bool anyZero = false;
};

} // namespace

void TutorialSceneP::setPrompt(const std::string& key)
{
    // A key with no text gives an empty prompt. This only stores the words; a caller that wants
    // them spoken at once must call talk afterwards.
    setPromptText(LocManager::getInstance()->getText(key, ""));
}

void TutorialSceneP::setAccentPrompt(const std::string& key)
{
    setPromptText(wrapInFontColor(LocManager::getInstance()->getText(key, ""), accentColourA));
}

void TutorialSceneP::talk(bool slideOutAfter)
{
    // Speaks whatever prompt was set last, so setPrompt or setAccentPrompt has to come first or
    // the previous line is repeated.
    speak(_prompt, slideOutAfter);
}

void TutorialSceneP::setBarTarget(float fraction)
{
    // Capped because the counters can pass their goal: 8 locked tiles against a goal of 7 would
    // ask for about 1.14. The bar is optional, and without one the call does nothing.
    if (progressBar != nullptr)
        progressBar->setTargetFill(std::min(fraction, 1.0f));
}

void TutorialSceneP::onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int, int afterFall, bool, int, int)
{
    if (!stepBoardApplied)
        return;
    // The prompt goes once the board is bare and no refill is waiting. Step 0 keeps its prompt.
    if (!runs.empty() && _refillQueue.empty() && isBoardEmptyExcept({}) && stepIndex != 0)
        hidePrompt();
    // A follow-up: the matches the board resolves after its tiles have fallen into place.
    const bool followUp = afterFall != 0;
    if (stepIndex == 1) {
        // Follow-up matches do not grow the board, so one move advances promptCounter by one at
        // most and the prompts tied to that count are not skipped.
        if (!runs.empty() && !followUp)
            growBoard();
        return;
    }
    if (stepIndex < 2 || stepIndex > kLastStep)
        return;
    LockedTiles locked;
    // Tiles already clearing are left out, so these flags describe the board as it will be once
    // the runs have gone.
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && !tile->isClearing()) {
                locked.anyNegative |= tile->getNumber() < 0;
                locked.anyZero |= tile->getNumber() == 0;
            }
    bool clearedLocked = false;
    for (const auto& run : runs)
        for (const ClearTile& cell : run)
            clearedLocked |= cell.tile != nullptr && cell.tile->getNumber() < 1;
    // Made a float so the divisions below keep their fraction: 3 of 7 gives about 0.43, where
    // integers would give 0.
    const float lockedCleared = static_cast<float>(_matchCounters.anyLockedTiles);
    if (stepIndex == 2) {
        // The bar waits for the last tile below 0. With two such tiles locked together, clearing
        // one leaves the bar still, and clearing the second moves it by both.
        if (clearedLocked && !locked.anyNegative)
            setBarTarget(lockedCleared / kStep2Goal);
    } else if (stepIndex == 3 && !followUp) {
        if (clearedLocked && !locked.anyNegative)
            setBarTarget(lockedCleared / kStep3Goal);
        // States 0 and 2 are the ones in which advanceTutorialVersionB3 accepts a board that still
        // holds tiles below 0; in other states it would return at once.
        if (locked.anyNegative && !locked.anyZero && (promptCounter == 0 || promptCounter == 2))
            advanceTutorialVersionB(runs);
    } else if (stepIndex == 4 && !followUp) {
        if (!stepGoalReached && !runs.empty())
            advanceTutorialVersionB4();
        // Set even when there were no runs, from the count onMatched raises: 5 matches of 20 put
        // the bar at 0.25.
        setBarTarget(static_cast<float>(clearCounter) / kStep4Goal);
    }
}

// A cell waiting for its refill is counted once and never queued twice.
bool TutorialSceneP::isQueued(const ArtifactTile* tile) const
{
    return std::any_of(_refillQueue.begin(), _refillQueue.end(), [tile](const ClearTile& cell) { return cell.tile == tile; });
}

void TutorialSceneP::growBoard()
{
    // Raising the count has two effects: advanceTutorialVersionB1 picks its prompt by it, and
    // createTileForCell stops taking step 1 refills from the step board once it is no longer 0.
    const int n = promptCounter++;
    // Targets are totals for the board, not amounts to add: 7 tiles after the first clear, then 9,
    // then 13, then every cell.
    const int target = n == 0 ? 7 : (n == 1 ? 9 : (n == 2 ? 13 : _rows * _columns));
    // Cells already queued count as present, otherwise a quick second clear would overfill the
    // board. With 2 queued, 3 standing and a target of 7, 2 more are queued.
    int present = static_cast<int>(_refillQueue.size());
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && !tile->isClearing() &&
                tile->getTypeOnSide(0) != TileType::empty)
                ++present;
    int toFill = target - present;
    // Fills from row 0 upwards, column by column. When the board already meets the target, toFill
    // is zero or negative and neither loop runs.
    for (int row = 0; row < _rows && toFill >= 1; ++row)
        for (int column = 0; column < _columns && toFill >= 1; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr || tile->isClearing() || tile->getTypeOnSide(0) != TileType::empty || isQueued(tile))
                continue;
            queueCellRefill(ClearTile{tile, row, column, 0});
            --toFill;
        }
}

void TutorialSceneP::advanceTutorialVersionB(const std::vector<std::vector<ClearTile>>& runs)
{
    // Between reaching a goal and the end of its banner nothing may advance, or the goal would
    // start a second banner.
    if (stepGoalReached)
        return;
    if (stepIndex == 1)
        advanceTutorialVersionB1();
    else if (stepIndex == 2)
        advanceTutorialVersionB2();
    else if (stepIndex == 3)
        advanceTutorialVersionB3();
    else if (stepIndex == 4 && !runs.empty())
        advanceTutorialVersionB4();
}

void TutorialSceneP::advanceTutorialVersionB1()
{
    // The count is moved by growBoard and not here, so these prompts follow the first three
    // growths of the board.
    if (promptCounter == 1) {
        setPrompt(TextKeys::tut_1_keepMakingMatches);
        talk(false);
    } else if (promptCounter == 2) {
        setAccentPrompt(TextKeys::tut_1_eachMatchFillsUpBar);
        talk(false);
    } else if (promptCounter == 3) {
        setPrompt(TextKeys::tut_1_tryToFillUpTheWholeBar);
        talk(false);
    }
    // onMatched divides by its own literal 10 to fill the bar in this step, so a new goal has to
    // be changed in both places.
    if (clearCounter < kStep1Goal)
        return;
    stepGoalReached = true;
    setPrompt(TextKeys::tut_youDidIt);
    talk(true);
    if (progressBar != nullptr)
        progressBar->startTimer([this] { startSectionBanner(1); });
}

void TutorialSceneP::advanceTutorialVersionB2()
{
    // One tile with a number below 1 ends the call, so a new round starts only after the last
    // locked tile has gone. Tiles still clearing count too, unlike in onClearRuns.
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && tile->getNumber() < 1)
                return;
    switch (promptCounter) {
    case 0:
        showPraise("");
        hidePrompt();
        setAccentPrompt(TextKeys::tut_2_lockedTileCantBeMoved);
        // This prompt is not spoken here with talk; the step request is raised instead.
        stepRequest = true;
        promptCounter = 1;
        break;
    case 1:
        // While the first prompt is too young the count stays at 1, but the code after the switch
        // still locks another tile, so play does not stall.
        if (_promptAge > kPromptPause) {
            setPrompt(TextKeys::tut_2_keepClearingLockedTiles);
            talk(false);
            promptCounter = 2;
        }
        break;
    case 2:
    case 3:
    case 4:
        // These states only count rounds, spacing the locks out before the count rests at 5.
        ++promptCounter;
        break;
    case 5:
        if (_promptAge > kPromptPause)
            promptCounter = 6;
        break;
    default:
        break;
    }
    showSnake();
    if (_matchCounters.anyLockedTiles < kStep2Goal) {
        // Uses the count as the switch has just left it: entering at 2 leaves 3 and locks one
        // tile, entering at 3 leaves 4 and locks two.
        lockRandomTiles(0, 0, promptCounter <= 3 ? 1 : 2, false);
        return;
    }
    stepGoalReached = true;
    setPrompt(TextKeys::tut_wellDone);
    talk(true);
    if (progressBar != nullptr)
        progressBar->startTimer([this] { startSectionBanner(2); });
}

void TutorialSceneP::advanceTutorialVersionB3()
{
    LockedTiles locked;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column)) {
                locked.anyNegative |= tile->getNumber() < 0;
                locked.anyZero |= tile->getNumber() == 0;
            }
    // A tile at 0 always holds the script back. Tiles below 0 hold it back except in states 0 and
    // 2, which have their own branch for them.
    if (locked.anyZero || (promptCounter != 0 && promptCounter != 2 && locked.anyNegative))
        return;
    const bool belowGoal = _matchCounters.anyLockedTiles < kStep3Goal;
    // Asks for one more locked tile while the goal of 11 is unmet, and for none after that.
    auto lockOneMore = [&] { lockRandomTiles(0, belowGoal ? 1 : 0, 0, false); };
    switch (promptCounter) {
    case 0:
        showPraise("");
        hidePrompt();
        // Tiles below 0 already on the board get their own prompt first, through state 1. Without
        // them the script goes straight to the horizontal lock and state 2.
        if (locked.anyNegative) {
            setPrompt(TextKeys::tut_3_clearTheLockedTile);
            promptCounter = 1;
        } else {
            setAccentPrompt(TextKeys::tut_3_tilesLockHorizontally);
            promptCounter = 2;
            queueTileChange(1, 1, 0, 0.125f, false, true);
        }
        stepRequest = true;
        break;
    case 1:
        setAccentPrompt(TextKeys::tut_3_tilesLockHorizontally);
        talk(false);
        queueTileChange(1, 1, 0, 0.125f, true, true);
        promptCounter = 2;
        break;
    case 2:
        if (!locked.anyNegative) {
            showPraise(LocManager::getInstance()->getText(TextKeys::tut_excellent, ""));
            hidePrompt();
            setAccentPrompt(TextKeys::tut_3_directionalLastMove);
            queueTileChange(2, 1, 0, 0.125f, false, true);
            // The second change has twice the delay of the first, so the two tiles change one
            // after the other.
            queueTileChange(2, 2, 0, 0.25f, false, true);
            promptCounter = 3;
            stepRequest = true;
        } else if (!shownPrompts.value(TextKeys::tut_3_niceClearTheLockedTile, false)) {
            // onClearRuns can return to this state on several clears while a tile below 0 remains;
            // the mark keeps the line from being spoken each time.
            shownPrompts[TextKeys::tut_3_niceClearTheLockedTile] = true;
            setPrompt(TextKeys::tut_3_niceClearTheLockedTile);
            talk(false);
        }
        break;
    case 3:
        if (_promptAge > kPromptPause) {
            setPrompt(TextKeys::tut_2_keepClearingLockedTiles);
            talk(false);
            queueTileChange(1, 1, 0, 0.125f, false, true);
            queueTileChange(2, 1, 1, 0.25f, false, true);
            promptCounter = 4;
        } else {
            lockOneMore();
        }
        break;
    case 4:
        // Rounds grow from here: one change of kind 0 and one of kind 1 now, then two and one in
        // the next state.
        lockRandomTiles(1, 1, 0, false);
        promptCounter = 5;
        break;
    case 5:
        lockRandomTiles(2, 1, 0, false);
        promptCounter = 6;
        break;
    default:
        lockOneMore();
        break;
    }
    showSnake();
    if (_matchCounters.anyLockedTiles < kStep3Goal)
        return;
    stepGoalReached = true;
    setPrompt(TextKeys::tut_wayToGo);
    talk(true);
    if (progressBar != nullptr)
        progressBar->startTimer([this] { startSectionBanner(3); });
}

void TutorialSceneP::advanceTutorialVersionB4()
{
    int counting = 0;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && tile->getState().specialType == 0)
                ++counting;
    // The two branches exclude each other, so the call that opens the step and sets the count to 1
    // never speaks a chain prompt as well.
    if (promptCounter == 1 && _promptAge > kChainPause) {
        struct ChainPrompt {
            const char* key;
            bool accent;
            int startingMoves;
            bool counting;
        };
        // Row order is speaking order. A startingMoves of 0 leaves _startingMoveNumber as it is,
        // so the second row raises it from 2 to 3 and the later rows keep 3.
        static constexpr ChainPrompt chain[] = {
            {TextKeys::tut_4_tilesLimitedMoves, false, 0, false},
            {TextKeys::tut_4_beCarefulLowNumbers, true, 3, false},
            {TextKeys::tut_4_noNumbersTilesLock, false, 0, true},
            {TextKeys::tut_4_firstLockDirection, false, 0, true},
            {TextKeys::tut_4_planAheadMakeMatches, true, 0, true},
        };
        for (const ChainPrompt& prompt : chain) {
            if (shownPrompts.value(prompt.key, false))
                continue;
            shownPrompts[prompt.key] = true;
            if (prompt.accent)
                setAccentPrompt(prompt.key);
            else
                setPrompt(prompt.key);
            talk(false);
            if (prompt.startingMoves > 0)
                _startingMoveNumber = prompt.startingMoves;
            if (prompt.counting)
                _newTileSpecialType = 0;
            // One prompt per call: the first unshown row is taken, and the next must wait until
            // this one has aged past kChainPause.
            break;
        }
        // Reached even when every row has been shown, so the mascot is still called in.
        showSnake();
    } else if (promptCounter == 0 && counting <= 2 && _promptAge > kChainPause) {
        showPraise("");
        hidePrompt();
        setPrompt(TextKeys::tut_4_keepClearingTiles);
        _startingMoveNumber = 2;
        _newTileSpecialType = 0;
        stepRequest = true;
        promptCounter = 1;
    }
    // onCompletionFinished clears stepGoalReached, so the mark on the finish key is what stops
    // another 20 matches from starting the ending again.
    if (clearCounter >= kStep4Goal && !shownPrompts.value(TextKeys::tut_4_finish, false)) {
        stepGoalReached = true;
        shownPrompts[TextKeys::tut_4_finish] = true;
        if (progressBar != nullptr)
            progressBar->startTimer([this] { startCompletionBanner(); });
    }
}

void TutorialSceneP::addBanner(const std::string& text, float hold, std::function<void()> onFinished)
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    auto* banner = new LevelClearedEffect(text, getSkinBackgroundColor(skin), getSkinBackgroundColor(skin),
        getSkinForegroundColor(skin), nullptr, std::move(onFinished), _tileSize * 0.5f, 0.0f, hold, 0.0f);
    banner->autorelease();
    // Centred across the window at the height of the goal bar, or at the top of the grid when
    // there is no bar.
    const float y = progressBar != nullptr ? progressBar->getPosition().y : _gridTop;
    banner->setPosition(engine::Vec2(engine::Director::getInstance()->getWinSizeInPixels().width * 0.5f, y));
    addEffectNode(banner, zOrder::gameBanners);
}

void TutorialSceneP::startSectionBanner(int section)
{
    std::string text = LocManager::getInstance()->getText(TextKeys::tutTutorialSectionCompleteXY, "");
    // Section 2 fills the text's placeholders with 2 and 4. The 4 is the fixed number of guided
    // steps.
    text = replacePlaceholder(replacePlaceholder(text, "[x]", std::to_string(section)), "[y]", "4");
    addBanner(text, kSectionHold, [this, section] { onSectionFinished(section); });
}

void TutorialSceneP::onSectionFinished(int section)
{
    if (section == 1)
        applyStepBoard = false;
    // Must come before startStep, which is given the new index.
    ++stepIndex;
    startStep(stepIndex);
    stepDelayTimer.reset();
    stepRequest = true;
    promptCounter = 0;
    // No step uses -1 as a count, so the new step's count of 0 differs from the last spoken one.
    lastSpokenPromptCounter = -1;
    // Steps 2 and 3 share this tally. Left at 7 after step 2, it would let step 3 reach its goal
    // of 11 after only 4 more tiles.
    if (section >= 2)
        _matchCounters.anyLockedTiles = 0;
    if (progressBar != nullptr) {
        progressBar->appear(nullptr);
        progressBar->animateToTarget();
    }
    // Cleared last, so advances stay blocked until the new step and its counters are in place.
    stepGoalReached = false;
}

void TutorialSceneP::startCompletionBanner()
{
    // The closing line is spoken here, together with the banner, whereas the earlier steps speak
    // theirs as soon as the goal is met.
    setPrompt(TextKeys::tut_4_finish);
    talk(true);
    addBanner(LocManager::getInstance()->getText(TextKeys::tutTutorialComplete, ""), kCompletionHold,
        [this] { onCompletionFinished(); });
}

void TutorialSceneP::onCompletionFinished()
{
    stepRequest = true;
    // From the usual 1 this goes to 2, which neither prompt branch of advanceTutorialVersionB4
    // accepts, so no more chain prompts follow.
    ++promptCounter;
    snakeMayLeave = true;
    // Both counts are zeroed before saveGameState, which writes them into the run; the other way
    // round the finished totals would be stored.
    clearCounter = 0;
    _moveCount = 0;
    saveGameState();
    stepGoalReached = false;
}
