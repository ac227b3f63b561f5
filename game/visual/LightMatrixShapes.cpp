/*
 * Spreads a growing outline over a grid of squares, each with its own hold and fade timers. A
 * flash stores the shape and marks every square fresh. While the wave runs, each update measures
 * every square's distance to the outline, lets light decide whether to brighten it, and then steps
 * its timers. After the wave only the stepping goes on, until no timer is running and the dark
 * squares are hidden.
 */
#include "game/visual/LightMatrixShapes.h"

#include <algorithm>
#include <cmath>

#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr float kHoldSeconds = 0.25f;
constexpr float kFadeSeconds = 0.5f;
constexpr float kSqrt3 = 1.7320508f;
constexpr float kDegrees = 3.14159265f / 180.0f;

// To the segment AB; a segment of one point is that point.
float distanceToSegment(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b)
{
    const engine::Vec2 ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    // Avoids a division by zero that does come up: at c = 0 the triangle and the hexagon shrink to
    // a single point.
    if (lengthSquared == 0.0f)
        return p.distance(a);
    // How far along AB the nearest point lies, as a fraction: for A (0, 0), B (10, 0) and P (4, 3)
    // it is 0.4, so the nearest point is (4, 0) and the distance 3.
    const float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared;
    if (t <= 0.0f)
        return p.distance(a);
    if (t >= 1.0f)
        return p.distance(b);
    return p.distance(a + ab * t);
}

}  // namespace

LightMatrixShapes::LightMatrixShapes()
    : _fadeCurve(tweeny::from(1.0f).to(0.0f).during(1000).via(tweeny::easing::quadraticOut))
{
}

LightMatrixShapes::~LightMatrixShapes()
{
    // Only the records made in init are deleted here, not the sprites they point to.
    for (Square* square : _squares)
        delete square;
}

bool LightMatrixShapes::init(const engine::Rect& exclusion)
{
    if (!engine::Node::init())
        return false;
    startMatrix(exclusion, [this](RectangleSprite* sprite) {
        auto* square = new Square;
        square->sprite = sprite;
        square->hold.setDuration(kHoldSeconds);
        // Both timers start out finished, so a square that has never been lit has nothing to step.
        square->hold.finish();
        square->fade.setDuration(kFadeSeconds);
        square->fade.finish();
        _squares.push_back(square);
    });
    return true;
}

void LightMatrixShapes::setSplitColors(engine::Color3B below, engine::Color3B above, float splitY)
{
    for (Square* square : _squares)
        square->sprite->setColor(square->sprite->getPositionY() < splitY ? below : above);
}

void LightMatrixShapes::flash(int shape, engine::Color3B colour, float x, float y)
{
    _shape = shape;
    for (Square* square : _squares) {
        square->sprite->setColor(colour);
        square->sprite->setVisible(true);
        // Ends what is left of the previous trail. The fresh mark then makes the first light call
        // take effect even if the square is still brighter than the new wave would make it.
        square->hold.finish();
        square->fade.finish();
        square->risen = false;
        square->fresh = true;
    }
    restartWave(x, y);
}

void LightMatrixShapes::prepareHexagon(float c)
{
    const engine::Size frame = frameSize();
    // At c = 0.5 on a frame 1000 high the radius is 600. The first corner is at 30 degrees and the
    // second at 90, so the hexagon stands on a point.
    const float radius = 3.0f * c * 0.4f * frame.height;
    for (int corner = 0; corner < 6; ++corner) {
        const float angle = (30.0f + 60.0f * static_cast<float>(corner)) * kDegrees;
        // Each corner takes two slots, x at the even index and y at the odd one.
        _hexagonCorners[static_cast<std::size_t>(2 * corner)] = 0.5f * frame.width + radius * std::cos(angle);
        _hexagonCorners[static_cast<std::size_t>(2 * corner + 1)] = 0.335f * frame.height + radius * std::sin(angle);
    }
}

