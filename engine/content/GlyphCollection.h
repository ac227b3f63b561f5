#pragma once

#include <cstdint>

namespace engine {

// The characters a FreeType atlas renders when it is made, before any text asks for them.
enum class GlyphCollection : int32_t {
    DYNAMIC = 0,
    PRINTABLE = 1,
    LATIN1 = 2,
    CUSTOM = 3,
};

} // namespace engine
