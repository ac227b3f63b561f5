// A rotation: angle t about unit axis n is (n sin(t/2), cos(t/2)).
#pragma once

namespace engine {

class Mat4;
struct Vec3;

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // angle in radians; the axis need not be unit length.
    Quaternion(const Vec3& axis, float angle);

    static const Quaternion IDENTITY;

    // The rotation part of m; dst is left as it was when m has a vanishing axis.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    // Leaves unit quaternions and ones too short to scale reliably unchanged.
    void normalize();

    constexpr bool operator==(const Quaternion& q) const = default;
};

inline constexpr Quaternion Quaternion::IDENTITY{};

} // namespace engine
