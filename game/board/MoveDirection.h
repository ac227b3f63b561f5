#pragma once

#include <cstdint>

// The axis of a row or column move. Saves and board files carry these numbers.
enum class MoveDirection : std::int32_t {
    none = -1,
    row = 0,
    column = 1,
};
