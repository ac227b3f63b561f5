#pragma once

namespace engine {

// Where a label's lines sit across its box.
enum class TextHAlignment {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

} // namespace engine
