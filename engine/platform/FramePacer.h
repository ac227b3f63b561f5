#pragma once

#include <chrono>
#include <functional>

namespace engine {

// Drives the frames in place of a display link: a refresh every sixtieth of a second on the
// steady clock, and a frame every `interval` refreshes. A frame hands the time since the
// previous one to the director. While the application is inactive the ticks come and go
// without a frame, and becoming active again restarts the time base, so the first step after
// it is about one frame long whatever the time spent away.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using FrameCallback = std::function<void(float)>;

    // How the wait for the next tick works. GRID and VSYNC keep ticks on a grid of refreshes,
    // so frames never come faster than the display refreshes, whether or not the window's
    // buffer swap waits for it (many drivers, and every virtual display, return at once); a
    // late tick takes the next refresh rather than catching up. VSYNC is the window's mode.
    // FIXED_STEP does not wait at all and hands every frame the fixed step, so a run is the
    // same at any speed.
    enum class Mode { GRID = 0, VSYNC = 1, FIXED_STEP = 2 };

    static FramePacer* getInstance();
    static void destroyInstance();

    // Stops, then runs again from now on.
    void startMainLoop();
    void stopMainLoop();
    bool isRunning() const { return _running; }

    // Refreshes per frame: the seconds times 60, truncated. Restarts the pacing.
    void setAnimationInterval(double seconds);
    int getInterval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }

    // The time base restarts at `now`, about one frame before it.
    void appDidBecomeActive(Clock::time_point now = Clock::now());
    void appDidBecomeInactive();
    bool isAppActive() const { return _appActive; }

    void setMode(Mode mode) { _mode = mode; }
    Mode getMode() const { return _mode; }
    // The time every frame advances by, in any mode; 0 (the default) measures it on the clock
    // and FIXED_STEP then uses one frame interval.
    void setFixedStep(double seconds) { _fixedStep = seconds > 0.0 ? seconds : 0.0; }
    double getFixedStep() const { return _fixedStep; }

    // "Now" for what the game times between frames (how fast a swipe was): the steady clock,
    // or in FIXED_STEP the sum of the steps handed out, so a run's gestures read the same at
    // any speed.
    Clock::time_point frameClock() const;

    // The director's main loop by default.
    void setFrameCallback(FrameCallback callback) { _frameCallback = std::move(callback); }
    // Told of every tick before it runs, frame or not (scripted runs count ticks).
    void setTickObserver(std::function<void()> observer) { _tickObserver = std::move(observer); }
    // Told when a tick begins, before its observer, and when its frame has been drawn, so a
    // frame's time takes in the input its tick brought (the frame-time log).
    void setTickTimer(std::function<void()> begins, std::function<void()> drawn)
    {
        _tickBegins = std::move(begins);
        _frameDrawn = std::move(drawn);
    }

    // One tick at the given time: a frame with the time since the last tick, unless the
    // application is inactive.
    void tick(Clock::time_point now);
    // When the tick after one at `last` is due, looking from `now`: the first refresh of the
    // grid through `last` that is not yet past.
    Clock::time_point nextTickTime(Clock::time_point last, Clock::time_point now) const;
    // Sleeps until the next tick is due, then ticks.
    void waitAndTick();

private:
    FramePacer() = default;
    Clock::duration tickPeriod() const;
    double frameStep(Clock::time_point now) const;

    FrameCallback _frameCallback;
    std::function<void()> _tickObserver;
    std::function<void()> _tickBegins;
    std::function<void()> _frameDrawn;
    Mode _mode = Mode::GRID;
    int _interval = 1;
    double _fixedStep = 0.0;
    bool _appActive = false;
    bool _running = false;
    Clock::time_point _lastDisplayTime;
    Clock::time_point _lastTick;
    Clock::duration _steppedTime{};

    static FramePacer* s_sharedPacer;
};

} // namespace engine
