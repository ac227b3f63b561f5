#pragma once

#include <cstdint>

// The number of a tempo track. Only 0 to 5 name tracks; any other value still reaches the
// track table, which answers it with its fallback row.
enum class TempoTrackType : std::int32_t {
    vesk1 = 0,
    vesk2 = 1,
    tandril1 = 2,
    tandril2 = 3,
    quillon1 = 4,
    vesk3 = 5,
};
