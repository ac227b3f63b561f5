/*
 * Smooths interleaved stereo with two one-pole stages in a row per channel; setAmount picks the
 * coefficient and process carries the state from block to block.
 */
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
    // Only a switch from off to on clears the state; doing so at every change of amount would
    // click.
    if (active_ && !wasActive)
        reset();
    // Exponential, so equal steps of the amount sound like equal steps of muffling.
    const float cutoff = kOpenHz * std::pow(kClosedHz / kOpenHz, amount);
    // 50 gives 2000 Hz, midway by ratio. The cutoff stays under half the rate: at 22050, 20000 Hz
    // becomes 9922.5.
    coefficient_ = 1.0f - std::exp(-2.0f * kPi * std::min(cutoff, rate * 0.45f) / static_cast<float>(rate));
}

void LowPassFilter::process(float* stereo, int frames)
{
    if (!active_)
        return;
    // Locals keep the state in registers; the two channels are independent chains.
    const float a = coefficient_;
    float firstL = state_[0][0], secondL = state_[0][1];
    float firstR = state_[1][0], secondR = state_[1][1];
    for (int i = 0; i < frames; ++i) {
        firstL += a * (stereo[i * 2] - firstL);
        firstR += a * (stereo[i * 2 + 1] - firstR);
        // The second stage takes the first one's fresh output, so this order matters.
        secondL += a * (firstL - secondL);
        secondR += a * (firstR - secondR);
        stereo[i * 2] = secondL;
        stereo[i * 2 + 1] = secondR;
    }
    state_[0][0] = firstL;
    state_[0][1] = secondL;
    state_[1][0] = firstR;
    state_[1][1] = secondR;
}

void LowPassFilter::reset()
{
    for (auto& channel : state_)
        channel[0] = channel[1] = 0;
}

}  // namespace audio
