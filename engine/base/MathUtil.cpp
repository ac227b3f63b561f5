/*
 * Plain float-array arithmetic for cross products, matrix-vector products and normalising. The
 * vector functions compute each result into locals and store them last, so an output array may
 * overlap an input. Each matrix row is summed by nested mulAdd calls, starting from the w term.
 */
#include "engine/base/MathUtil.h"

#include <cmath>

namespace engine {

void MathUtil::crossVec3(const float* p, const float* q, float* dst)
{
    const float x = p[1] * q[2] - p[2] * q[1];
    const float y = p[2] * q[0] - p[0] * q[2];
    const float z = p[0] * q[1] - p[1] * q[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst)
{
    const float rx = mulAdd(m[0], x, mulAdd(m[4], y, mulAdd(m[8], z, m[12] * w)));
    const float ry = mulAdd(m[1], x, mulAdd(m[5], y, mulAdd(m[9], z, m[13] * w)));
    const float rz = mulAdd(m[2], x, mulAdd(m[6], y, mulAdd(m[10], z, m[14] * w)));
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst)
{
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    const float w = v[3];
    const float rx = mulAdd(m[0], x, mulAdd(m[4], y, mulAdd(m[8], z, m[12] * w)));
    const float ry = mulAdd(m[1], x, mulAdd(m[5], y, mulAdd(m[9], z, m[13] * w)));
    const float rz = mulAdd(m[2], x, mulAdd(m[6], y, mulAdd(m[10], z, m[14] * w)));
    const float rw = mulAdd(m[3], x, mulAdd(m[7], y, mulAdd(m[11], z, m[15] * w)));
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
    dst[3] = rw;
}

float MathUtil::normalizationFactor(float lengthSquared, float minLength)
{
    if (lengthSquared == 1.0f) {
        return 1.0f;
    }
    // The length itself, not its square, is tested against minLength. A squared length of 4 gives
    // 2 and so 0.5; zero gives 1 for a positive minLength, avoiding a division by zero.
    const float length = std::sqrt(lengthSquared);
    if (length < minLength) {
        return 1.0f;
    }
    return 1.0f / length;
}

} // namespace engine
