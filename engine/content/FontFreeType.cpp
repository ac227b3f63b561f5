/*
 * Loads font files through FreeType and renders their glyphs, with or without an outline, into
 * coverage bitmaps for an atlas. create makes the stroker in the constructor and then opens the
 * face through openFace; getGlyphBitmap renders one character, and copyGlyph draws the result into
 * a page image. Fonts share one lazily started library and a cache of file bytes counted by users.
 * A generation number ties faces, strokers and byte counts to the library run they came from, so
 * shutdownFreeType can end that run while fonts still exist.
 */
#include "engine/content/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "engine/base/Data.h"
#include "engine/base/StringUtils.h"
#include "engine/content/DistanceField.h"
#include "engine/content/FontAtlas.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// The bytes of one font file and the number of fonts counted on them. FreeType reads a memory face
// straight from this buffer without copying it, so the bytes must outlive the faces opened on
// them.
struct FontData {
    Data bytes;
    unsigned int users = 0;
};

FT_Library s_library = nullptr;
bool s_libraryReady = false;
// Bumped at every shutdown so faces of an ended library are recognised as gone.
unsigned int s_generation = 1;

std::unordered_map<std::string, FontData>& fontDataCache()
{
    static std::unordered_map<std::string, FontData> cache;
    return cache;
}

FT_Library getLibrary()
{
    // The flag is set after a successful start, so a failed start is tried again on the next call.
    if (!s_libraryReady) {
        if (FT_Init_FreeType(&s_library) != 0) {
            return nullptr;
        }
        s_libraryReady = true;
    }
    return s_library;
}

// Packs the slot's bitmap into one coverage byte per pixel, rows top to bottom.
bool packSlotBitmap(const FT_Bitmap& bitmap, FontFreeType::GlyphBitmap& out)
{
    const int64_t width = bitmap.width;
    const int64_t rows = bitmap.rows;
    out.width = width;
    out.height = rows;
    // A glyph without pixels, such as a space, is a success with null data.
    if (width == 0 || rows == 0 || bitmap.buffer == nullptr) {
        return true;
    }
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    // Tightly packed gray rows are borrowed from FreeType's glyph slot instead of copied. The
    // pointer holds until the next glyph is loaded into the same face.
    if (gray && bitmap.pitch == static_cast<int>(bitmap.width)) {
        out.data = bitmap.buffer;
        return true;
    }
    // Gray and one-bit bitmaps can be converted to coverage; other pixel modes are refused.
    if (!gray && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        return false;
    }
    out.owned.reset(new (std::nothrow) uint8_t[width * rows]);
    if (!out.owned) {
        return false;
    }
    const int pitch = bitmap.pitch;
    // With a negative pitch the top row is last in memory. Pitch -4 and 3 rows start at buffer +
    // 8, and each step of r then moves back 4 bytes.
    const uint8_t* first = pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<int64_t>(pitch) * (rows - 1);
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* src = first + r * pitch;
        for (int64_t c = 0; c < width; ++c) {
            // One-bit pixels are packed from the highest bit down: column 10 is bit 5 of byte 1.
            // They widen to 0 or 255 to match gray coverage.
            out.owned[r * width + c] = gray ? src[c] : ((src[c >> 3] >> (7 - (c & 7))) & 1) * 255;
        }
    }
    out.data = out.owned.get();
    return true;
}

// Leaves an empty glyph behind, with rect.origin unchanged. getGlyphBitmap also uses it as a
// reset, so its early returns cannot expose data from an earlier glyph.
void failGlyph(FontFreeType::GlyphBitmap& out)
{
    out.data = nullptr;
    out.owned.reset();
    out.width = 0;
    out.height = 0;
    out.rect.size = Size(0, 0);
    out.advance = 0;
}

// Copies a block of bytesPerPixel-wide pixels into a targetWidth x targetHeight image at
// (x, y), dropping what falls outside it.
void blit(uint8_t* target, int targetWidth, int targetHeight, int x, int y, const uint8_t* src, int64_t width,
          int64_t height, int bytesPerPixel)
{
    for (int64_t r = 0; r < height; ++r) {
        const int64_t py = y + r;
        if (py < 0 || py >= targetHeight) {
            continue;
        }
        for (int64_t c = 0; c < width; ++c) {
            const int64_t px = x + c;
            if (px < 0 || px >= targetWidth) {
                continue;
            }
            std::memcpy(target + (py * targetWidth + px) * bytesPerPixel, src + (r * width + c) * bytesPerPixel,
                        bytesPerPixel);
        }
    }
}

} // namespace

