/*
 * Adds up, in pixels, the area of the triangles drawn in a frame, each cut to the visible
 * rectangle first, and relates the sum to the window's size. beginFrame sets the rectangle and the
 * scale and zeroes the sum, so it comes before the frame's first addTriangle; getOverdraw can be
 * read at any point after.
 */
#include "engine/renderer/OverdrawCounter.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "engine/base/Vec3.h"

namespace engine {

namespace {

struct Point {
    float x;
    float y;
};

// Room for a triangle cut by four edges.
using Polygon = std::array<Point, 8>;

// Sutherland-Hodgman: keeps the part of the polygon where `inside` holds, cutting each edge
// that crosses the line at `along` on axis `axis` (0 x, 1 y).
template <typename Inside>
std::size_t cut(const Polygon& in, std::size_t count, Polygon& out, int axis, float along, Inside inside)
{
    std::size_t made = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Point& from = in[i];
        const Point& to = in[(i + 1) % count];
        const float fromValue = axis == 0 ? from.x : from.y;
        const float toValue = axis == 0 ? to.x : to.y;
        const bool fromIn = inside(fromValue);
        const bool toIn = inside(toValue);
        if (fromIn)
            out[made++] = from;
        // The two values lie on different sides of the line, so they differ and the divisor is not
        // zero. From x -10 to x 30 with the line at 0, t is 10 / 40 = 0.25.
        if (fromIn != toIn) {
            const float t = (along - fromValue) / (toValue - fromValue);
            out[made++] = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
        }
    }
    return made;
}

double areaOf(const Polygon& polygon, std::size_t count)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % count];
        // Shoelace formula: (0,0), (10,0), (0,10) sum to 100, an area of 50. The sum's sign
        // follows the winding, which fabs removes.
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(twice) / 2.0;
}

}  // namespace

void OverdrawCounter::beginFrame(const Rect& visible, float pixelsPerPoint)
{
    _visible = visible;
    _pixelsPerPoint = pixelsPerPoint;
    _shaded = 0.0;
}

void OverdrawCounter::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const float left = _visible.getMinX();
    const float right = _visible.getMaxX();
    const float bottom = _visible.getMinY();
    const float top = _visible.getMaxY();
    Polygon first{};
    Polygon second{};
    first[0] = {a.x, a.y};
    first[1] = {b.x, b.y};
    first[2] = {c.x, c.y};
    std::size_t count = 3;
    // The two arrays take turns as input and output, and after four cuts the result is back in
    // `first`. A triangle wholly outside passes through the remaining cuts with a count of 0.
    count = cut(first, count, second, 0, left, [left](float v) { return v >= left; });
    count = cut(second, count, first, 0, right, [right](float v) { return v <= right; });
    count = cut(first, count, second, 1, bottom, [bottom](float v) { return v >= bottom; });
    count = cut(second, count, first, 1, top, [top](float v) { return v <= top; });
    if (count >= 3)
        _shaded += areaOf(first, count) * _pixelsPerPoint * _pixelsPerPoint;
}

double OverdrawCounter::getOverdraw() const
{
    const double side = _pixelsPerPoint;
    const double window = static_cast<double>(_visible.size.width) * _visible.size.height * side * side;
    // An empty window gives 0 instead of a division by zero.
    return window > 0.0 ? _shaded / window : 0.0;
}

}  // namespace engine
