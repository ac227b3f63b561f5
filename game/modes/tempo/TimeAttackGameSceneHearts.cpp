#include "game/modes/tempo/TimeAttackGameScene.h"

// Hearts are spent once the run's end and rescue are built.
void TimeAttackGameScene::removeHeart() {}
