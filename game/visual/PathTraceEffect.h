// A stroke that runs along a polyline in an owner's DrawNode: a dot grows at the first point,
// the stroke runs to the last point, then (unless told to hold) its tail follows it there and
// the dot left at the end shrinks away, and it begins again. The tutorials trace a finger's
// route with it. Plain object, made with new and deleted by its owner, which clears the draw
// node before every update.
#pragma once

#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Color4F.h"
#include "engine/base/Vec2.h"
#include "game/visual/Timer.h"

namespace engine {
class DrawNode;
}

class PathTraceEffect {
public:
    // The draw node is not retained. A quarter of the loop goes to each phase; the pause holds
    // the whole line before its tail starts to follow; the delay comes once, before anything.
    // The path needs at least one point.
    PathTraceEffect(engine::DrawNode* drawNode, std::vector<engine::Vec2> points, float radius,
                    engine::Color4F color, float loopDuration, float pause, float delay);

    void setColor(engine::Color3B color);
    void update(float dt);

    int getPhase() const { return phase; }

    // While set nothing advances; set when the line is complete if holdAfterLine is.
    bool hold = false;
    // Keeps the completed line on screen until an owner clears hold.
    bool holdAfterLine = false;
    int loopCount = 0;

private:
    void advance(float dt);
    float phaseValue() const;
    void draw(float value);
    // Draws the part of a->b that lies before the limit along the path; running is the path
    // length before a.
    void drawPartial(engine::Vec2 a, engine::Vec2 b, float& running, float limit);
    void drawDot(engine::Vec2 at, float dotRadius);
    void nextPhase();

    Timer phaseTimer;
    Timer delayTimer;
    Timer pauseTimer;
    engine::DrawNode* drawNode = nullptr;
    int phase = 0;
    std::vector<engine::Vec2> points;
    float totalLength = 0.0f;
    float radius = 0.0f;
    engine::Color4F color;
};
