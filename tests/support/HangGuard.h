// Tests wait for events, never for a time: a wait lasts as long as the event takes on the
// machine at hand (CI machines are loaded), and gives up only after kHangGuard, which turns a
// hang into a failure with a message instead of a timeout. It is no measure of speed.
#pragma once

#include <chrono>
#include <thread>

namespace tilvan::test {

inline constexpr std::chrono::seconds kHangGuard{120};

// Runs `step` until `done` holds, pausing between steps so that other threads and processes
// get on; false when it still does not hold after kHangGuard.
template <typename Done, typename Step>
bool stepUntil(Done done, Step step, std::chrono::milliseconds pause = std::chrono::milliseconds(2))
{
    const auto guard = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard)
            return done();
        step();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace tilvan::test