FontFreeType::FontFreeType(bool distanceFieldEnabled, float outline) : _distanceFieldEnabled(distanceFieldEnabled)
{
    if (outline <= 0) {
        return;
    }
    // Points become pixels here. If the stroker cannot be made, this size stays set, and
    // getGlyphBitmap then fails for glyphs that have pixels.
    _outlineSize = outline * Font::contentScaleFactor();
    FT_Library library = getLibrary();
    FT_Stroker stroker = nullptr;
    if (library != nullptr && FT_Stroker_New(library, &stroker) == 0) {
        // The radius is in 1/64 pixel units: an outline of 2 at scale 2 is 4 pixels, passed as
        // 256.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        _stroker = stroker;
        _generation = s_generation;
    }
}

FontFreeType::~FontFreeType()
{
    // The stroker and face may be freed only while the library run that made them is still going;
    // a shutdown has already closed its faces. The face goes before the byte count drops, because
    // it still refers to those bytes.
    if (s_libraryReady && _generation == s_generation) {
        if (_stroker != nullptr) {
            FT_Stroker_Done(_stroker);
        }
        if (_face != nullptr) {
            FT_Done_Face(_face);
        }
    }
    // A shutdown clears the cache, and an entry of the same name made afterwards counts other
    // fonts. The generation test keeps this font from taking one of their uses away.
    if (_countedInDataCache && _dataGeneration == s_generation) {
        auto& cache = fontDataCache();
        auto it = cache.find(_fontName);
        if (it != cache.end() && --it->second.users == 0) {
            cache.erase(it);
        }
    }
}

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, float outline)
{
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (font == nullptr) {
        return nullptr;
    }
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs != nullptr) {
        font->_customGlyphs = customGlyphs;
    }
    if (!font->openFace(fontName, fontSize)) {
        // Destroying the font here also undoes the use that openFace counted before it failed.
        font->release();
        return nullptr;
    }
    font->autorelease();
    return font;
}

bool FontFreeType::openFace(const std::string& fontName, float fontSize)
{
    _fontName = fontName;
    auto& cache = fontDataCache();
    auto [entry, made] = cache.try_emplace(fontName);
    // The use is counted before anything can fail, so the destructor settles it on all paths. The
    // file is read only when the entry is new; later fonts of the same name reuse its bytes.
    ++entry->second.users;
    _countedInDataCache = true;
    _dataGeneration = s_generation;
    if (made) {
        entry->second.bytes = FileUtils::getInstance()->getDataFromFile(fontName);
    }
    // An unordered_map keeps its elements in place when it grows, so this buffer stays put while
    // other fonts are added.
    const Data& bytes = entry->second.bytes;
    if (bytes.isEmpty()) {
        return false;
    }
    FT_Library library = getLibrary();
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0) {
        return false;
    }
    // Without a Unicode character map, the first map with a known encoding is used, and _encoding
    // records whether it is GB2312 or something else.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Encoding found = FT_ENCODING_NONE;
        for (int i = 0; i < face->num_charmaps && found == FT_ENCODING_NONE; ++i) {
            found = face->charmaps[i]->encoding;
        }
        if (found == FT_ENCODING_NONE || FT_Select_Charmap(face, found) != 0) {
            FT_Done_Face(face);
            return false;
        }
        _encoding = found == FT_ENCODING_GB2312 ? Encoding::GB2312 : Encoding::OTHER;
    }
    // FreeType takes sizes in 1/64 points, and at 72 dpi a point is a pixel. Size 12 at scale 2
    // gives 12 * 64 * 2 = 1536, which is 24 pixels.
    const auto charSize = static_cast<FT_F26Dot6>(fontSize * 64.0f * Font::contentScaleFactor());
    if (FT_Set_Char_Size(face, charSize, charSize, 72, 72) != 0) {
        FT_Done_Face(face);
        return false;
    }
    // The face is stored only after every step has worked; the failure paths above close it
    // themselves, since the destructor would not see it.
    _face = face;
    _generation = s_generation;
    // The descender is normally negative, so subtracting it adds the part below the baseline: 1216
    // - (-320) = 1536, shifted by 6 is 24 pixels.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

