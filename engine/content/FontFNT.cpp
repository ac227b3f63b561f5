/*
 * Builds atlases from .fnt descriptions, which are shared between fonts through a cache keyed by
 * path. create fetches the description and checks that its page image loads before it makes a
 * font. createFontAtlas later converts the description's characters into letter definitions and
 * attaches the page. The cache and each font hold separate references to a description, so purging
 * the cache leaves living fonts usable.
 */
#include "engine/content/FontFNT.h"

#include <cmath>
#include <new>
#include <unordered_map>

#include "engine/content/BMFontConfiguration.h"
#include "engine/content/FontAtlas.h"

namespace engine {

namespace {

constexpr uint32_t kFirstUnusableLetter = 65536;

// Returns the pointer by reference so that configurationFor can allocate the map and
// purgeCachedData can set it back to null.
std::unordered_map<std::string, BMFontConfiguration*>*& configurationCache()
{
    static std::unordered_map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

} // namespace

BMFontConfiguration* FontFNT::configurationFor(const std::string& fntFile)
{
    auto*& cache = configurationCache();
    if (cache == nullptr) {
        cache = new (std::nothrow) std::unordered_map<std::string, BMFontConfiguration*>();
        if (cache == nullptr) {
            return nullptr;
        }
    }
    auto it = cache->find(fntFile);
    if (it != cache->end()) {
        return it->second;
    }
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    // The cache takes its own reference. A failed parse is not remembered, so the next call for
    // that path tries again.
    if (configuration != nullptr) {
        configuration->retain();
        (*cache)[fntFile] = configuration;
    }
    return configuration;
}

void FontFNT::purgeCachedData()
{
    auto*& cache = configurationCache();
    if (cache == nullptr) {
        return;
    }
    for (auto& [path, configuration] : *cache) {
        configuration->release();
    }
    delete cache;
    cache = nullptr;
}

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = configurationFor(fntFile);
    if (configuration == nullptr || Font::loadTexture(configuration->getAtlasName()) == nullptr) {
        return nullptr;
    }
    auto* font = new (std::nothrow) FontFNT(configuration, imageOffset);
    if (font != nullptr) {
        font->autorelease();
    }
    return font;
}

// The offset arrives in pixels and is stored divided by the content scale, to match the letter
// positions it is added to. The font size starts at the file's own size, so the line height is
// unscaled until setFontSize changes it.
FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration),
      _imageOffset(imageOffset.x / Font::contentScaleFactor(), imageOffset.y / Font::contentScaleFactor()),
      _fontSize(static_cast<float>(configuration->getFontSize()))
{
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

int FontFNT::getOriginalFontSize() const
{
    return _configuration->getFontSize();
}

std::unique_ptr<int[]> FontFNT::getKerningsForText(const std::u32string& text, int& outNumLetters) const
{
    return _configuration->getKerningsForText(text, outNumLetters);
}

FontAtlas* FontFNT::createFontAtlas()
{
    const BMFontConfiguration& configuration = *_configuration;
    if (configuration.getFontDefinitions().empty() || configuration.getCharacterSet().empty() ||
        configuration.getCommonHeight() == 0) {
        return nullptr;
    }
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (atlas == nullptr) {
        return nullptr;
    }
    const float fileSize = static_cast<float>(configuration.getFontSize());
    // Only the line height follows a changed font size: a file size of 32 set to 16 gives 0.5, so
    // a common height of 40 becomes 20. Treating equal sizes as 1 also avoids dividing zero by
    // zero.
    const float factor = std::fabs(_fontSize - fileSize) < 1.1920929e-7f ? 1.0f : _fontSize / fileSize;
    atlas->setLineHeight(static_cast<float>(configuration.getCommonHeight()) * factor);

    const float scale = Font::contentScaleFactor();
    for (const auto& [id, character] : configuration.getFontDefinitions()) {
        // Ids of 65536 and above are skipped; 65535 is the last one that gets a letter.
        if (id >= kFirstUnusableLetter) {
            continue;
        }
        FontLetterDefinition definition;
        // A rectangle at x 64 with scale 2 and an image offset of 10 pixels gives 32 + 5 = 37. The
        // draw offsets and the advance below are copied without scaling.
        definition.u = character.rect.origin.x / scale + _imageOffset.x;
        definition.v = character.rect.origin.y / scale + _imageOffset.y;
        definition.width = character.rect.size.width / scale;
        definition.height = character.rect.size.height / scale;
        definition.offsetX = character.xOffset;
        definition.offsetY = character.yOffset;
        definition.textureId = 0;
        definition.valid = true;
        definition.xAdvance = character.xAdvance;
        atlas->addLetterDefinition(id, definition);
    }
    Texture2D* page = Font::loadTexture(configuration.getAtlasName());
    if (page == nullptr) {
        // Nobody else has the atlas yet, so its creation reference must be given up here or it
        // would leak.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(page, 0);
    return atlas;
}

} // namespace engine
