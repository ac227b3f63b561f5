/*
 * Checks the engine's FreeType fonts against FreeType itself. A reference face opens the same font
 * file with its own library, at the character size the engine is expected to use, and its metrics,
 * bitmaps, strokes and kerning serve as the expected values. Other tests cover the lifetime rules:
 * how fonts share the bytes of one file, and what becomes of a live font once the library is shut
 * down. Fonts are owned by an autorelease pool that is emptied before the shutdown at the end of
 * each test.
 */
#include "engine/content/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/content/FontAtlas.h"
#include "engine/core/Director.h"
#include "engine/renderer/backend/Types.h"
#include "tests/support/TestFonts.h"

namespace {

using engine::FontFreeType;
using engine::GlyphCollection;

using engine::test::kSansFont;

// FreeType's own answers for the test font, opened independently of the engine.
class ReferenceFace {
public:
    // The size is in 26.6 fixed point, 64 units to the point. At 72 dpi a point is one pixel, so
    // 12 * 64 asks for 12 pixels.
    explicit ReferenceFace(long charSize26_6)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kSansFont, 0, &face);
        FT_Set_Char_Size(face, charSize26_6, charSize26_6, 72, 72);
    }
    // The face belongs to the library, so it is closed first.
    ~ReferenceFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

class FontFreeTypeTest : public ::testing::Test {
protected:
    // Fonts are dropped before the library they draw with is shut down.
    void TearDown() override
    {
        pool.clear();
        FontFreeType::shutdownFreeType();
    }
    engine::AutoreleasePool pool{"fonts"};
};

TEST_F(FontFreeTypeTest, MetricsAndGlyphsMatchFreeType)
{
    FontFreeType* font = FontFreeType::create(kSansFont, 12, GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    ReferenceFace reference(12 * 64);
    const FT_Size_Metrics& metrics = reference.face->size->metrics;
    EXPECT_EQ(font->getFontAscender(), metrics.ascender >> 6);
    // The descender is negative, so subtracting it adds the depth below the baseline. The shift by
    // 6 turns 26.6 units into whole pixels, and it comes after the subtraction so that the sum is
    // rounded just once.
    EXPECT_EQ(font->getFontLineHeight(), (metrics.ascender - metrics.descender) >> 6);

    FontFreeType::GlyphBitmap glyph;
    ASSERT_TRUE(font->getGlyphBitmap('A', glyph));
    FT_Load_Char(reference.face, 'A', FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
    // A face has a single glyph slot that the next load overwrites, so every comparison for 'A'
    // must come before the space is loaded below.
    const FT_GlyphSlot slot = reference.face->glyph;
    EXPECT_EQ(glyph.width, slot->bitmap.width);
    EXPECT_EQ(glyph.height, slot->bitmap.rows);
    EXPECT_EQ(glyph.advance, slot->metrics.horiAdvance >> 6);
    EXPECT_EQ(glyph.rect.origin.x, slot->metrics.horiBearingX >> 6);
    // The bearing points up from the baseline while the rectangle's y grows downwards, hence the
    // minus sign. Shifting before negating matters: a bearing of 600 gives -(600 >> 6) = -9, but
    // -600 >> 6 would give -10.
    EXPECT_EQ(glyph.rect.origin.y, -(slot->metrics.horiBearingY >> 6));

    // A space is a valid empty glyph with the font's advance.
    FontFreeType::GlyphBitmap space;
    ASSERT_TRUE(font->getGlyphBitmap(' ', space));
    EXPECT_EQ(space.width * space.height, 0);
    FT_Load_Char(reference.face, ' ', FT_LOAD_DEFAULT);
    EXPECT_EQ(space.advance, reference.face->glyph->metrics.horiAdvance >> 6);
}

TEST_F(FontFreeTypeTest, ContentScaleMultipliesSizeAndOutline)
{
    engine::Director* director = engine::Director::getInstance();
    director->setContentScaleFactor(2);
    FontFreeType* font = FontFreeType::create(kSansFont, 12, GlyphCollection::DYNAMIC, nullptr, false, 1);
    // The scale lives in the shared Director, so it is put back before the first assertion that
    // could leave the test. The font must have taken the scale in when it was created, since
    // everything below is read at scale 1.
    director->setContentScaleFactor(1);
    ASSERT_NE(font, nullptr);
    // 12 points at scale 2 is a character size of 1536 in 26.6 units; the outline is 2 pixels.
    ReferenceFace reference(1536);
    EXPECT_EQ(font->getFontAscender(), reference.face->size->metrics.ascender >> 6);
    EXPECT_EQ(font->getOutlineSize(), 2.0f);

    // The outlined glyph is as large as FreeType's own stroke of radius 128 (2 pixels in 26.6)
    // makes it, and not as large as a stroke of 1 or 3 pixels would.
    FontFreeType::GlyphBitmap glyph;
    ASSERT_TRUE(font->getGlyphBitmap('O', glyph));
    // Returns the pixel width and height of 'O' stroked by FreeType at the given 26.6 radius,
    // where 64 units are one pixel.
    const auto strokedSize = [&](FT_Fixed radius) {
        FT_Stroker stroker = nullptr;
        FT_Stroker_New(reference.library, &stroker);
        FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // NO_BITMAP makes FreeType load the outline even if the font embeds bitmaps; only an
        // outline can be stroked.
        FT_Load_Char(reference.face, 'O', FT_LOAD_NO_BITMAP);
        FT_Glyph outline = nullptr;
        FT_Get_Glyph(reference.face->glyph, &outline);
        // The 0 selects the outer border, and the 1 frees the unstroked glyph and puts the new one
        // in its place, so a single FT_Done_Glyph suffices.
        FT_Glyph_StrokeBorder(&outline, stroker, 0, 1);
        FT_BBox box{};
        // Grid fitting widens the box outwards to whole pixels, so the shifts by 6 lose nothing.
        FT_Glyph_Get_CBox(outline, FT_GLYPH_BBOX_GRIDFIT, &box);
        FT_Done_Glyph(outline);
        FT_Stroker_Done(stroker);
        return std::pair<int64_t, int64_t>((box.xMax - box.xMin) >> 6, (box.yMax - box.yMin) >> 6);
    };
    EXPECT_EQ(std::pair(glyph.width, glyph.height), strokedSize(128));
    EXPECT_NE(glyph.width, strokedSize(64).first);
    EXPECT_NE(glyph.width, strokedSize(192).first);
}

TEST_F(FontFreeTypeTest, KerningArraysStartWithZero)
{
    FontFreeType* font = FontFreeType::create(kSansFont, 40, GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    // Starts at -1 so that a call that leaves the count unset is noticed.
    int count = -1;
    auto one = font->getKerningsForText(U"A", count);
    ASSERT_TRUE(one);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);

    // Empty text has no array at all: the result is null and the count 0, so callers must test one
    // of them before reading entry 0.
    EXPECT_EQ(font->getKerningsForText(U"", count), nullptr);
    EXPECT_EQ(count, 0);

    ReferenceFace reference(40 * 64);
    auto pair = font->getKerningsForText(U"AV", count);
    ASSERT_TRUE(pair);
    FT_Vector expected{};
    FT_Get_Kerning(reference.face, FT_Get_Char_Index(reference.face, 'A'), FT_Get_Char_Index(reference.face, 'V'),
                   FT_KERNING_DEFAULT, &expected);
    EXPECT_EQ(pair[0], 0);
    // Each entry is the adjustment before its own letter, so the pair's kerning stands at 'V' and
    // nothing precedes 'A'.
    EXPECT_EQ(pair[1], expected.x >> 6);
}

TEST_F(FontFreeTypeTest, FontFileBytesAreSharedAndCounted)
{
    {
        engine::AutoreleasePool inner{"inner"};
        FontFreeType* small = FontFreeType::create(kSansFont, 10, GlyphCollection::DYNAMIC, nullptr, false, 0);
        FontFreeType* large = FontFreeType::create(kSansFont, 30, GlyphCollection::DYNAMIC, nullptr, false, 0);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(FontFreeType::getFontDataUseCount(kSansFont), 2u);
        // The extra reference lets the large font outlive the inner pool. Clearing the pool
        // destroys only the small one, taking the count from 2 to 1, and the release then brings
        // it to 0.
        large->retain();
        inner.clear();
        EXPECT_EQ(FontFreeType::getFontDataUseCount(kSansFont), 1u);
        large->release();
    }
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kSansFont), 0u);

    EXPECT_EQ(FontFreeType::create("/nonexistent/font.ttf", 12, GlyphCollection::DYNAMIC, nullptr, false, 0), nullptr);
    // This path names a text file rather than a font, so the refusal has to come from parsing the
    // bytes, not from opening the file.
    EXPECT_EQ(FontFreeType::create(TILVAN_TEST_DATA_DIR "/../CMakeLists.txt", 12, GlyphCollection::DYNAMIC, nullptr,
                                   false, 0),
              nullptr);
}