// A face dies with its library run even though the pointer stays set, so methods check this before
// touching _face.
bool FontFreeType::faceAlive() const
{
    return _face != nullptr && s_libraryReady && _generation == s_generation;
}

int FontFreeType::getFontAscender() const
{
    return faceAlive() ? static_cast<int>(_face->size->metrics.ascender >> 6) : 0;
}

// Entry i holds the adjustment in pixels between letters i - 1 and i, so entry 0 stays 0. A font
// without kerning gives an array of zeros. A dead face gives null and leaves outNumLetters
// untouched, while empty text gives null with a count of 0.
std::unique_ptr<int[]> FontFreeType::getKerningsForText(const std::u32string& text, int& outNumLetters) const
{
    if (!faceAlive()) {
        return nullptr;
    }
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) {
        return nullptr;
    }
    std::unique_ptr<int[]> amounts(new (std::nothrow) int[text.size()]());
    if (!amounts || !FT_HAS_KERNING(_face)) {
        return amounts;
    }
    for (size_t i = 1; i < text.size(); ++i) {
        const FT_UInt first = FT_Get_Char_Index(_face, text[i - 1]);
        const FT_UInt second = FT_Get_Char_Index(_face, text[i]);
        FT_Vector kerning{};
        // Glyph index 0 means the font lacks the character, so such pairs keep 0.
        if (first != 0 && second != 0 && FT_Get_Kerning(_face, first, second, FT_KERNING_DEFAULT, &kerning) == 0) {
            amounts[i] = static_cast<int>(kerning.x >> 6);
        }
    }
    return amounts;
}

bool FontFreeType::getGlyphBitmap(uint32_t code, GlyphBitmap& out)
{
    failGlyph(out);
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) {
        flags |= FT_LOAD_NO_HINTING;
    }
    if (!faceAlive() || FT_Load_Char(_face, code, flags) != 0) {
        return false;
    }
    const FT_Glyph_Metrics& metrics = _face->glyph->metrics;
    // FreeType measures the bearing upward from the baseline, while the rectangle's y runs
    // downward. A glyph rising 20 pixels gets origin.y -20.
    out.rect.setRect(static_cast<float>(metrics.horiBearingX >> 6), static_cast<float>(-(metrics.horiBearingY >> 6)),
                     static_cast<float>(metrics.width >> 6), static_cast<float>(metrics.height >> 6));
    out.advance = static_cast<int>(metrics.horiAdvance >> 6);
    if (!packSlotBitmap(_face->glyph->bitmap, out)) {
        failGlyph(out);
        return false;
    }
    // Glyphs without pixels skip the outline and keep their advance, so spaces still take up room.
    if (_outlineSize > 0 && out.data != nullptr && out.width >= 1 && out.height >= 1) {
        if (!combineWithOutline(code, out)) {
            failGlyph(out);
            return false;
        }
    }
    return true;
}

// Renders the stroked outer border of a glyph and fills box with its left, bottom, right and top
// edges in pixels, y upward. Null means failure, and box is then not to be used. Loading the
// character again overwrites the face's glyph slot, so a bitmap borrowed from it must be copied
// beforehand.
std::unique_ptr<uint8_t[]> FontFreeType::renderOutlineBitmap(uint32_t code, long box[4]) const
{
    if (_stroker == nullptr || FT_Load_Char(_face, code, FT_LOAD_NO_BITMAP) != 0 ||
        _face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return nullptr;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_face->glyph, &glyph) != 0) {
        return nullptr;
    }
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_BBox bbox{};
    // The grid-fitted box is rounded out to whole pixels but still in 1/64 units: -64 to 704 spans
    // 768, which is 12 pixels.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
    const long width = (bbox.xMax - bbox.xMin) >> 6;
    const long rows = (bbox.yMax - bbox.yMin) >> 6;
    // At least one byte is allocated, so an empty outline still returns a buffer and is not
    // mistaken for a failure.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[std::max(1L, width * rows)]());
    if (buffer && width > 0 && rows > 0) {
        FT_Bitmap bitmap{};
        bitmap.buffer = buffer.get();
        bitmap.width = static_cast<unsigned int>(width);
        bitmap.rows = static_cast<unsigned int>(rows);
        bitmap.pitch = static_cast<int>(width);
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        bitmap.num_grays = 256;
        FT_Raster_Params params{};
        params.source = outline;
        params.target = &bitmap;
        params.flags = FT_RASTER_FLAG_AA;
        // The bitmap starts at (0, 0), so the outline is moved until the lower left corner of its
        // box lies there; otherwise parts left of or below the origin would be cut off.
        FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
        FT_Outline_Render(s_library, outline, &params);
    }
    FT_Done_Glyph(glyph);
    box[0] = bbox.xMin >> 6;
    box[1] = bbox.yMin >> 6;
    box[2] = bbox.xMax >> 6;
    box[3] = bbox.yMax >> 6;
    return buffer;
}

