#pragma once

#include <cstdint>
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

    int getCurrentPage() const { return _currentPage; }

    // Glyph codes of a GB2312 font for the letters: up to 255 a letter is its own code, above
    // it the two GBK bytes high first; a letter the converter refuses keeps its own value.
    std::vector<uint32_t> gb2312CodesFor(const std::u32string& letters);

protected:
    // Hands a width x height block of pixels (already in format) to the page texture at (x, y).
    // Overridable so the packing can be watched without a graphics device.
    virtual void uploadRegion(int64_t page, backend::PixelFormat format, const uint8_t* bytes, int x, int y,
                              int width, int height);

private:
    // The glyphs placed on the current shelf and not uploaded yet: a band from the first of
    // them to the page's right edge, as tall as the shelf. Pages start zeroed, so the band is
    // the only copy of their pixels the atlas ever holds, and only while it lays them out.
    struct ShelfBand {
        std::vector<uint8_t> pixels;
        int left = 0;
        int top = 0;
        int rows = 0;
    };

    void initPages();
    Texture2D* makePageTexture() const;
    // The characters without a definition, in text order, with the glyph code of each.
    std::vector<std::pair<char32_t, uint32_t>> collectNewCharacters(const std::u32string& text);
    void addGlyph(char32_t letter, uint32_t code, ShelfBand& band);
    void placeBox(float boxWidth, float boxHeight, ShelfBand& band);
    // Opens the band at the pen, or makes it as tall as the shelf has grown.
    void extendBand(ShelfBand& band) const;
    void uploadBand(ShelfBand& band);
    void startNewPage(ShelfBand& band);
    void releasePages();
    // A8 for one byte a pixel, AI88 (outline coverage as grey, glyph coverage as alpha) for two.
    backend::PixelFormat pageFormat() const;
    int bytesPerPixel() const;

    std::unordered_map<int64_t, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    void* _iconv = nullptr;
    int _currentPage = 0;
    float _pageOriginX = 0.0f;
    float _pageOriginY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currentLineHeight = 0;
};

} // namespace engine