TEST_F(FontFreeTypeTest, OutlinedGlyphsCarryOutlineThenCoverage)
{
    FontFreeType* font = FontFreeType::create(kSansFont, 20, GlyphCollection::DYNAMIC, nullptr, false, 1);
    ASSERT_NE(font, nullptr);
    FontFreeType::GlyphBitmap glyph;
    ASSERT_TRUE(font->getGlyphBitmap('O', glyph));
    ASSERT_NE(glyph.data, nullptr);
    EXPECT_EQ(glyph.rect.size.width, glyph.width);
    EXPECT_EQ(glyph.rect.size.height, glyph.height);

    ReferenceFace reference(20 * 64);
    FT_Load_Char(reference.face, 'O', FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
    // The stroke widens the glyph by about its radius on each side.
    EXPECT_GE(glyph.width, reference.face->glyph->bitmap.width + 1);
    // A radius of one pixel on both sides adds about 2; the range from 1 to 4 leaves room for
    // rounding to whole pixels.
    EXPECT_LE(glyph.width, reference.face->glyph->bitmap.width + 4);

    int outlineOnly = 0, glyphCovered = 0;
    // Each pixel takes two bytes, outline first and glyph coverage second. The 'O' must have
    // pixels that only the outline touches, as well as pixels of the letter itself.
    for (int64_t i = 0; i < glyph.width * glyph.height; ++i) {
        outlineOnly += glyph.data[2 * i] > 0 && glyph.data[2 * i + 1] == 0;
        glyphCovered += glyph.data[2 * i + 1] > 0;
    }
    EXPECT_GT(outlineOnly, 0);
    EXPECT_GT(glyphCovered, 0);
}

TEST_F(FontFreeTypeTest, ShutdownLeavesLiveFontsHarmless)
{
    FontFreeType* font = FontFreeType::create(kSansFont, 12, GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    FontFreeType::shutdownFreeType();
    // A new library and a new font of the same file, while the old font is still alive.
    FontFreeType* again = FontFreeType::create(kSansFont, 12, GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_NE(again, nullptr);
    FontFreeType::GlyphBitmap glyph;
    // The old font's face went with the old library, so it reports failure instead of drawing,
    // while the new font works normally.
    EXPECT_FALSE(font->getGlyphBitmap('A', glyph));
    EXPECT_TRUE(again->getGlyphBitmap('A', glyph));
    // Destroys both fonts, one of them after its library is gone, and the shared byte count must
    // still end at 0.
    pool.clear();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kSansFont), 0u);
}

} // namespace
