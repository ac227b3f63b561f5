#pragma once

#include <cstdint>

// The way a tempo track is played. The numbers are stored in the track records
// ("lastModeSelected"), so they never change; a value outside them is played as finite.
enum class TempoMode : std::int32_t {
    infinite = 0,
    finite = 1,
    zen = 2,
};
