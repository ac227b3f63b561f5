#pragma once

namespace engine {

// Where a label's text block sits in the height of its box.
enum class TextVAlignment {
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

} // namespace engine
