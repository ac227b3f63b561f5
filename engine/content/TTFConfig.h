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
    // Styles a label applies when it takes the config; the atlas ignores them.
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;
};

} // namespace engine
