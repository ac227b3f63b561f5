/*
 * Evaluates a quintic easing curve, with a fused multiply-add for the last step.
 */
#include "engine/core/Easing.h"

#include <cmath>

namespace engine {

float quintEaseOut(float t) {
    float u = t - 1.0f;
    float u4 = u * (u * (u * u));
    return std::fmaf(u4, u, 1.0f);
}

} // namespace engine
