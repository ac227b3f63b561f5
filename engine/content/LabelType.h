#pragma once

#include <cstdint>

namespace engine {

// Where a label's glyphs come from.
enum class LabelType : int32_t {
    TTF = 0,
    BITMAP_FONT = 1,
    CHAR_MAP = 2,
    SYSTEM_FONT = 3,
};

} // namespace engine
