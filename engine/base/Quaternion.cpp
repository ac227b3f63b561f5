/*
 * Builds quaternions from an axis and angle or from a matrix, and rescales them to unit length.
 * Matrix extraction is left to Mat4::getRotation, whose success flag is dropped here.
 */
#include "engine/base/Quaternion.h"

#include "engine/base/Mat4.h"
#include "engine/base/MathUtil.h"
#include "engine/base/Vec3.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kMinNormalizableQuaternionLength = 1e-6f;
} // namespace

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    Vec3 n(axis);
    // Normalises a copy, since the sine must scale a unit axis for the quaternion to have unit
    // length.
    n.normalize();
    const float halfAngle = angle * 0.5f;
    const float s = std::sin(halfAngle);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
    w = std::cos(halfAngle);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst)
{
    m.getRotation(dst);
}

void Quaternion::normalize()
{
    const float k = MathUtil::normalizationFactor(x * x + y * y + z * z + w * w, kMinNormalizableQuaternionLength);
    x *= k;
    y *= k;
    z *= k;
    w *= k;
}

} // namespace engine
