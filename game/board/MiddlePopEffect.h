#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "game/board/TileEffectNode.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// A square in the middle of a cleared run that pops 1 -> 2 -> 0.5 -> 1 over the duration, back to
// back until the repeat window (counted from the end of the first pop) has passed; the pop then
// running completes and the effect ends. The orientation, delay flag and the two unnamed floats
// are taken for the callers' sake and change nothing.
class MiddlePopEffect : public TileEffectNode {
public:
    MiddlePopEffect(bool horizontal, const engine::Size& size, engine::Color3B colour, bool delayed, float x, float y,
        float anchorX, float anchorY, float, float, float duration, float repeatWindow);
    ~MiddlePopEffect() override;

    bool init() override;
    void update(float dt) override;

private:
    RectangleSprite* _square = nullptr;
    bool _repeatArmed = false;
    Timer _repeat;
    PhaseTimer _pop;
};
