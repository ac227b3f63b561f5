#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Rect.h"
#include "engine/content/Font.h"
#include "engine/content/GlyphCollection.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_StrokerRec_;

namespace engine {

// TrueType and OpenType fonts through FreeType. Font files are read once per name and shared
// by every size and style; glyphs are rendered one at a time for the font's atlas, optionally
// as distance fields or with a stroked outline stored beside the coverage.
class FontFreeType : public Font {
public:
    // The margin a distance field adds on every side of a glyph.
    static constexpr int kDistanceMapSpread = 3;

    enum class Encoding { UNICODE, GB2312, OTHER };

    // One rendered glyph. data points into the face (valid until the next glyph load) or into
    // owned; rect is the glyph box from the pen (x right, y the top below the baseline, down
    // positive).
    struct GlyphBitmap {
        const uint8_t* data = nullptr;
        std::unique_ptr<uint8_t[]> owned;
        int64_t width = 0;
        int64_t height = 0;
        Rect rect;
        int advance = 0;
    };

    // size is in points; outline (points) above 0 strokes every glyph. Null when the file is
    // missing or FreeType cannot use it.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled, float outline);
    // Ends the FreeType library; fonts still alive stop answering glyph questions.
    static void shutdownFreeType();
    // The one FreeType library of the process, started on first use; null when FreeType cannot
    // start. Other users of FreeType share it so one shutdown ends everything.
    static FT_LibraryRec_* getFreeTypeLibrary();
    // Live fonts using the cached bytes of the file.
    static unsigned int getFontDataUseCount(const std::string& fontName);
    // The characters a collection prepares, as UTF-8 (empty for DYNAMIC and CUSTOM).
    static const char* glyphCharactersOf(GlyphCollection glyphs);

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getKerningsForText(const std::u32string& text, int& outNumLetters) const override;
    int getFontLineHeight() const override { return _lineHeight; }

    int getFontAscender() const;
    // False with a zero box and advance when the glyph cannot be loaded; true with a null
    // bitmap for an empty glyph such as a space.
    bool getGlyphBitmap(uint32_t code, GlyphBitmap& out);
    // Writes the glyph's pixels into target, an image of targetWidth x targetHeight pixels of
    // bytesPerPixel() bytes, at (x, y); pixels outside it are dropped.
    void copyGlyph(uint8_t* target, int targetWidth, int targetHeight, int x, int y, const GlyphBitmap& glyph) const;
    // The bytes of a pixel copyGlyph writes: one (coverage or distance), two for outlined
    // glyphs (outline coverage, then glyph coverage).
    int bytesPerPixel() const { return !_distanceFieldEnabled && _outlineSize > 0 ? 2 : 1; }

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    Encoding getEncoding() const { return _encoding; }
    const std::string& getFontName() const { return _fontName; }
    GlyphCollection getGlyphCollection() const { return _usedGlyphs; }

private:
    friend class FontAtlas;

    FontFreeType(bool distanceFieldEnabled, float outline);
    ~FontFreeType() override;
    bool openFace(const std::string& fontName, float fontSize);
    bool faceAlive() const;
    bool combineWithOutline(uint32_t code, GlyphBitmap& glyph);
    std::unique_ptr<uint8_t[]> renderOutlineBitmap(uint32_t code, long box[4]) const;
    void forgetAtlas(FontAtlas* atlas);

    FT_FaceRec_* _face = nullptr;
    FT_StrokerRec_* _stroker = nullptr;
    Encoding _encoding = Encoding::UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    bool _countedInDataCache = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    // The library generation the face and stroker belong to; stale ones are never touched.
    unsigned int _generation = 0;
    unsigned int _dataGeneration = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphCollection _usedGlyphs = GlyphCollection::LATIN1;
    std::string _customGlyphs;
};

} // namespace engine
