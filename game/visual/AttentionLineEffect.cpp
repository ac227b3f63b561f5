/*
 * Draws a ring through LineTracers that share one draw node. The public constructors first run the
 * private one, which makes that node, and then add a tracer per stroke; update wipes the node and
 * steps them all. The first tracer stands for the whole ring in the loop count and the loop
 * callback. Reaching the loop limit only changes what isFinished reports; update carries on
 * regardless.
 */
#include "game/visual/AttentionLineEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/content/DrawNode.h"
#include "game/ui/LineTracer.h"

namespace {

// The ring's loop count is read from its first stroke, so there is always one.
int strokeCount(int count)
{
    // A count of 0 or less becomes 1, since front() on an empty tracer list would be undefined.
    return std::max(count, 1);
}

double strokeAngle(int i, int count)
{
    // Four strokes give 0, π/2, π and 3π/2; the casts keep i / count from being an integer
    // division.
    return static_cast<double>(i) / static_cast<double>(count) * 2.0 * std::numbers::pi;
}

}  // namespace

AttentionLineEffect::AttentionLineEffect(int loopLimitIn) : loopLimit(loopLimitIn)
{
    engine::Node::init();
    drawNode = engine::DrawNode::create(2.0f);
    addChild(drawNode);
}

AttentionLineEffect::AttentionLineEffect(int count, int loopLimitIn, engine::Vec2 centre, float innerDiameter,
                                         float outerDiameter, float radius, float duration, engine::Color4F color,
                                         float angleOffset)
    : AttentionLineEffect(loopLimitIn)
{
    count = strokeCount(count);
    for (int i = 0; i < count; ++i) {
        const auto a = static_cast<float>(strokeAngle(i, count) + angleOffset);
        const engine::Vec2 direction = engine::Vec2(std::cos(a), std::sin(a)).getNormalized();
        // Diameters are halved here: 100 and 160 start the stroke 50 from the centre and make it
        // 30 long.
        const engine::Vec2 start = centre + direction * (innerDiameter * 0.5f);
        addStroke(start, start + direction * ((outerDiameter - innerDiameter) * 0.5f), radius, duration, color);
    }
}

AttentionLineEffect::AttentionLineEffect(int count, engine::Size inner, engine::Size outer, int loopLimitIn,
                                         engine::Vec2 centre, float radius, float duration, engine::Color4F color)
    : AttentionLineEffect(loopLimitIn)
{
    count = strokeCount(count);
    for (int i = 0; i < count; ++i) {
        const auto a = static_cast<float>(strokeAngle(i, count));
        // One angle serves both boxes, so the stroke stays on a ray from the centre even when
        // their proportions differ.
        addStroke(centre + getBoxEdgePoint(inner, a), centre + getBoxEdgePoint(outer, a), radius, duration, color);
    }
}

AttentionLineEffect::~AttentionLineEffect()
{
    // The tracers are plain heap objects owned here; the draw node is a child and is not deleted.
    for (LineTracer* tracer : tracers)
        delete tracer;
}

void AttentionLineEffect::addStroke(engine::Vec2 start, engine::Vec2 end, float radius, float duration,
                                    engine::Color4F color)
{
    tracers.push_back(new LineTracer(drawNode, start, end, radius, color, duration, 0.0f));
    // A stroke may run left or down, hence the minimum and absolute values. From (0, 0) to (30,
    // -10) with radius 2, the box starts at (-2, -12) and measures 34 x 14.
    const engine::Rect stroke(std::min(start.x, end.x) - radius, std::min(start.y, end.y) - radius,
                              std::abs(end.x - start.x) + 2.0f * radius, std::abs(end.y - start.y) + 2.0f * radius);
    // The first stroke sets the box outright, so the default rectangle takes no part in the union.
    reach = tracers.size() == 1 ? stroke : reach.unionWith(stroke);
}

engine::Vec2 AttentionLineEffect::getBoxEdgePoint(engine::Size size, float theta)
{
    constexpr auto pi = std::numbers::pi_v<float>;
    // An infinite angle would never leave the loops below.
    if (!std::isfinite(theta))
        theta = 0.0f;
    while (theta > pi)
        theta -= 2.0f * pi;
    while (theta < -pi)
        theta += 2.0f * pi;
    const float w = size.width;
    const float h = size.height;
    // The angle of the box's corner, which decides the side the ray meets. For 200 x 100 it is
    // about 0.46: theta 0 gives (100, 0), and π/2 lies past it and gives about (0, -50).
    const float alpha = std::atan2(h, w);
    const float t = std::tan(theta);
    if (theta > -alpha && theta <= alpha)
        return {w / 2, -(w / 2) * t};
    if (theta > alpha && theta <= pi - alpha)
        return {h / (2 * t), -h / 2};
    if (theta > -(pi - alpha) && theta <= -alpha)
        return {-h / (2 * t), h / 2};
    return {-w / 2, (w / 2) * t};
}

void AttentionLineEffect::update(float dt)
{
    drawNode->clear();
    for (LineTracer* tracer : tracers)
        tracer->update(dt);
}

void AttentionLineEffect::clear()
{
    drawNode->clear();
}

int AttentionLineEffect::getLoopCount() const
{
    return tracers.front()->loopCount;
}

bool AttentionLineEffect::isFinished() const
{
    return loopLimit > 0 && getLoopCount() >= loopLimit;
}

void AttentionLineEffect::finishAfterThisLoop()
{
    // With 3 loops counted the limit becomes 4. It replaces the earlier limit, and a call made a
    // loop later moves it on again.
    loopLimit = getLoopCount() + 1;
}

void AttentionLineEffect::setOnLoop(std::function<void()> onLoop)
{
    tracers.front()->onLoop = std::move(onLoop);
}
