// One stroke between two points, drawn afresh each frame into a DrawNode its owner clears: a
// dot grows at the start, a line shoots to the end, its tail runs after it, and the dot left
// at the end shrinks away; then the four phases begin again. Plain object, made with new and
// deleted by the effect that owns it and the DrawNode.
#pragma once

#include <functional>

#include "engine/base/Color4F.h"
#include "engine/base/Vec2.h"
#include "game/visual/Timer.h"

namespace engine {
class DrawNode;
}

class LineTracer {
public:
    static constexpr int kPhases = 4;

    // The draw node is not retained. A quarter of the duration goes to each phase; the delay
    // holds the first phase once, before the first loop.
    LineTracer(engine::DrawNode* drawNode, engine::Vec2 start, engine::Vec2 end, float radius, engine::Color4F color,
               float duration, float delay);

    void setPhase(int newPhase) { phase = newPhase; }
    // Moves on at most one phase and draws one shape; never clears the draw node.
    void update(float dt);

    int phase = 0;
    int loopCount = 0;
    // Runs after each completed loop, before that frame's drawing.
    std::function<void()> onLoop;

private:
    void advancePhase();
    // The phase's eased value: 0 to 1 in phases 0 and 1, 1 to 0 in phases 2 and 3.
    float phaseValue();
    void draw(float value);

    Timer phaseTimer;
    Timer delayTimer;
    engine::DrawNode* drawNode = nullptr;
    engine::Vec2 start;
    engine::Vec2 end;
    float radius = 0.0f;
    engine::Color4F color;
};
