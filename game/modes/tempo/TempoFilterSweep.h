// The tween a tempo run sweeps the music's "GameFilterPct" along; the frame loop seeks it over
// the filter timer, and whoever starts a sweep gives it a new one.
#pragma once

#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/visual/Tweens.h"

struct TimeAttackGameScene::FilterSweep {
    FloatTween tween;
};
