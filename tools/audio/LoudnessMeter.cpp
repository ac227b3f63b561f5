/*
 * Measures loudness with libebur128 and turns a reading into a linear gain. Each measurement
 * builds its own library state and frees it on return, so calls share nothing. Minus infinity
 * stands for both silence and a failed measurement, and gainFor turns it into a gain of zero.
 */
#include "LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace audiotool {

namespace {

struct StateDeleter {
    // The library wants the address of the pointer so it can clear it; here that is only the local
    // copy.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

// Null if the library cannot create the state, which callers check before use.
State makeState(int channels, int rate, int mode)
{
    State state(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), mode));
    // A mono sound plays on both sides: the standard counts such a channel twice.
    if (state && channels == 1)
        ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO);
    return state;
}

constexpr double kSilence = -std::numeric_limits<double>::infinity();

}  // namespace

double LoudnessMeter::measure(Measure measure, const std::vector<float>& frames, int channels, int rate)
{
    return measure == Measure::Momentary ? loudestMomentary(frames, channels, rate)
                                         : integrated(frames, channels, rate);
}

double LoudnessMeter::loudestMomentary(const std::vector<float>& frames, int channels, int rate)
{
    State state = makeState(channels, rate, EBUR128_MODE_M);
    if (!state)
        return kSilence;
    // Windows every 10 ms, and 400 ms of silence after the end so a short sound is seen whole.
    const std::size_t hop = static_cast<std::size_t>(rate / 100);
    const std::size_t total = frames.size() / static_cast<std::size_t>(channels);
    const std::vector<float> silence(hop * static_cast<std::size_t>(channels), 0.0f);
    double loudest = kSilence;
    // Positions count frames, not samples. At 48000 Hz a 1000-frame sound is fed as 480, 480 and
    // 40 frames, then as silent blocks of 480 until 19200 frames past its end.
    for (std::size_t at = 0; at < total + static_cast<std::size_t>(rate * 0.4); at += hop) {
        const std::size_t n = at < total ? std::min(hop, total - at) : hop;
        const float* data = at < total ? frames.data() + at * static_cast<std::size_t>(channels) : silence.data();
        double now = kSilence;
        // One failed step discards the peak found so far.
        if (ebur128_add_frames_float(state.get(), data, n) != EBUR128_SUCCESS ||
            ebur128_loudness_momentary(state.get(), &now) != EBUR128_SUCCESS)
            return kSilence;
        loudest = std::max(loudest, now);
    }
    return loudest;
}

// Gated loudness is built from 400 ms blocks, so a shorter sound yields no finite value.
double LoudnessMeter::integrated(const std::vector<float>& frames, int channels, int rate)
{
    State state = makeState(channels, rate, EBUR128_MODE_I);
    double loudness = kSilence;
    if (!state ||
        ebur128_add_frames_float(state.get(), frames.data(), frames.size() / static_cast<std::size_t>(channels)) !=
            EBUR128_SUCCESS ||
        ebur128_loudness_global(state.get(), &loudness) != EBUR128_SUCCESS)
        return kSilence;
    return loudness;
}

// Decibels to amplitude: measured -20 against target -14 is 6 dB up, a factor of about 2. Without
// a finite reading the result is 0, not an infinite boost.
double LoudnessMeter::gainFor(double measured, double target)
{
    return std::isfinite(measured) ? std::pow(10.0, (target - measured) / 20.0) : 0.0;
}

}  // namespace audiotool
