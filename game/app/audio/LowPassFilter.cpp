#include "game/app/audio/LowPassFilter.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
constexpr float kOpenHz = 20000;
constexpr float kClosedHz = 200;
constexpr float kPi = 3.14159265358979f;
}  // namespace

void LowPassFilter::setAmount(float percent, int rate)
{
    const float amount = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const bool wasActive = active_;
    active_ = amount > 0;
    if (active_ && !wasActive)
        reset();
    // Exponential, so equal steps of the amount sound like equal steps of muffling.
    const float cutoff = kOpenHz * std::pow(kClosedHz / kOpenHz, amount);
    coefficient_ = 1.0f - std::exp(-2.0f * kPi * std::min(cutoff, rate * 0.45f) / static_cast<float>(rate));
}

void LowPassFilter::process(float* stereo, int frames)
{
    if (!active_)
        return;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            float& first = state_[c][0];
            float& second = state_[c][1];
            first += coefficient_ * (stereo[i * 2 + c] - first);
            second += coefficient_ * (first - second);
            stereo[i * 2 + c] = second;
        }
    }
}

void LowPassFilter::reset()
{
    for (auto& channel : state_)
        channel[0] = channel[1] = 0;
}

}  // namespace audio
