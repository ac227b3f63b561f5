#pragma once

#include <string>

#include "engine/base/Vec2.h"

namespace engine {

class FontAtlas;
class Texture2D;
struct TTFConfig;

// Shares atlases between labels: the same font file at the same size and style gives the same
// atlas. A returned atlas carries no reference for the caller; a label that keeps one retains
// it and gives it back through releaseFontAtlas.
class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    static FontAtlas* getFontAtlasCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                          int startChar);
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Drops the cache's references; atlases that labels still hold are emptied and announced.
    static void purgeCachedData();

    // The key a TTF request is stored under.
    static std::string keyForTTF(const TTFConfig& config);
};

} // namespace engine
