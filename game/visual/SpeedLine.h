// One streak beside the speed-change banner's number: a bar that grows down from its top edge,
// then whose top edge runs down to its bottom edge, then pauses and begins again. Turned by 180
// degrees it runs upwards. Lives as a child of the banner, which steps it.
#pragma once

#include "engine/base/Color3B.h"
#include "engine/scene/Node.h"
#include "game/visual/Timer.h"

class RectangleSprite;

class SpeedLine : public engine::Node {
public:
    // The bar is 4 L wide and 0.85 T long and hangs down from y = 2 L; a cycle is the grow and
    // the shrink, half each.
    SpeedLine(bool flipped, engine::Color3B color, float lengthUnit, float length, float delay, float cycleDuration,
              float pause);
    ~SpeedLine() override;

    void update(float dt) override;

    RectangleSprite* getBar() const { return bar; }

private:
    void hangFromTop();

    RectangleSprite* bar = nullptr;
    Timer delayTimer;
    Timer growTimer;
    Timer shrinkTimer;
    Timer pauseTimer;
    float lengthUnit = 0.0f;
};
