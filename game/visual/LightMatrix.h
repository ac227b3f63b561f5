#pragma once

#include <vector>

#include "game/visual/BackgroundVFX.h"

// The plain background matrix: a flash sends a bright ring spreading from its point across the
// squares; between waves they fade out. A device too slow for it keeps only every other square.
class LightMatrix : public BackgroundVFX {
public:
    LightMatrix();
    ~LightMatrix() override;

    using engine::Node::init;

    bool init(const engine::Rect& exclusion) override;
    void setSplitColors(engine::Color3B below, engine::Color3B above, float splitY) override;
    // The shape is not used: this matrix's wave is always a ring.
    void flash(int shape, engine::Color3B colour, float x, float y) override;
    void update(float dt) override;

private:
    std::vector<RectangleSprite*> _squares;
    bool _fading = true;  // some square is still lit
};