// Replaces a plain glyph bitmap with one of two bytes per pixel, outline coverage first and glyph
// coverage second. The image spans the union of both boxes, with each layer placed by its distance
// from the common left and top edges.
bool FontFreeType::combineWithOutline(uint32_t code, GlyphBitmap& glyph)
{
    const int64_t glyphWidth = glyph.width;
    const int64_t glyphHeight = glyph.height;
    std::unique_ptr<uint8_t[]> coverage(new (std::nothrow) uint8_t[glyphWidth * glyphHeight]);
    if (!coverage) {
        return false;
    }
    // The pixels may be borrowed from the glyph slot that renderOutlineBitmap is about to
    // overwrite, so they are copied first.
    std::memcpy(coverage.get(), glyph.data, glyphWidth * glyphHeight);
    glyph.data = nullptr;
    glyph.owned.reset();

    long box[4] = {};
    std::unique_ptr<uint8_t[]> outline = renderOutlineBitmap(code, box);
    if (!outline) {
        return false;
    }
    // The glyph box comes from the rendered bitmap's own size, so every coverage pixel lands
    // inside the combined image whatever the metrics say.
    const auto glyphMinX = static_cast<int64_t>(glyph.rect.origin.x);
    const auto glyphMaxY = static_cast<int64_t>(-glyph.rect.origin.y);
    const int64_t glyphMaxX = glyphMinX + glyphWidth;
    const int64_t glyphMinY = glyphMaxY - glyphHeight;
    const int64_t outlineMinX = box[0], outlineMinY = box[1], outlineMaxX = box[2], outlineMaxY = box[3];
    // Take a glyph box of x 1 to 9, y 0 to 12 and an outline box of x -1 to 11, y -2 to 14. The
    // union is 12 wide and 16 high, with minX -1 and maxY 14.
    const int64_t minX = std::min(glyphMinX, outlineMinX);
    const int64_t maxX = std::max(glyphMaxX, outlineMaxX);
    const int64_t minY = std::min(glyphMinY, outlineMinY);
    const int64_t maxY = std::max(glyphMaxY, outlineMaxY);
    const int64_t width = maxX - minX;
    const int64_t height = maxY - minY;

    glyph.rect.origin.x = static_cast<float>(minX);
    // Adding the outline size moves the top back down: with outline 2 and maxY 14 the origin is
    // -12, where the glyph without an outline began.
    glyph.rect.origin.y = _outlineSize - static_cast<float>(maxY);
    glyph.rect.size = Size(static_cast<float>(width), static_cast<float>(height));
    glyph.width = width;
    glyph.height = height;
    if (width <= 0 || height <= 0) {
        return true;
    }
    // The zero fill matters: pixels that lie in just one of the two boxes keep coverage 0 in the
    // other layer.
    std::unique_ptr<uint8_t[]> combined(new (std::nothrow) uint8_t[width * height * 2]());
    if (!combined) {
        return false;
    }
    const int64_t outlineWidth = outlineMaxX - outlineMinX;
    const int64_t outlineRows = outlineMaxY - outlineMinY;
    for (int64_t y = 0; y < outlineRows; ++y) {
        for (int64_t x = 0; x < outlineWidth; ++x) {
            const int64_t at = (outlineMinX - minX + x) + (maxY - outlineMaxY + y) * width;
            combined[2 * at] = outline[y * outlineWidth + x];
        }
    }
    for (int64_t y = 0; y < glyphHeight; ++y) {
        for (int64_t x = 0; x < glyphWidth; ++x) {
            // Rows count down from maxY. In the example above the glyph's first pixel is at column
            // 2, row 2, so at is 2 + 2 * 12 = 26 and its coverage goes into byte 53.
            const int64_t at = (glyphMinX - minX + x) + (maxY - glyphMaxY + y) * width;
            combined[2 * at + 1] = coverage[y * glyphWidth + x];
        }
    }
    glyph.owned = std::move(combined);
    glyph.data = glyph.owned.get();
    return true;
}

