// Four floats: homogeneous points for the matrix transforms and colour uniforms.
#pragma once

#include "engine/base/MathUtil.h"

namespace engine {

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    constexpr bool equals(const Vec4& v) const
    {
        return MathUtil::nearlyEqual(x, v.x) && MathUtil::nearlyEqual(y, v.y) &&
               MathUtil::nearlyEqual(z, v.z) && MathUtil::nearlyEqual(w, v.w);
    }
    constexpr bool operator==(const Vec4& v) const { return equals(v); }
};

} // namespace engine
