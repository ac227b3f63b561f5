// A point or direction in three dimensions.
#pragma once

#include "engine/base/MathUtil.h"

namespace engine {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    // Gets its value after the struct, because a constexpr Vec3 cannot be defined while the type
    // is incomplete.
    static const Vec3 ZERO;

    constexpr float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Forwards to the member form: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32.
    static constexpr float dot(const Vec3& p, const Vec3& q) { return p.dot(q); }
    // The dot product of a vector with itself is the sum of its squares, so (1, 2, 2) gives 9 and
    // length() gives 3.
    constexpr float lengthSquared() const { return dot(*this); }
    float length() const;

    // dst = p x q; dst may be p or q.
    static void cross(const Vec3& p, const Vec3& q, Vec3* dst);
    // dst = p - q.
    static void subtract(const Vec3& p, const Vec3& q, Vec3* dst);

    // Leaves unit vectors and vectors too short to have a direction unchanged.
    void normalize();
    // Normalizes a copy, so the result has length 1 only if the vector was long enough to have a
    // direction.
    Vec3 getNormalized() const;

    // Each axis is compared on its own, so one axis out of tolerance makes the vectors unequal
    // however close the others are.
    constexpr bool equals(const Vec3& v) const
    {
        return MathUtil::nearlyEqual(x, v.x) && MathUtil::nearlyEqual(y, v.y) &&
               MathUtil::nearlyEqual(z, v.z);
    }
    constexpr bool operator==(const Vec3& v) const { return equals(v); }

    constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

inline constexpr Vec3 Vec3::ZERO{};

} // namespace engine
