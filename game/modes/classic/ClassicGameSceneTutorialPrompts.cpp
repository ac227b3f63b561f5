#include "game/modes/classic/ClassicGameScene.h"

// The prompts of each step come with the classic tutorial; until then a step is only recorded.
void ClassicGameScene::showTutorialStep(int step)
{
    classicTutorialStep = step;
}

void ClassicGameScene::applyTutorialStartRules() {}

void ClassicGameScene::updatePendingTutorialStep(float /*dt*/) {}
