#pragma once

#include <algorithm>

namespace art {

// a at t = 0, b at t = 1, and on along the line beyond.
inline double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// The easing the painters share; every one takes any value and clamps it to 0..1 first.
inline double clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

// Starts and ends at rest.
inline double smooth(double v)
{
    v = clamp01(v);
    return v * v * (3.0 - 2.0 * v);
}

// Runs past 1 and settles back; `pull` sets how far past.
inline double overshoot(double v, double pull)
{
    v = clamp01(v);
    const double u = v - 1.0;
    return 1.0 + (pull + 1.0) * u * u * u + pull * u * u;
}

} // namespace art
