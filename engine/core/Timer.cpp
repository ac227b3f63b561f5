#include "engine/core/Timer.h"

#include "engine/core/Scheduler.h"

namespace engine {

Timer::~Timer() = default;

void Timer::setupTimerWithInterval(float interval, unsigned int repeat, float delay) {
    _elapsed = -1.0f;
    _interval = interval;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == Scheduler::REPEAT_FOREVER;
    _timesExecuted = 0;
}

bool Timer::fire(float dt, bool endsDelay) {
    // Counted before the callback so that the callback sees itself counted.
    ++_timesExecuted;
    trigger(dt);
    _elapsed -= dt;
    if (endsDelay) {
        _useDelay = false;
    }
    if (isExhausted()) {
        cancel();
        return true;
    }
    return false;
}

void Timer::update(float dt) {
    if (_elapsed == -1.0f) {
        // The arming step only starts the clock; its dt belongs to the frame before.
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed < _delay) {
            return;
        }
        if (fire(_delay, true)) {
            return;
        }
    }
    float stepInterval = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= stepInterval && !_aborted) {
        if (fire(stepInterval, false) || _elapsed <= 0.0f) {
            return;
        }
    }
}

} // namespace engine
