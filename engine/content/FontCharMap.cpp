/*
 * Turns one image into a font by cutting it into equal cells and numbering them from a start
 * character. The plist and image-file forms of create load a texture and pass it on to the form
 * that takes a texture, which builds the font. createFontAtlas then measures the texture, lets
 * addLetterGrid define the letters and attaches the texture as page 0.
 */
#include "engine/content/FontCharMap.h"

#include <new>

#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/Texture2D.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// A missing key reads as 0; for a cell size that means addLetterGrid defines no letters.
int intOf(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second.asInt();
}

} // namespace

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
    : _texture(texture), _mapStartChar(startChar), _itemWidth(itemWidth), _itemHeight(itemHeight)
{
}

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    const ValueMap dict = files->getValueMapFromFile(plistFile);
    auto name = dict.find("textureFilename");
    if (name == dict.end()) {
        return nullptr;
    }
    // The texture name is relative to the property list: "/res/fonts/a.plist" gives "/res/fonts/".
    // With no slash, rfind returns npos, adding 1 wraps to 0, and the directory is empty.
    const std::string directory = fullPath.substr(0, fullPath.rfind('/') + 1);
    Texture2D* texture = Font::loadTexture(directory + name->second.asString());
    if (texture == nullptr) {
        return nullptr;
    }
    return create(texture, intOf(dict, "itemWidth"), intOf(dict, "itemHeight"), intOf(dict, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& imageFile, int itemWidth, int itemHeight, int startChar)
{
    Texture2D* texture = Font::loadTexture(imageFile);
    return texture == nullptr ? nullptr : create(texture, itemWidth, itemHeight, startChar);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startChar);
    if (font != nullptr) {
        font->autorelease();
    }
    return font;
}

// Grid fonts have no kerning; outNumLetters is left untouched.
std::unique_ptr<int[]> FontCharMap::getKerningsForText(const std::u32string& text, int& outNumLetters) const
{
    return nullptr;
}

void FontCharMap::addLetterGrid(FontAtlas* atlas, const Size& imagePixels) const
{
    // Without a cell size no grid can be cut.
    if (_itemWidth <= 0 || _itemHeight <= 0) {
        return;
    }
    // Partial cells at the right and bottom edges are dropped. A 100x64 image with 16x32 cells
    // gives 6 columns and 2 rows.
    const auto rows = static_cast<int>(imagePixels.height / static_cast<float>(_itemHeight));
    const auto columns = static_cast<int>(imagePixels.width / static_cast<float>(_itemWidth));
    atlas->setLineHeight(static_cast<float>(_itemHeight));
    const float scale = Font::contentScaleFactor();
    FontLetterDefinition definition;
    definition.width = static_cast<float>(_itemWidth) / scale;
    definition.height = static_cast<float>(_itemHeight) / scale;
    definition.valid = true;
    // The advance and the line height stay in pixels, while the cell size and position are divided
    // by the content scale. At scale 2 a 16 pixel cell has width 8 and advance 16.
    definition.xAdvance = _itemWidth;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            definition.u = static_cast<float>(_itemWidth * column) / scale;
            definition.v = static_cast<float>(_itemHeight * row) / scale;
            // Codes run on across rows: with start 48 and 6 columns, row 1 column 2 becomes 48 + 6
            // + 2 = 56.
            atlas->addLetterDefinition(static_cast<char32_t>(_mapStartChar + row * columns + column), definition);
        }
    }
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (atlas == nullptr) {
        return nullptr;
    }
    // A null texture has no size to measure, so the atlas gets no letters.
    if (_texture != nullptr) {
        addLetterGrid(atlas, _texture->getContentSizeInPixels());
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace engine
