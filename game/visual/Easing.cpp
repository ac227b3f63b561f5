/*
 * Computes easing curves as pure functions that share no state. The four-argument forms turn t
 * into a fraction of d, shape it, then multiply by c and add b, while the unit forms shape x
 * directly.
 */
#include "game/visual/Easing.h"

#include <cmath>
#include <numbers>

float easeInQuad(float t, float b, float c, float d)
{
    const float p = t / d;
    return c * p * p + b;
}

float easeInQuadUnit(float x)
{
    return x * x;
}

float easeOutQuad(float t, float b, float c, float d)
{
    const float p = t / d;
    // At half time p is 0.5 and -0.5 * -1.5 gives 0.75, so three quarters of the change is done.
    return -c * p * (p - 2.0f) + b;
}

float easeOutQuadUnit(float x)
{
    return -x * (x - 2.0f);
}

// The second half is summed in double precision, as the curves the game was tuned with were.
float easeInOutQuad(float t, float b, float c, float d)
{
    const float p = t / (d / 2.0f);
    if (p < 1.0f)
        return (c / 2.0f) * p * p + b;
    // q restarts at 0, where bend is 0 and the result is c / 2 + b, meeting the first half. At q =
    // 1 bend is -1, which gives c + b.
    const float q = p - 1.0f;
    const float bend = q * (q - 2.0f);
    return static_cast<float>(-(static_cast<double>(c) / 2.0) * (static_cast<double>(bend) - 1.0) + b);
}

float easeInOutQuadUnit(float x)
{
    const float y = 2.0f * x;
    if (y < 1.0f)
        return 0.5f * y * y;
    const float q = y - 1.0f;
    const float bend = q * (q - 2.0f);
    return static_cast<float>(-0.5 * (static_cast<double>(bend) - 1.0));
}

float easeInCubic(float t, float b, float c, float d)
{
    const float p = t / d;
    return c * p * p * p + b;
}

float easeOutCubic(float t, float b, float c, float d)
{
    // p runs from -1 to 0, so its cube plus one runs from 0 to 1.
    const float p = t / d - 1.0f;
    return c * (p * p * p + 1.0f) + b;
}

float easeOutCubicUnit(float x)
{
    const float p = x - 1.0f;
    return p * p * p + 1.0f;
}

// Period 0.3, shifted by a quarter period so that the curve starts at exactly 0.
float easeOutElasticUnit(float x)
{
    const float shifted = x - 0.075f;
    const auto angle = static_cast<float>(static_cast<double>(shifted) * (2.0 * std::numbers::pi) / 0.3);
    return std::exp2(-10.0f * x) * std::sin(angle) + 1.0f;
}

double elasticOut(double x)
{
    // At x = 0 the sine is -1 and cancels the added 1.
    return std::sin(-13.0 * std::numbers::pi / 2.0 * (x + 1.0)) * std::exp2(-10.0 * x) + 1.0;
}
