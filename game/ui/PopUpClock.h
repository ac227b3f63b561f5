#pragma once

#include <chrono>
#include <functional>

#include "engine/platform/FramePacer.h"

// Where the pop-up stack and the carousels read "now" for their flick rules. Empty means the
// frame pacer's clock (the steady clock, or a fixed-step run's own time); tests hand in a clock
// they move themselves.
using PopUpClock = std::function<std::chrono::steady_clock::time_point()>;

inline std::chrono::steady_clock::time_point readPopUpClock(const PopUpClock& clock)
{
    return clock ? clock() : engine::FramePacer::getInstance()->frameClock();
}

// Whole milliseconds between two readings, in seconds: the flick rules compare against
// 0.15 s, so a drag of 149.9 ms still counts as 0.149 s.
inline float popUpSecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    return static_cast<float>(ms) / 1000.0f;
}
