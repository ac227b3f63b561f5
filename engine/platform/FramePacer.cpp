/*
 * Paces frames and tells each one how much time it covers. waitAndTick asks nextTickTime for the
 * next refresh, sleeps until then and calls tick, which takes the step from frameStep and runs the
 * frame callback or, without one, the Director. _lastTick carries the schedule, while
 * _lastDisplayTime is what a measured step counts from. In fixed-step mode nothing sleeps, and
 * frameClock advances by the steps instead of real time.
 */
#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <thread>

#include "engine/core/Director.h"

namespace engine {

FramePacer* FramePacer::s_sharedPacer = nullptr;

namespace {

using Seconds = std::chrono::duration<double>;

constexpr double kRefreshSeconds = 1.0 / 60.0;

} // namespace

FramePacer* FramePacer::getInstance()
{
    if (s_sharedPacer == nullptr) {
        s_sharedPacer = new FramePacer();
    }
    return s_sharedPacer;
}

void FramePacer::destroyInstance()
{
    if (s_sharedPacer != nullptr) {
        s_sharedPacer->stopMainLoop();
        delete s_sharedPacer;
        s_sharedPacer = nullptr;
    }
}

void FramePacer::startMainLoop()
{
    stopMainLoop();
    _running = true;
    _lastTick = Clock::now();
}

void FramePacer::stopMainLoop()
{
    _running = false;
}

void FramePacer::setAnimationInterval(double seconds)
{
    stopMainLoop();
    // Whole refreshes at 60 per second, with the fraction dropped: 0.04 seconds gives 2.4 and so
    // 2.
    _interval = static_cast<int>(seconds * 60.0);
    _running = true;
    _lastTick = Clock::now();
}

void FramePacer::appDidBecomeActive(Clock::time_point now)
{
    // Back-dated by one interval, so that the first frame after a pause does not get the whole
    // pause as its step.
    _lastDisplayTime = now - std::chrono::duration_cast<Clock::duration>(Seconds(_interval * kRefreshSeconds));
    _appActive = true;
}

void FramePacer::appDidBecomeInactive()
{
    _appActive = false;
}

FramePacer::Clock::duration FramePacer::tickPeriod() const
{
    // A display link asked for less than one refresh per frame still fires every refresh.
    const int refreshes = std::max(_interval, 1);
    return std::chrono::duration_cast<Clock::duration>(Seconds(refreshes * kRefreshSeconds));
}

void FramePacer::tick(Clock::time_point now)
{
    if (_tickBegins) {
        _tickBegins();
    }
    if (_tickObserver) {
        _tickObserver();
    }
    if (!_appActive) {
        return;
    }
    const double dt = frameStep(now);
    _lastDisplayTime = now;
    // Advanced before the frame runs, so frameClock already includes this step inside the
    // callback.
    if (_mode == Mode::FIXED_STEP)
        _steppedTime += std::chrono::duration_cast<Clock::duration>(Seconds(dt));
    if (_frameCallback) {
        _frameCallback(static_cast<float>(dt));
    } else {
        Director::getInstance()->mainLoopWithDelta(static_cast<float>(dt));
    }
    if (_frameDrawn) {
        _frameDrawn();
    }
}

FramePacer::Clock::time_point FramePacer::frameClock() const
{
    return _mode == Mode::FIXED_STEP ? Clock::time_point(_steppedTime) : Clock::now();
}

double FramePacer::frameStep(Clock::time_point now) const
{
    if (_fixedStep > 0.0) {
        return _fixedStep;
    }
    if (_mode == Mode::FIXED_STEP) {
        return std::max(_interval, 1) * kRefreshSeconds;
    }
    return std::chrono::duration_cast<Seconds>(now - _lastDisplayTime).count();
}

FramePacer::Clock::time_point FramePacer::nextTickTime(Clock::time_point last, Clock::time_point now) const
{
    const Clock::duration period = tickPeriod();
    if (_mode == Mode::FIXED_STEP) {
        return now;
    }
    const Clock::time_point next = last + period;
    if (now <= next) {
        return next;
    }
    // Late (a long frame, a stop in a debugger): the refreshes already past are missed, as a
    // display link misses them, and the frame waits for the next one; catching up would put
    // two frames into one refresh.
    const auto missed = (now - next + period - Clock::duration(1)) / period;
    // The division rounds up: with a period of 10, `next` at 10 and `now` at 25, 24 / 10 gives 2
    // and the result is 30; with `now` at exactly 20 it is 20.
    return next + missed * period;
}

void FramePacer::waitAndTick()
{
    const Clock::time_point next = nextTickTime(_lastTick, Clock::now());
    if (_mode != Mode::FIXED_STEP) {
        std::this_thread::sleep_until(next);
    }
    const Clock::time_point now = Clock::now();
    // The planned time is kept rather than the wake-up time, so oversleeping does not push later
    // frames back.
    _lastTick = _mode == Mode::FIXED_STEP ? now : next;
    tick(now);
}

} // namespace engine
