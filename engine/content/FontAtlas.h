#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/content/FontLetterDefinition.h"

namespace engine {

namespace backend {
enum class PixelFormat : int32_t;
}

class Font;
class FontFreeType;
class Texture2D;

// The rendered glyphs of one font at one size and style: page textures plus a letter
// definition per character. Atlases of FreeType fonts grow as text needs new characters,
// packing glyphs in shelves on 512 x 512 pages; bitmap and char-map atlases are complete when
// made.
class FontAtlas : public Ref {
public:
    static constexpr int kPageSize = 512;
    static constexpr const char* kEventPurge = "__eng_PURGE_FONTATLAS";
    static constexpr const char* kEventReset = "__eng_RESET_FONTATLAS";

    explicit FontAtlas(Font* font);
    ~FontAtlas() override;

    // Renders the glyphs of the characters not seen yet; true when at least one was new.
    bool prepareLetterDefinitions(const std::u32string& text);
    // Copies the definition and returns its valid flag; false with out untouched when unknown.
    bool getLetterDefinition(char32_t letter, FontLetterDefinition& out) const;
    void addLetterDefinition(char32_t letter, const FontLetterDefinition& definition);
    void scaleLetterDefinitions(float factor);
    size_t getLetterCount() const { return _letterDefinitions.size(); }

    // Takes one reference on the texture.
    void addTexture(Texture2D* texture, int64_t page);
    // Null for a page that does not exist.
    Texture2D* getTexture(int64_t page);
    size_t getPageCount() const { return _atlasTextures.size(); }

    void setLineHeight(float height) { _lineHeight = height; }
    float getLineHeight() const { return _lineHeight; }
    std::string getFontName() const;
    Font* getFont() const { return _font; }

    // Forgets every letter and page and starts an empty first page.
    void reset();
    // reset, then tells the labels through the purge and reset events (FreeType atlases only).
    void purgeTextures();
    void setAntiAliasEnabled(bool enabled) { _antialiasEnabled = enabled; }

    // The CPU copy of the page being filled: 512 x 512 pixels of one byte (plain) or two
    // bytes (outline coverage, glyph coverage); null before the first glyph.
    const uint8_t* getPageData() const { return _pageData.get(); }
    int getPageDataSize() const { return _pageDataSize; }
    int getCurrentPage() const { return _currentPage; }

    // Glyph codes of a GB2312 font for the letters: up to 255 a letter is its own code, above
    // it the two GBK bytes high first; a letter the converter refuses keeps its own value.
    std::vector<uint32_t> gb2312CodesFor(const std::u32string& letters);

protected:
    // Hands rows [startRow, startRow + rows) of the page's pixels (already in format) to the
    // page texture. Overridable so the packing can be watched without a graphics device.
    virtual void uploadRows(int64_t page, backend::PixelFormat format, const uint8_t* bytes, int startRow,
                            int rows);

private:
    void initPages();
    Texture2D* makePageTexture() const;
    // The characters without a definition, in text order, with the glyph code of each.
    std::vector<std::pair<char32_t, uint32_t>> collectNewCharacters(const std::u32string& text);
    void uploadPageRows(backend::PixelFormat format, int startRow);
    void addGlyph(char32_t letter, uint32_t code, backend::PixelFormat format, int& startRow);
    void placeBox(float boxWidth, float boxHeight, backend::PixelFormat format, int& startRow);
    void startNewPage(backend::PixelFormat format, int& startRow);
    void releasePages();
    bool outlined() const;

    std::unordered_map<int64_t, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    void* _iconv = nullptr;
    bool _iconvTried = false;
    int _currentPage = 0;
    std::unique_ptr<uint8_t[]> _pageData;
    std::unique_ptr<uint8_t[]> _pageDataRGBA;
    int _pageDataSize = 0;
    int _pageDataSizeRGBA = 0;
    float _pageOriginX = 0.0f;
    float _pageOriginY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currentLineHeight = 0;
};

} // namespace engine
