// An axis-aligned rectangle; the origin is the minimum corner while the size is positive.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    static const Rect ZERO;

    // Stored as given: a negative size is kept, not flipped.
    constexpr void setRect(float x, float y, float width, float height)
    {
        origin = Vec2(x, y);
        size = Size(width, height);
    }

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // All four edges belong to the rectangle, so touches on a border still hit.
    constexpr bool containsPoint(const Vec2& p) const
    {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }

    // The smallest rectangle holding both (of positive sizes).
    constexpr Rect unionWith(const Rect& r) const
    {
        const float minX = getMinX() < r.getMinX() ? getMinX() : r.getMinX();
        const float minY = getMinY() < r.getMinY() ? getMinY() : r.getMinY();
        const float maxX = getMaxX() > r.getMaxX() ? getMaxX() : r.getMaxX();
        const float maxY = getMaxY() > r.getMaxY() ? getMaxY() : r.getMaxY();
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }

    constexpr bool equals(const Rect& r) const { return origin.equals(r.origin) && size.equals(r.size); }
    constexpr bool operator==(const Rect& r) const { return equals(r); }
};

inline constexpr Rect Rect::ZERO{};

} // namespace engine
