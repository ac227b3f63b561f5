// The lessons that wait for the player: a move, a resolution, an unsplit tile, a used power-up
// or a touch moves them on.
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include "game/ui/SimpleButton.h"
#include "game/visual/PathTraceEffect.h"

namespace {

bool stepWithin(int step, int first, int last)
{
    return step >= first && step <= last;
}

// How long the undo lesson's prompt stands before a resolution may replace it.
constexpr float kUndoPromptReadSeconds = 1.5f;

} // namespace

void ClassicGameScene::advanceTutorialOnResolution(bool hadPendingTiles)
{
    const int step = classicTutorialStep;
    // Told to undo, the player has nothing left to undo and the board is still closing in.
    if (step == 13 && countShownRowIndicators() + countShownColumnIndicators() >= 4 && !isUndoAvailable())
        showTutorialStep(isAnyPowerUpCharged() ? 12 : 11);
    // One move with the connected pair on the board is the whole lesson.
    if ((step == 40 || step == 41) && tutorialMoveCount >= 1)
        showTutorialStep(42);
    if (!stepWithin(step, 52, 54) || !hadPendingTiles || _promptAge <= kUndoPromptReadSeconds)
        return;
    // A move that matched cannot be undone; one that did not can, and the button says so.
    const bool undoOffered = _undoButton != nullptr && _undoButton->isEnabled();
    int next = step;
    if (step == 52)
        next = undoOffered ? 54 : 53;
    else if (step == 53 && undoOffered)
        next = 54;
    else if (step == 54 && !undoOffered)
        next = 53;
    if (next != step)
        showTutorialStep(next);
}

// The split lesson praises the first unsplit and asks for one more after the third; the
// explanation the player did not read last comes 1.5 s later.
void ClassicGameScene::onTileUnsplit(ArtifactTile* tile)
{
    BaseGameScene::onTileUnsplit(tile);
    const int step = classicTutorialStep;
    if ((step == 26 || step == 27) && (tutorialUnsplitCount == 0 || tutorialUnsplitCount == 2)) {
        const int other = step == 26 ? 27 : 26;
        showTutorialStep(tutorialUnsplitCount == 0 ? 28 : 29);
        classicTutorialStep = other;
        pendingTutorialStep = other;
    }
    ++tutorialUnsplitCount;
}

void ClassicGameScene::onPowerUpUsed(PowerUpType type)
{
    BaseGameScene::onPowerUpUsed(type);
    advanceTutorialOnPowerUse(type);
}

void ClassicGameScene::advanceTutorialOnPowerUse(PowerUpType type)
{
    const bool charged = isAnyPowerUpCharged();
    // The locked-board lesson pointed at the power-ups: with none left it goes back a step.
    if ((classicTutorialStep == 12 || classicTutorialStep == 14) && !charged)
        showTutorialStep(11);
    if ((pendingTutorialStep == 12 || pendingTutorialStep == 14) && !pendingTutorialStepTimer.isDone() && !charged)
        pendingTutorialStep = 11;
    if (!stepWithin(classicTutorialStep, 17, 22))
        return;
    // The lesson hands out kinds the player has not tried yet.
    tutorialPowerUpTypes.erase(std::remove(tutorialPowerUpTypes.begin(), tutorialPowerUpTypes.end(), type),
        tutorialPowerUpTypes.end());
    if (classicTutorialStep == 17 || classicTutorialStep == 18) {
        pendingTutorialStep = 20;
        showTutorialStep(19);
    } else if (classicTutorialStep == 20) {
        showTutorialStep(22);
    }
}

void ClassicGameScene::skipTutorialWait()
{
    Timer& wait = pendingTutorialStepTimer;
    if (pendingTutorialStep != 0 && !wait.isDone())
        wait.elapsed = wait.duration - 0.01f;
}

// Picking up the power-up the lesson gave skips its wait.
void ClassicGameScene::sceneTouchBeganHook()
{
    BaseGameScene::sceneTouchBeganHook();
    if (classicTutorialStep == 17)
        skipTutorialWait();
}

// Dragging a line while the split tiles are first pointed out skips to the explanation.
void ClassicGameScene::onTileDrag(ArtifactTile* tile, engine::Touch* touch)
{
    BaseGameScene::onTileDrag(tile, touch);
    if (classicTutorialStep == 24)
        skipTutorialWait();
}

// The trace from the prompt to the level line keeps the prompt's highlight colour.
void ClassicGameScene::recolourPrompt()
{
    BaseGameScene::recolourPrompt();
    if (pathTrace != nullptr)
        pathTrace->setColor(getPromptColour());
}
