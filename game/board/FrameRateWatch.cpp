/*
 * Decides from recent frame times whether the device is too slow. start must run first to set both
 * timers; update then gathers rates and judges them at each check, until it finds them too low or
 * the watch ends.
 */
#include "game/board/FrameRateWatch.h"

#include <numeric>

namespace {

constexpr float kWatchSeconds = 5.5f;
constexpr float kFirstCheck = 1.0f;
constexpr float kCheckInterval = 0.2f;

}  // namespace

void FrameRateWatch::start()
{
    _check.setDuration(kFirstCheck);
    _check.reset();
    _watch.setDuration(kWatchSeconds);
    _watch.reset();
}

bool FrameRateWatch::update(float dt)
{
    if (_thinned || _watch.isDone())
        return false;
    _watch.update(dt);
    // The Director's rate is 1 over this same step; a step of 0 (a forced update) is no frame.
    if (dt > 0.0f) {
        if (static_cast<int64_t>(_samples.size()) >= _sampleLimit)
            _samples.pop_front();
        _samples.push_back(1.0f / dt);
    }
    _check.update(dt);
    if (!_check.isDone())
        return false;
    // A partly filled window decides nothing: at 50 frames a second the 120 samples take 2.4 s, so
    // earlier checks pass without a verdict.
    const bool full = static_cast<int64_t>(_samples.size()) == _sampleLimit;
    if (full && std::accumulate(_samples.begin(), _samples.end(), 0.0f) / static_cast<float>(_samples.size()) <
            _rateThreshold)
        _thinned = true;
    _check.setDuration(kCheckInterval);
    _check.reset();
    return _thinned;
}
