// A point or direction in design pixels.
#pragma once

#include "engine/base/MathUtil.h"

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    // Declared without a value because Vec2 is still incomplete inside its own body; the constexpr
    // definitions after the struct supply the values.
    static const Vec2 ZERO;
    // The anchor points nodes use most.
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    // Anchors are fractions with y growing upward, so the top edge is y = 1.
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_MIDDLE;

    constexpr float dot(const Vec2& other) const { return x * other.x + y * other.y; }
    // Skips the square root: (3, 4) gives 25 here and 5 from length().
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const;
    float distance(const Vec2& other) const;

    // Leaves unit vectors and vectors too short to have a direction unchanged.
    void normalize();
    Vec2 getNormalized() const;

    // Per-component absolute tolerance; positions and anchors compare this way.
    constexpr bool equals(const Vec2& other) const
    {
        return MathUtil::nearlyEqual(x, other.x) && MathUtil::nearlyEqual(y, other.y);
    }
    // Equality with a tolerance is not transitive: a can equal b and b equal c while a differs
    // from c, so it cannot back a hash key.
    constexpr bool operator==(const Vec2& other) const { return equals(other); }

    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Callers must pass a non-zero s, as nothing checks it here.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(const Vec2& v) { x += v.x; y += v.y; return *this; }
    constexpr Vec2& operator-=(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
};

constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

// Inline gives the whole program one copy of each constant, however many sources include the
// header.
inline constexpr Vec2 Vec2::ZERO{};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

} // namespace engine
