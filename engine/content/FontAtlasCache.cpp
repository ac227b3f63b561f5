/*
 * Keeps one map from text keys to font atlases, so that requests for the same font share an atlas.
 * Each getter builds a key from its arguments, returns the stored atlas on a hit, and otherwise
 * creates a font, asks it for an atlas and stores the result. The map owns the creation reference
 * of the atlases it holds. releaseFontAtlas gives back one reference and drops the entry along
 * with the last one, while purgeCachedData empties the whole map.
 */
#include "engine/content/FontAtlasCache.h"

#include <unordered_map>
#include <vector>

#include "engine/base/StringUtils.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontCharMap.h"
#include "engine/content/FontFNT.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/TTFConfig.h"
#include "engine/content/Texture2D.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}

// The name after the file system's filename-lookup dictionary.
std::string lookedUp(const std::string& name)
{
    return FileUtils::getInstance()->getNewFilename(name);
}

FontAtlas* find(const std::string& key)
{
    auto it = atlasMap().find(key);
    return it == atlasMap().end() ? nullptr : it->second;
}

// Stores a freshly made atlas (which comes with its creation reference) under the key.
FontAtlas* store(const std::string& key, FontAtlas* atlas)
{
    // A null atlas is not stored, so a font that failed to load is tried again on the next
    // request.
    if (atlas != nullptr) {
        atlasMap()[key] = atlas;
    }
    return atlas;
}

FontAtlas* atlasOf(Font* font)
{
    return font == nullptr ? nullptr : font->createFontAtlas();
}

const void* backendTextureOf(Texture2D* texture)
{
    return texture != nullptr ? static_cast<const void*>(texture->getBackendTexture()) : nullptr;
}

} // namespace

std::string FontAtlasCache::keyForTTF(const TTFConfig& config)
{
    // An outline of 1 or more turns the distance field off. getFontAtlasTTF repeats this test and
    // must agree with it, or an atlas would be filed under the wrong style. Size 24 with distance
    // field and outline 0 gives "df 24.00 0 " plus the file name; outline 2 gives "24.00 2 " plus
    // the name.
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    const char* prefix = distanceField ? "df %.2f %d " : "%.2f %d ";
    return StringUtils::format(prefix, static_cast<double>(config.fontSize), config.outlineSize) +
           lookedUp(config.fontFilePath);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    const std::string key = keyForTTF(config);
    if (FontAtlas* atlas = find(key)) {
        return atlas;
    }
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    FontFreeType* font = FontFreeType::create(lookedUp(config.fontFilePath), config.fontSize, config.glyphs,
                                              config.customGlyphs, distanceField,
                                              static_cast<float>(config.outlineSize));
    return store(key, atlasOf(font));
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset)
{
    const std::string file = lookedUp(fntFile);
    // The offset is part of the key because FontFNT adds it to each letter's texture position.
    const std::string key =
        StringUtils::format("%.2f %.2f ", static_cast<double>(imageOffset.x), static_cast<double>(imageOffset.y)) +
        file;
    if (FontAtlas* atlas = find(key)) {
        return atlas;
    }
    return store(key, atlasOf(FontFNT::create(file, imageOffset)));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    if (FontAtlas* atlas = find(plistFile)) {
        return atlas;
    }
    return store(plistFile, atlasOf(FontCharMap::create(plistFile)));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    const std::string key =
        StringUtils::format("name:%p_%d_%d_%d", backendTextureOf(texture), itemWidth, itemHeight, startChar);
    if (FontAtlas* atlas = find(key)) {
        return atlas;
    }
    return store(key, atlasOf(FontCharMap::create(texture, itemWidth, itemHeight, startChar)));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                               int startChar)
{
    const std::string key = StringUtils::format("%d %d %d ", itemWidth, itemHeight, startChar) + imageFile;
    if (FontAtlas* atlas = find(key)) {
        return atlas;
    }
    return store(key, atlasOf(FontCharMap::create(imageFile, itemWidth, itemHeight, startChar)));
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (atlas == nullptr) {
        return false;
    }
    auto& map = atlasMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second == atlas) {
            // At a count of 1 the map holds the last reference, so the entry must go before
            // release destroys the atlas. At 2 the count falls to 1 and the entry stays for later
            // requests.
            if (atlas->getReferenceCount() == 1) {
                map.erase(it);
            }
            atlas->release();
            return true;
        }
    }
    return false;
}

void FontAtlasCache::purgeCachedData()
{
    std::vector<FontAtlas*> atlases;
    for (auto& [key, atlas] : atlasMap()) {
        atlases.push_back(atlas);
    }
    // The map is emptied first, so code that runs during the releases below finds no entry for an
    // atlas being dropped.
    atlasMap().clear();
    for (FontAtlas* atlas : atlases) {
        // The count is read before release, because an atlas at 1 is destroyed by it and must not
        // be touched afterwards.
        const unsigned int count = atlas->getReferenceCount();
        atlas->release();
        if (count != 1) {
            atlas->purgeTextures();
        }
    }
}

} // namespace engine
