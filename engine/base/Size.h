// A width and height in design pixels; negative values pass through unchecked.
#pragma once

#include "engine/base/MathUtil.h"
#include "engine/base/Vec2.h"

namespace engine {

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, so a Vec2 does not turn into a Size unnoticed in a call or an assignment.
    constexpr explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    static const Size ZERO;

    constexpr void setSize(float w, float h)
    {
        width = w;
        height = h;
    }

    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float k) const { return {width * k, height * k}; }
    constexpr Size operator/(float k) const { return {width / k, height / k}; }
    // The per-axis scale that maps s onto this size.
    constexpr Size operator/(const Size& s) const { return {width / s.width, height / s.height}; }

    // Both axes must pass nearlyEqual, and == gives the same answer. Code that needs an exact
    // match must compare the fields itself.
    constexpr bool equals(const Size& s) const
    {
        return MathUtil::nearlyEqual(width, s.width) && MathUtil::nearlyEqual(height, s.height);
    }
    constexpr bool operator==(const Size& s) const { return equals(s); }
};

// Defined outside the struct because Size is still incomplete inside its own body; inline lets
// each file that includes this header share one definition.
inline constexpr Size Size::ZERO{};

} // namespace engine
