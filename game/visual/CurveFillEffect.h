#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "game/visual/TileEffectNode.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// A bar that grows in from (x, y) in its direction (0 right, 1 left, 2 up, 3 down) and then
// retracts towards its far end, the whole run lasting about twice the duration.
class CurveFillEffect : public TileEffectNode {
public:
    CurveFillEffect(int direction, const engine::Size& size, engine::Color3B colour, float x, float y, float duration);
    ~CurveFillEffect() override;

    bool init() override;
    void update(float dt) override;

private:
    bool _horizontal = true;
    RectangleSprite* _bar = nullptr;
    engine::Vec2 _firstAnchor;
    engine::Vec2 _secondAnchor;
    engine::Vec2 _secondPosition;
    Timer _grow;
    Timer _shrink;
};
