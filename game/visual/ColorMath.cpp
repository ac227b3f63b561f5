/*
 * Compares and mixes colours without any shared state. colorDistanceLab goes from sRGB through
 * linear light and XYZ to Lab, while contrastRatio uses relative luminance and luminanceDifference
 * weighs the raw channels. The functions that return a colour pass each channel through
 * truncatedChannel, which cuts fractions off and does not round.
 */
#include "game/visual/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace {

struct Lab {
    float l;
    float a;
    float b;
};

// sRGB channel to linear light, 0..100.
float linearPercent(uint8_t channel)
{
    const auto s = static_cast<float>(channel / 255.0);
    float linear = 0.0f;
    if (s > 0.04045)
        linear = std::pow(static_cast<float>((s + 0.055) / 1.055), 2.4f);
    else
        linear = static_cast<float>(s / 12.92);
    return linear * 100.0f;
}

float labCurve(float t)
{
    if (t > 0.008856)
        return std::pow(t, 1.0f / 3.0f);
    // The straight piece near zero avoids the cube root's steep start. At 0 it gives 16/116, which
    // makes the lightness of black 116 × 16/116 - 16 = 0.
    return static_cast<float>(7.787 * t + 16.0 / 116.0);
}

Lab toLab(const engine::Color3B& colour)
{
    const double r = linearPercent(colour.r);
    const double g = linearPercent(colour.g);
    const double b = linearPercent(colour.b);
    const auto x = static_cast<float>(0.4124 * r + 0.3576 * g + 0.1805 * b);
    const auto y = static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const auto z = static_cast<float>(0.0193 * r + 0.1192 * g + 0.9505 * b);
    // The divisors are the XYZ of white on the same 0 to 100 scale, so white gives ratios of about
    // 1, lightness 100 and a and b near 0.
    const float fx = labCurve(x / 95.047f);
    const float fy = labCurve(y / 100.0f);
    const float fz = labCurve(z / 108.883f);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

double weightedSum(const engine::Color3B& c)
{
    // Works on the encoded channels, so the result runs from 0 to 255 and is not interchangeable
    // with relativeLuminance.
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

float relativeLuminance(const engine::Color3B& colour)
{
    const auto linear = [](uint8_t channel) {
        const double s = channel / 255.0;
        return static_cast<float>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    };
    const float r = linear(colour.r);
    const float g = linear(colour.g);
    const float b = linear(colour.b);
    return static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
}

uint8_t truncatedChannel(float value)
{
    // Written as a negation so that NaN also ends up as 0. Together with the cap below it keeps
    // the cast in range, where it would otherwise be undefined.
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(value, 255.0f));
}

}  // namespace

float colorDistanceLab(const engine::Color3B& a, const engine::Color3B& b)
{
    const Lab p = toLab(a);
    const Lab q = toLab(b);
    const float dl = p.l - q.l;
    const float da = p.a - q.a;
    const float db = p.b - q.b;
    // The squared distance, with no root taken: differences of 3, 4 and 0 give 25, so limits
    // compared with it must be squared too.
    return dl * dl + da * da + db * db;
}

double luminanceDifference(const engine::Color3B& a, const engine::Color3B& b)
{
    return std::fabs(weightedSum(a) - weightedSum(b));
}

engine::Color3B lerpColor(const engine::Color3B& a, const engine::Color3B& b, float t)
{
    const auto mix = [t](uint8_t from, uint8_t to) {
        // Halfway from 0 to 255 is 127.5, stored as 127. t is not limited: at 2, going from 100 to
        // 200 gives 300, capped at 255.
        return truncatedChannel(t * static_cast<float>(to) + (1.0f - t) * static_cast<float>(from));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

float contrastRatio(const engine::Color3B& a, const engine::Color3B& b)
{
    const float la = relativeLuminance(a);
    const float lb = relativeLuminance(b);
    const double lighter = std::max(la, lb);
    const double darker = std::min(la, lb);
    // Black against white gives 1.05 / 0.05 = 21 and equal colours give 1, whichever comes first.
    // The 0.05 also keeps the divisor above zero for black.
    return static_cast<float>((lighter + 0.05) / (darker + 0.05));
}

engine::Color3B darkenColor(const engine::Color3B& color)
{
    // Blue loses most and red least, so the result turns warmer as it darkens: a grey of 200
    // becomes (190, 150, 145).
    return {truncatedChannel(static_cast<float>(color.r) * 0.95f), truncatedChannel(static_cast<float>(color.g) * 0.75f),
            truncatedChannel(static_cast<float>(color.b) * 0.725f)};
}
