#pragma once

#include <functional>

#include "engine/base/Ref.h"

namespace engine {

// Runs a callback once, a given time from now, on the main thread (the director's scheduler
// drives it). The timer keeps the wrapper alive until it has fired.
class NSTimerWrapper : public Ref {
public:
    // Autoreleased; the pending timer holds its own reference.
    static NSTimerWrapper* create(double interval, std::function<void()> callback);

    // Runs the callback, if one is still stored, and lets it go: it runs at most once.
    void onTimeoutCallback(float dt);

private:
    NSTimerWrapper() = default;
    bool initWithTimeInterval(double interval, std::function<void()> callback);

    std::function<void()> _callback;
    bool _pending = false;
};

}  // namespace engine
