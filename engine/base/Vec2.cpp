/*
 * Computes the out-of-line Vec2 operations; length and distance take the root of lengthSquared(),
 * and normalize() scales both components by one factor from MathUtil.
 */
#include "engine/base/Vec2.h"

#include "engine/base/MathUtil.h"

#include <cmath>

namespace engine {

float Vec2::length() const
{
    return std::sqrt(lengthSquared());
}

float Vec2::distance(const Vec2& other) const
{
    return (other - *this).length();
}

void Vec2::normalize()
{
    const float k = MathUtil::normalizationFactor(lengthSquared(), MathUtil::kMinNormalizableVectorLength);
    x *= k;
    y *= k;
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

} // namespace engine