float LightMatrixShapes::distanceToOutline(const engine::Vec2& p, float c)
{
    const engine::Size frame = frameSize();
    const float w = frame.width;
    const float h = frame.height;
    switch (_shape) {
    case 0: {
        // The outline meets the frame's edges at c = 0.8 and then runs past them.
        const float halfWidth = 1.25f * c * w / 2;
        const float halfHeight = 1.25f * c * h / 2;
        // Positive inside the rectangle and negative outside, where it is the largest overshoot
        // past a side: a point 3 beyond the right side and 4 above the top counts as 4 away.
        const float inside = std::min({p.x - (w / 2 - halfWidth), (w / 2 + halfWidth) - p.x,
            p.y - (h / 2 - halfHeight), (h / 2 + halfHeight) - p.y});
        return std::fabs(inside);
    }
    case 1: {
        // This factor enters the side once and the height twice, so the triangle is equilateral
        // only at c = 1/3. At c = 2/3 the side has doubled and the height has quadrupled.
        const float k = 3.0f * c;
        const float side = std::min(2.0f * h / kSqrt3, w) * k;
        const float height = side * (kSqrt3 / 2) * k;
        const engine::Vec2 left(w / 2 - side / 2, 0.3f * h - 0.3f * height);
        const engine::Vec2 right(w / 2 + side / 2, 0.3f * h - 0.3f * height);
        const engine::Vec2 apex(w / 2, 0.3f * h + 0.7f * height);
        return std::min({distanceToSegment(p, left, right), distanceToSegment(p, right, apex),
            distanceToSegment(p, apex, left)});
    }
    case 3: {
        float nearest = INFINITY;
        for (std::size_t corner = 0; corner < 6; ++corner) {
            const std::size_t next = (corner + 1) % 6;
            const engine::Vec2 a(_hexagonCorners[2 * corner], _hexagonCorners[2 * corner + 1]);
            const engine::Vec2 b(_hexagonCorners[2 * next], _hexagonCorners[2 * next + 1]);
            nearest = std::min(nearest, distanceToSegment(p, a, b));
        }
        return nearest;
    }
    default:
        // Shape 2, the starting value, also lands here; the radius ends at 0.8 of the frame's
        // longer side.
        return std::fabs(p.distance(_centre) - 0.8f * c * std::max(w, h));
    }
}

void LightMatrixShapes::light(Square& square, float distance, float span)
{
    // Brightness falls to nothing a quarter of the span from the outline: with a span of 800, a
    // square 100 away has f = 0.5, and one 200 or more away gets 0.
    const float f = std::clamp(distance / (span / 4), 0.0f, 1.0f);
    const int brightness = std::min(static_cast<int>((1.0f - easeOutCubicUnit(f)) * 255.0f), 255);
    // A square keeps its brightest moment: a fainter pass, or any pass after its hold, leaves it
    // fading.
    if (!square.fresh && !(brightness >= square.sprite->getOpacity() && !square.risen))
        return;
    square.sprite->setOpacity(static_cast<uint8_t>(std::max(brightness, 0)));
    // The fade scales this stored peak. Both timers restart on each accepted pass, equal
    // brightness included, so the hold counts from the brightest moment and not from the first
    // glimmer.
    square.target = brightness;
    square.fade.reset();
    square.hold.reset();
    square.risen = false;
    square.fresh = false;
}

void LightMatrixShapes::step(Square& square, float dt)
{
    if (!square.hold.isDone()) {
        square.hold.update(dt);
        // From here until the next flash, light leaves this square alone. The fade takes its first
        // step in the next frame.
        if (square.hold.isDone())
            square.risen = true;
        return;
    }
    if (square.fade.isDone())
        return;
    square.fade.update(dt);
    const float u = std::clamp(square.fade.getProgress(), 0.0f, 1.0f);
    // A target of 200 with the curve at 0.25 gives an opacity of 50.
    const int opacity = static_cast<int>(static_cast<float>(square.target) * seekTween(_fadeCurve, u));
    square.sprite->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
}

void LightMatrixShapes::update(float dt)
{
    watchFrameRate(dt);
    if (!_wave.isDone()) {
        _wave.update(dt);
        _settled = false;
        const float c = easeOutQuadUnit(_wave.getProgress());
        const engine::Size frame = frameSize();
        const float span = std::max(frame.width, frame.height);
        // The corners must be refreshed before the loop, where the distance to each square reads
        // them.
        if (_shape == 3)
            prepareHexagon(c);
        for (Square* square : _squares)
            light(*square, distanceToOutline(square->sprite->getPosition(), c), span);
    } else if (_settled) {
        return;
    }
    // Once every square has faded out, nothing moves until the next wave: a screen at rest skips
    // the pass over them.
    bool moving = false;
    for (Square* square : _squares) {
        step(*square, dt);
        moving = moving || !square->hold.isDone() || !square->fade.isDone();
    }
    // A square whose hold has just ended still has its whole fade ahead, so it counts as moving
    // and the pass cannot stop between the two.
    _settled = !moving;
    if (_settled)
        hideDarkSquares();
}
