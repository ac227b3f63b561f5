/*
 * Computes the out-of-line Vec3 operations, handing the cross product and the normalization factor
 * to MathUtil.
 */
#include "engine/base/Vec3.h"

#include "engine/base/MathUtil.h"

#include <cmath>

namespace engine {

float Vec3::length() const
{
    return std::sqrt(lengthSquared());
}

void Vec3::cross(const Vec3& p, const Vec3& q, Vec3* dst)
{
    // The operands are copied to arrays and the result is built in r, so writing *dst last cannot
    // disturb p or q.
    const float a[3] = {p.x, p.y, p.z};
    const float b[3] = {q.x, q.y, q.z};
    float r[3];
    MathUtil::crossVec3(a, b, r);
    *dst = Vec3(r[0], r[1], r[2]);
}

void Vec3::subtract(const Vec3& p, const Vec3& q, Vec3* dst)
{
    *dst = p - q;
}

void Vec3::normalize()
{
    const float k = MathUtil::normalizationFactor(lengthSquared(), MathUtil::kMinNormalizableVectorLength);
    x *= k;
    y *= k;
    z *= k;
}

Vec3 Vec3::getNormalized() const
{
    Vec3 v(*this);
    v.normalize();
    return v;
}

} // namespace engine
