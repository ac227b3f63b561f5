#pragma once

#include <vector>

#include "engine/base/Vec2.h"
#include "game/board/BackgroundVFX.h"
#include "game/board/FrameRateWatch.h"
#include "game/visual/Timer.h"

// The plain background matrix: a flash sends a bright ring spreading from its point across the
// squares; between waves they fade out. A device too slow for it keeps only every other square.
class LightMatrix : public BackgroundVFX {
public:
    LightMatrix();
    ~LightMatrix() override;

    bool init(const engine::Rect& exclusion) override;
    void setSplitColors(engine::Color3B below, engine::Color3B above, float splitY) override;
    // The shape is not used: this matrix's wave is always a ring.
    void flash(int shape, engine::Color3B colour, float x, float y) override;
    void update(float dt) override;

private:
    void hideDenseSquares();

    FrameRateWatch _rateWatch;
    std::vector<RectangleSprite*> _squares;
    std::vector<RectangleSprite*> _denseSquares;
    Timer _wave;
    int _columns = 0;
    int _rows = 0;
    engine::Vec2 _centre;
};
