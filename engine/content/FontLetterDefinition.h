#pragma once

#include <cstdint>

namespace engine {

// Where one letter lives in its atlas page and how it sits on the line. The rectangle is in
// points, the offsets and the advance in pixels.
struct FontLetterDefinition {
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float offsetX = 0.0f;
    // From the line top to the rectangle's top, down positive.
    float offsetY = 0.0f;
    int32_t textureId = 0;
    bool valid = false;
    int32_t xAdvance = 0;
};

} // namespace engine
