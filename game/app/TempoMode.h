#pragma once

#include <cstdint>

// The variant of a tempo run. Saved in the track records ("lastModeSelected"), so the numbers
// never change.
enum class TempoMode : std::int32_t {
    infinite = 0,
    finite = 1,
    zen = 2,
};
