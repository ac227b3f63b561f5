/*
 * Counts an interval upwards and calls back when update carries it across the end. State is
 * settled before the callback runs, so a callback may restart its own timer.
 */
#include "game/visual/Timer.h"

#include <utility>

Timer::Timer(float duration, std::function<void()> callback) : duration(duration), onComplete(std::move(callback))
{
    if (!(duration > 0.0f) && onComplete)
        onComplete();
}

void Timer::setDuration(float value)
{
    duration = value > 0.0f ? value : 0.0f;
    elapsed = 0.0f;
}

void Timer::update(float dt)
{
    // Idle timers and those restarted with length 0 come through here: the flag is raised, but the
    // callback is not called.
    if (elapsed >= duration) {
        elapsed = duration;
        finished = true;
        return;
    }
    elapsed += dt;
    if (elapsed < duration)
        return;
    // The excess time is dropped: chained timers each start from 0.
    elapsed = duration;
    finished = true;
    if (onComplete)
        onComplete();
}

bool Timer::updateAndCheck(float dt)
{
    update(dt);
    return isDone();
}

void Timer::reset()
{
    elapsed = 0.0f;
    finished = false;
}

void Timer::restart(float newDuration)
{
    setDuration(newDuration);
    reset();
}

void Timer::setIdle(float newDuration)
{
    setDuration(newDuration);
    // Has to follow setDuration, which puts elapsed back to 0.
    elapsed = duration;
}

void Timer::finish()
{
    elapsed = duration;
    finished = true;
    if (onComplete)
        onComplete();
}

float Timer::getProgress() const
{
    if (!(duration > 0.0f))
        return 1.0f;
    return elapsed / duration;
}

void Timer::setCallback(const std::function<void()>& callback)
{
    if (callback)
        onComplete = callback;
}
