#pragma once

#include <functional>

// One interval counted up to its duration by the owner's per-frame update. A default timer
// is done from the start, so owners can hold idle timers that read done until armed.
// "Done" is always elapsed >= duration; the finished flag is a separate record that only
// reset clears.
struct Timer {
    Timer() = default;
    // A duration of 0 or less with a callback calls it at once: such a timer never crosses
    // its end in update.
    Timer(float duration, std::function<void()> callback);

    // A negative or NaN duration becomes 0. The finished flag is left as it was.
    void setDuration(float duration);
    void update(float dt);
    // The same step as update; the answer is read after the callback, so a callback that
    // re-arms its own timer makes it false.
    bool updateAndCheck(float dt);
    bool isDone() const { return elapsed >= duration; }
    bool getFinishedFlag() const { return finished; }
    void reset();
    // Given a new duration and reset: running from 0.
    void restart(float newDuration);
    // Given a new duration and run out without its callback: reads done until restarted.
    void setIdle(float newDuration);
    // Calls the callback on every call, also on a timer that is already done.
    void finish();
    // 1 for a timer without length, never NaN.
    float getProgress() const;
    // An empty function keeps the callback there is.
    void setCallback(const std::function<void()>& callback);

    float elapsed = 0.0f;
    float duration = 0.0f;
    bool finished = true;
    std::function<void()> onComplete;
};
