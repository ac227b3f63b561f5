#pragma once

#include "engine/scene/Node.h"

class RectangleSprite;

// The thin charge bar under the power-up boxes: a white base over a dark drop shadow, and a
// black fill that grows from the left.
class PowerUpProgress : public engine::Node {
public:
    PowerUpProgress();
    ~PowerUpProgress() override;

    using engine::Node::init;
    // The bar is one grid unit thick; false when a rectangle cannot be made.
    bool init(float width);
    // 0 empty, 1 the full width.
    void setProgress(float fraction);

private:
    RectangleSprite* _shadow = nullptr;
    RectangleSprite* _base = nullptr;
    RectangleSprite* _fill = nullptr;
};
