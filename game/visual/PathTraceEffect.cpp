/*
 * Draws a looping stroke in four phases that share one timer: a growing dot, a line running out,
 * its tail following, and a shrinking dot. Each update advances the timers, draws the current
 * phase and only then moves to the next, so the final state of a phase is drawn before it changes.
 * The delay, the pause and the hold flag stop the phase timer but not the drawing.
 */
#include "game/visual/PathTraceEffect.h"

#include <algorithm>
#include <utility>

#include "engine/content/DrawNode.h"

namespace {

constexpr unsigned int kDotSegments = 16;

}  // namespace

PathTraceEffect::PathTraceEffect(engine::DrawNode* drawNodeIn, std::vector<engine::Vec2> pointsIn, float radiusIn,
                                 engine::Color4F colorIn, float loopDuration, float pause, float delay)
    : drawNode(drawNodeIn), points(std::move(pointsIn)), radius(radiusIn), color(colorIn)
{
    phaseTimer.restart(loopDuration * 0.25f);
    delayTimer.setDuration(delay);
    // Counts as over until the completed line restarts it.
    pauseTimer.setIdle(pause);
    // Drawing reads the first and last point without a check, so the path must never be empty.
    if (points.empty())
        points.push_back(engine::Vec2::ZERO);
    for (std::size_t i = 1; i < points.size(); ++i)
        totalLength += points[i - 1].distance(points[i]);
}

void PathTraceEffect::setColor(engine::Color3B colorIn)
{
    color = engine::Color4F(colorIn, 1.0f);
}

void PathTraceEffect::update(float dt)
{
    advance(dt);
    draw(phaseValue());
    if (phaseTimer.isDone() && pauseTimer.isDone() && !hold)
        nextPhase();
}

void PathTraceEffect::advance(float dt)
{
    // The pause is not counted while the delay runs.
    if (!delayTimer.updateAndCheck(dt) || !pauseTimer.updateAndCheck(dt) || hold)
        return;
    // The pause may start only in the frame that completes the line. When it ends, this code runs
    // again with the timer still done, and without the earlier state the pause would start over
    // each time.
    const bool wasDone = phaseTimer.isDone();
    phaseTimer.update(dt);
    if (!wasDone && phaseTimer.isDone() && phase == 1 && pauseTimer.duration > 0.0f)
        pauseTimer.reset();
}

float PathTraceEffect::phaseValue() const
{
    // With a zero duration p stays 0, so the first two phases give 0 and the last two give 1.
    const float p = phaseTimer.duration > 0.0f ? std::clamp(phaseTimer.getProgress(), 0.0f, 1.0f) : 0.0f;
    const float rest = 1.0f - p;
    // Growing phases rise from 0 to 1 and the others fall from 1 to 0, all fastest at the start: p
    // = 0.5 gives 0.75 or 0.25.
    return phase < 2 ? 1.0f - rest * rest : rest * rest;
}

void PathTraceEffect::draw(float value)
{
    if (drawNode == nullptr)
        return;
    // For segments of 30 and 70 and a value of 0.5 the limit is 50: the first segment is drawn
    // whole and the second for 20.
    const float limit = value * totalLength;
    float running = 0.0f;
    switch (phase) {
    case 0:
        drawDot(points.front(), value * radius);
        break;
    case 1:
        for (std::size_t i = 1; i < points.size(); ++i)
            drawPartial(points[i - 1], points[i], running, limit);
        break;
    case 2:
        // Walks back from the last point, so the falling limit keeps the part nearest the end and
        // the tail appears to follow.
        for (std::size_t i = points.size() - 1; i > 0; --i)
            drawPartial(points[i], points[i - 1], running, limit);
        drawDot(points.back(), radius);
        break;
    default:
        drawDot(points.back(), value * radius);
        break;
    }
}

void PathTraceEffect::drawPartial(engine::Vec2 a, engine::Vec2 b, float& running, float limit)
{
    const float length = a.distance(b);
    // A repeated point has no direction to draw a band along; its neighbours' round ends
    // already cover it.
    if (length <= 0.0f)
        return;
    if (running + length < limit)
        drawNode->drawSegment(a, b, radius, color);
    else if (running < limit)
        drawNode->drawSegment(a, a + (b - a).getNormalized() * (limit - running), radius, color);
    // Counted even when nothing was drawn, because the next segment's place along the path depends
    // on it.
    running += length;
}

void PathTraceEffect::drawDot(engine::Vec2 at, float dotRadius)
{
    drawNode->drawSolidCircleScaled(at, dotRadius, 0.0f, kDotSegments, 1.0f, 1.0f, color);
}

void PathTraceEffect::nextPhase()
{
    // The timer clamped at its end, so the next phase starts from nothing.
    phaseTimer.elapsed -= phaseTimer.duration;
    // Phase 2 starts at value 1, which draws the whole line, so holding from here keeps it
    // complete on screen.
    if (phase == 1)
        hold = holdAfterLine;
    if (++phase < 4)
        return;
    phase = 0;
    ++loopCount;
}
