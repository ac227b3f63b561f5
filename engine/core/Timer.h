#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Scheduler;

// One scheduled repetition: fires every interval seconds after an optional delay, repeat + 1
// times or forever. The scheduler's timer array holds the only reference.
class Timer : public Ref {
public:
    ~Timer() override;

    // Called with the time the firing covers (the interval, the delay, or the whole step for
    // an every-frame timer).
    virtual void trigger(float dt) = 0;
    // Asks the scheduler to remove this timer once it has fired its last time.
    virtual void cancel() = 0;

    // Arms the timer: its next update only starts the clock.
    void setupTimerWithInterval(float interval, unsigned int repeat, float delay);
    void update(float dt);

    bool isExhausted() const { return !_runForever && _timesExecuted > _repeat; }
    bool isAborted() const { return _aborted; }
    void setAborted() { _aborted = true; }
    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;

private:
    // True when the timer must stop stepping for this frame.
    bool fire(float dt, bool endsDelay);
};

} // namespace engine
