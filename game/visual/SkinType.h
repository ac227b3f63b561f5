#pragma once

#include <cstdint>

// The look of the whole board. Saves hold the skin by its id string, never by this number;
// 10 names no skin.
enum class SkinType : std::int32_t {
    tilvan1 = 0,
    tilvan2 = 1,
    tilvan3 = 2,
    tilvan4 = 3,
    tilvan5 = 4,
    figura1 = 5,
    figura2 = 6,
    figura3 = 7,
    figura4 = 8,
    tilvan6 = 9,
    tilvan7 = 11,
    tilvan8 = 12,
};
