// Float-array kernels shared by the vector, matrix and quaternion types.
#pragma once

#include <cfloat>

namespace engine {

class MathUtil {
public:
    // dst = p x q for three-float arrays; dst may alias p or q.
    static void crossVec3(const float* p, const float* q, float* dst);

    // First three components of m * (x, y, z, w) for a column-major 4x4 m.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);

    // m * v for four-float arrays; dst may alias v.
    static void transformVec4(const float* m, const float* v, float* dst);

    // The factor that scales a vector of the given squared length to unit length: 1 when the
    // vector is already unit length or shorter than minLength, so callers may always multiply.
    static float normalizationFactor(float lengthSquared, float minLength);

    // Below this length a vector has no usable direction.
    static constexpr float kMinNormalizableVectorLength = 2e-37f;

    // The geometry types' comparison: an absolute tolerance of one machine epsilon.
    static constexpr bool nearlyEqual(float a, float b)
    {
        return a - b < FLT_EPSILON && b - a < FLT_EPSILON;
    }

    // a * b + c, fused where the target has a fast fused instruction (otherwise a library
    // call would cost more than the rounding it saves).
    static float mulAdd(float a, float b, float c)
    {
#if defined(__FP_FAST_FMAF)
        return __builtin_fmaf(a, b, c);
#else
        return a * b + c;
#endif
    }
};

} // namespace engine
