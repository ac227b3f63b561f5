#include "game/ui/LineTracer.h"

#include <algorithm>

#include "engine/content/DrawNode.h"

namespace {

// The tip never sits exactly on the start, so a line phase always has a direction.
constexpr float kLeastReach = 0.00125f;
constexpr unsigned int kDotSegments = 16;

}  // namespace

LineTracer::LineTracer(engine::DrawNode* drawNodeIn, engine::Vec2 startIn, engine::Vec2 endIn, float radiusIn,
                       engine::Color4F colorIn, float duration, float delay)
    : drawNode(drawNodeIn), start(startIn), end(endIn), radius(radiusIn), color(colorIn)
{
    phaseTimer.restart(duration * 0.25f);
    delayTimer.setDuration(delay);
}

void LineTracer::update(float dt)
{
    if (delayTimer.updateAndCheck(dt))
        phaseTimer.update(dt);
    if (phaseTimer.isDone())
        advancePhase();
    draw(phaseValue());
}

void LineTracer::advancePhase()
{
    // The timer clamped at its end, so the next phase starts from nothing.
    phaseTimer.elapsed -= phaseTimer.duration;
    if (++phase < kPhases)
        return;
    phase = 0;
    ++loopCount;
    if (onLoop)
        onLoop();
}

float LineTracer::phaseValue()
{
    // A phase without length is drawn at its start, not at its end as Timer's progress says.
    const float p = phaseTimer.duration > 0.0f ? std::clamp(phaseTimer.getProgress(), 0.0f, 1.0f) : 0.0f;
    // Quadratic-out from 0 to 1, and back down from 1 to 0 in the retreating phases. Worked
    // out directly: a tween would seek by whole milliseconds.
    const float rest = 1.0f - p;
    return phase < 2 ? 1.0f - rest * rest : rest * rest;
}

void LineTracer::draw(float value)
{
    if (drawNode == nullptr)
        return;
    const bool outward = phase < 2;
    const engine::Vec2 from = outward ? start : end;
    const engine::Vec2 to = outward ? end : start;
    if (phase == 0 || phase == 3) {
        drawNode->drawSolidCircleScaled(from, value * radius, 0.0f, kDotSegments, 1.0f, 1.0f, color);
        return;
    }
    const engine::Vec2 tip = from + (to - from) * std::max(value, kLeastReach);
    // A line without length has no direction for its band; what it shows is its round end.
    if (tip == from)
        drawNode->drawSolidCircleScaled(from, radius, 0.0f, kDotSegments, 1.0f, 1.0f, color);
    else
        drawNode->drawSegment(from, tip, radius, color);
}
