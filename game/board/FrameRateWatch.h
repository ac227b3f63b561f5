#pragma once

#include <cstdint>
#include <deque>

#include "game/visual/Timer.h"

// Watches the frame rate over a background matrix's first seconds and says once whether the
// device is too slow for all of its squares: a mean below 54 frames a second over the last 120
// frames, checked after 1 s and then every 0.2 s for the first 5.5 s.
class FrameRateWatch {
public:
    void start();
    // True on the one update that finds the device too slow.
    bool update(float dt);
    bool isThinned() const { return _thinned; }

private:
    std::deque<float> _samples;
    int64_t _sampleLimit = 120;
    float _rateThreshold = 54.0f;
    Timer _watch;
    Timer _check;
    bool _thinned = false;
};