void FontFreeType::copyGlyph(uint8_t* target, int targetWidth, int targetHeight, int x, int y,
                             const GlyphBitmap& glyph) const
{
    if (target == nullptr || glyph.data == nullptr) {
        return;
    }
    // Distance fields are made from one byte per pixel. getFontAtlasTTF never asks for one
    // together with an outline, whose bitmaps have two.
    if (_distanceFieldEnabled) {
        std::unique_ptr<uint8_t[]> field(DistanceField::make(glyph.data, glyph.width, glyph.height));
        if (field) {
            // The field is wider than the glyph by the spread on each side, so x and y name the
            // corner of the padded image. If no field could be made, nothing is drawn.
            blit(target, targetWidth, targetHeight, x, y, field.get(), glyph.width + 2 * kDistanceMapSpread,
                 glyph.height + 2 * kDistanceMapSpread, 1);
        }
    } else {
        blit(target, targetWidth, targetHeight, x, y, glyph.data, glyph.width, glyph.height, bytesPerPixel());
    }
}

FontAtlas* FontFreeType::createFontAtlas()
{
    // A font has at most one atlas at a time. Repeated calls return the same pointer without
    // adding a reference.
    if (_fontAtlas != nullptr) {
        return _fontAtlas;
    }
    _fontAtlas = new (std::nothrow) FontAtlas(this);
    if (_fontAtlas == nullptr || _usedGlyphs == GlyphCollection::DYNAMIC) {
        return _fontAtlas;
    }
    const std::string glyphs =
        _usedGlyphs == GlyphCollection::CUSTOM ? _customGlyphs : std::string(glyphCharactersOf(_usedGlyphs));
    std::u32string wide;
    // Text that is not valid UTF-8 still yields an atlas, just without letters prepared in
    // advance.
    if (StringUtils::utf8ToUtf32(glyphs, wide)) {
        _fontAtlas->prepareLetterDefinitions(wide);
    }
    return _fontAtlas;
}

// Clears the unowned pointer when the atlas goes away, so createFontAtlas cannot hand out a dead
// one. A different atlas leaves it alone.
void FontFreeType::forgetAtlas(FontAtlas* atlas)
{
    if (_fontAtlas == atlas) {
        _fontAtlas = nullptr;
    }
}

// Returns UTF-8 text for the fixed collections. Other values give an empty string; createFontAtlas
// handles CUSTOM and DYNAMIC before it asks.
const char* FontFreeType::glyphCharactersOf(GlyphCollection glyphs)
{
    switch (glyphs) {
    case GlyphCollection::PRINTABLE:
        return "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ";
    case GlyphCollection::LATIN1:
        return "\"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
               "¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþ ";
    default:
        return "";
    }
}

unsigned int FontFreeType::getFontDataUseCount(const std::string& fontName)
{
    const auto& cache = fontDataCache();
    auto it = cache.find(fontName);
    return it == cache.end() ? 0 : it->second.users;
}

FT_LibraryRec_* FontFreeType::getFreeTypeLibrary()
{
    return getLibrary();
}

void FontFreeType::shutdownFreeType()
{
    if (!s_libraryReady) {
        return;
    }
    // Ending the library closes faces that are still open, so the file bytes they refer to are
    // cleared only afterwards. Raising the generation makes faceAlive false for existing fonts,
    // even if getLibrary starts a new run later.
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    s_libraryReady = false;
    ++s_generation;
    fontDataCache().clear();
}

} // namespace engine
