#pragma once

#include <string>

#include "engine/content/GlyphCollection.h"

namespace engine {

// What a TrueType label asks of its font.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
};

} // namespace engine
