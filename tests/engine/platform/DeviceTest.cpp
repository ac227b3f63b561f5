/*
 * Checks text drawing, text layout, display density and accelerometer handling by comparing the
 * engine's results with measurements made apart from it. Text goes either through the whole
 * drawing call into a four-byte-per-pixel bitmap or through a shaper, where glyphs, faces and
 * lines can be read one by one. The expected values come from small helpers that ask HarfBuzz,
 * FreeType and fontconfig directly about the same font file. Search paths, shared faces and the
 * device profile outlive a single test, so the tests that change them save the old value and put
 * it back afterwards.
 */
#include "engine/platform/Device.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/Size.h"
#include "engine/base/StringUtils.h"
#include "engine/content/FontDefinition.h"
#include "engine/core/Acceleration.h"
#include "engine/platform/EngAccelerometerDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SharedFaces.h"
#include "engine/platform/TextShaper.h"
#include "tests/support/TempDir.h"

using engine::Device;
using engine::DeviceProfile;
using engine::FontDefinition;
using engine::TextShaper;

namespace {

// The result of one drawing call. The sizes start at -1, which no real bitmap has, so a test can
// tell a call that left its outputs alone from one that wrote zero.
struct Bitmap {
    engine::Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    // Rows are packed without padding, four bytes a pixel: in a bitmap 10 wide, pixel (2, 1)
    // starts at byte (1 * 10 + 2) * 4 = 48. Widening y first keeps the product out of int range
    // trouble. There is no bounds check, so the caller must stay within width and height.
    const unsigned char* pixel(int x, int y) const { return data.getBytes() + (static_cast<size_t>(y) * width + x) * 4; }

    // Whether any pixel of the column range [x0, x1) and row range [y0, y1) has ink.
    bool inkIn(int x0, int x1, int y0, int y1) const
    {
        // Both ranges are half open, so an empty range finds no ink, and a range may end exactly
        // at the width or height.
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Byte 3 is the alpha. Testing it rather than the colour finds ink of whatever
                // colour, black included.
                if (pixel(x, y)[3] != 0) {
                    return true;
                }
            }
        }
        return false;
    }
};

// The base label of these tests: wrapping is off and the other fields keep their defaults, so a
// test sets just the field it is about on the copy it gets back.
FontDefinition definitionOf(const std::string& font, int size)
{
    FontDefinition definition;
    definition.fontName = font;
    definition.fontSize = size;
    definition.wrapEnabled = false;
    return definition;
}

// The size and the premultiplied flag are filled in by reference. What the call does not write
// keeps the starting value of the bitmap, which the empty-result test relies on.
Bitmap draw(const char* text, const FontDefinition& definition, Device::TextAlign align = Device::TextAlign::TOP_LEFT)
{
    Bitmap bitmap;
    bitmap.data = Device::getTextureDataForText(text, definition, align, bitmap.width, bitmap.height, bitmap.premultiplied);
    return bitmap;
}

// One element per code point, so that a glyph's cluster number can be used directly as an index
// into the result.
std::u32string utf32(const std::string& utf8)
{
    std::u32string out;
    engine::StringUtils::utf8ToUtf32(utf8, out);
    return out;
}

// HarfBuzz's own shaping of the text with one face, in the face's units scaled to pixels.
struct Reference {
    // The three lists run in parallel, one entry per glyph in the order drawn from left to right.
    // The nominal glyph is the one the font maps the character to by itself, before any joining or
    // substitution.
    std::vector<uint32_t> glyphs;
    std::vector<uint32_t> clusters;
    std::vector<uint32_t> nominal;
    float width = 0.0f;
};

// Shapes the whole text as one run of one script and direction with the first face in the file, so
// it suits texts that need neither a second face nor mixed directions. The glyph numbers it
// returns mean something only for that same file.
Reference shapeWithHarfBuzz(const std::string& file, const std::string& text, float pixelSize)
{
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // HarfBuzz works in whole numbers, so the scale is given in 64ths of a pixel: 24 pixels become
    // 1536, and the advances are divided by 64 again below.
    const int scale = static_cast<int>(std::lround(pixelSize * 64));
    hb_font_set_scale(font, scale, scale);
    hb_buffer_t* buffer = hb_buffer_create();
    const std::u32string chars = utf32(text);
    // Passing code points rather than bytes makes HarfBuzz number the clusters by code point,
    // which is what lets the loop below look up the source character with chars[cluster].
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(chars.data()), static_cast<int>(chars.size()), 0, -1);
    // Script and direction are guessed from the buffer's contents, so this has to come after the
    // text is added and before shaping.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    Reference reference;
    for (unsigned int i = 0; i < count; ++i) {
        reference.glyphs.push_back(infos[i].codepoint);
        reference.clusters.push_back(infos[i].cluster);
        hb_codepoint_t nominal = 0;
        // Asked with the character the glyph's cluster starts at. The answer stays 0, the missing
        // glyph, where the font has no mapping.
        hb_font_get_nominal_glyph(font, chars[infos[i].cluster], &nominal);
        reference.nominal.push_back(nominal);
        reference.width += positions[i].x_advance / 64.0f;
    }
    // The info and position arrays belong to the buffer, so it can go only now that their values
    // are copied out. The font, face and blob each hold a reference on what they are built from,
    // and these calls drop the ones taken here.
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return reference;
}

// A shaper laid out on one unbounded line.
struct Shaped {
    TextShaper shaper;

    // Uses EXPECT because GoogleTest's ASSERT macros return from the function and so cannot be
    // used in a constructor. After a failed font or text the layout still runs, and the test goes
    // on with whatever came of it.
    Shaped(const std::string& font, const std::string& text, float size)
    {
        EXPECT_TRUE(shaper.setFont(font));
        EXPECT_TRUE(shaper.setText(text));
        // Both limits are far beyond what the short texts here need at their sizes, so only the
        // text itself decides the width and height.
        shaper.layout(size, 10000, 10000);
    }

    // Goes through the glyphs in drawing order, left to right, so right-to-left text shows up as
    // falling numbers.
    std::vector<uint32_t> clusters() const
    {
        std::vector<uint32_t> out;
        for (const auto& line : shaper.getLines()) {
            for (const auto& glyph : line.glyphs) {
                out.push_back(glyph.cluster);
            }
        }
        return out;
    }
};

// Height of one line of the face at the size, as FreeType reports it.
float lineHeightOf(const std::string& file, int size)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, file.c_str(), 0, &face);
    // At 72 dots per inch a point is a pixel, and FreeType takes the size in 64ths, so size 24 is
    // passed as 1536. The zero width means the same as the height.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    const FT_Size_Metrics& metrics = face->size->metrics;
    // The descender is negative below the baseline, so subtracting it adds the depth. The larger
    // value wins because a face may state a line height smaller than the span of its own letters.
    // The result must be taken before the face is released, since the metrics live inside it.
    const float height = std::max(metrics.height, metrics.ascender - metrics.descender) / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return height;
}

std::string faceFileOf(const std::string& font)
{
    TextShaper shaper;
    EXPECT_TRUE(shaper.setFont(font));
    return shaper.getFaceFile(0);
}

// Both strings stay empty when no installed face has the letter, which the caller compares with
// the letter being drawn as missing.
struct InstalledFace {
    std::string file;
    std::string family;
};

// Fontconfig's own pick for the letter alone: the first installed face that has it when every
// face is sorted for the letter, the families given then sans-serif, and the weight and slant.
InstalledFace fontconfigsFaceFor(char32_t c, const std::vector<std::string>& families, int weight, bool italic)
{
    // The order of the family names is their order of preference, so the generic sans-serif goes
    // in last and counts only after the families given.
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Fontconfig has a weight scale of its own: an OpenType weight of 400 becomes 80 and 700
    // becomes 200. Passing the OpenType number unconverted would ask for a far heavier face.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // The pattern keeps its own hold on the set, so the one made here can be released at once.
    FcCharSetDestroy(wanted);
    // Fontconfig expects both substitutions before a sort: the first applies the user's and
    // system's rules, the second fills in what the pattern leaves open. Without them the order
    // would differ from the one the system really uses.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming would drop faces that add no new characters to those
    // before them, and the full ranking is wanted here.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    InstalledFace found;
    // The sort only ranks faces, so the first one may still lack the letter. The loop walks down
    // the ranking until a file is recorded, and a null set simply leaves the result empty.
    for (int i = 0; set != nullptr && i < set->nfont && found.file.empty(); ++i) {
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // The strings and sets handed out here belong to the font set, so the file name has to be
        // copied before the set is destroyed.
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c) ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        // One file can hold several faces, as font collections do, so the index is needed to open
        // the right one. It stays 0 if the pattern does not give it.
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        found.file = reinterpret_cast<const char*>(file);
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, found.file.c_str(), index, &face) == 0) {
            // The family is read from the face rather than from fontconfig's pattern, which can
            // list several names for one face. It stays empty if the face has no name or does not
            // open.
            found.family = face->family_name != nullptr ? face->family_name : "";
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    if (set != nullptr) {
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

// Covers the inputs that leave nothing to draw: no text, empty text, bytes that are not valid
// UTF-8, a line break alone, and a font size of zero.
TEST(DeviceTextTest, NothingToDrawGivesEmptyDataAndLeavesTheOutputsAlone)
{
    // The cast is needed for the list to have one element type, since a bare nullptr has a type of
    // its own.
    for (const char* text : {static_cast<const char*>(nullptr), "", "\xff\xfe bad", "\n"}) {
        Bitmap bitmap = draw(text, definitionOf("DejaVu Sans", 20));
        EXPECT_TRUE(bitmap.data.isEmpty()) << (text != nullptr ? text : "null");
        // Still the starting values, so the call must not store a zero size or set the flag when
        // it returns no data.
        EXPECT_EQ(bitmap.width, -1);
        EXPECT_EQ(bitmap.height, -1);
        EXPECT_FALSE(bitmap.premultiplied);
    }
    Bitmap zeroSize = draw("text", definitionOf("DejaVu Sans", 0));
    EXPECT_TRUE(zeroSize.data.isEmpty());
}

TEST(DeviceTextTest, OneLineIsTheShapedWidthAndOneLineHigh)
{
    const std::string file = faceFileOf("DejaVu Sans");
    // The reference measures below are only good for this face. The full file name with its
    // extension also rules out the bold and mono files of the same family.
    ASSERT_NE(file.find("DejaVuSans.ttf"), std::string::npos);
    const Reference reference = shapeWithHarfBuzz(file, "Hello, world", 24);

    Bitmap bitmap = draw("Hello, world", definitionOf("DejaVu Sans", 24));
    ASSERT_FALSE(bitmap.data.isEmpty());
    EXPECT_TRUE(bitmap.premultiplied);
    // Exactly four bytes a pixel with no row padding, which the pixel lookup depends on.
    EXPECT_EQ(bitmap.data.getSize(), static_cast<int64_t>(bitmap.width) * bitmap.height * 4);
    // A pixel of slack is given for advances rounded differently by the two ways of measuring. The
    // height has no such sum in it and must match exactly.
    EXPECT_NEAR(bitmap.width, std::ceil(reference.width), 1);
    EXPECT_EQ(bitmap.height, static_cast<int>(std::ceil(lineHeightOf(file, 24))));
    // Upright: the capital's stem starts near the top, the comma's tail sits low.
    EXPECT_TRUE(bitmap.inkIn(0, bitmap.width / 4, 0, bitmap.height / 3));
}

// The short first line over a much wider second one has room to move, so where its ink lies shows
// the alignment. The wide line sets the width of the bitmap.
TEST(DeviceTextTest, LinesAlignWithinTheBitmap)
{
    struct Case {
        Device::TextAlign align;
        bool inkAtLeft;
        bool inkAtRight;
    };
    const Case cases[] = {
        {Device::TextAlign::TOP_LEFT, true, false},
        {Device::TextAlign::RIGHT, false, true},
        {Device::TextAlign::CENTER, false, false},
    };
    for (const Case& c : cases) {
        Bitmap bitmap = draw("ii\nWWWWWWWW", definitionOf("DejaVu Sans", 20), c.align);
        ASSERT_FALSE(bitmap.data.isEmpty());
        // With two equal lines the first ends at half the height. Stopping two pixels earlier
        // keeps the second line's ink, which reaches both edges, out of the check.
        const int firstLine = bitmap.height / 2 - 2;
        const int quarter = bitmap.width / 4;
        SCOPED_TRACE(static_cast<int>(c.align));
        EXPECT_EQ(bitmap.inkIn(0, quarter, 0, firstLine), c.inkAtLeft);
        EXPECT_EQ(bitmap.inkIn(bitmap.width - quarter, bitmap.width, 0, firstLine), c.inkAtRight);
        // Without this the centred case, which expects both outer quarters to be empty, would also
        // pass on a blank line.
        EXPECT_TRUE(bitmap.inkIn(0, bitmap.width, 0, firstLine));
    }
}

TEST(DeviceTextTest, WrapsAtWordsWithinTheWidth)
{
    const std::string file = faceFileOf("DejaVu Sans");
    const float lineHeight = lineHeightOf(file, 20);
    const std::vector<std::string> words = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    std::string text;
    for (const std::string& word : words) {
        // The space goes before each word but the first, so the text neither begins nor ends with
        // one.
        text += (text.empty() ? "" : " ") + word;
    }
    // As many whole words as fit 100 pixels, measured by HarfBuzz itself.
    int expectedLines = 0;
    std::string line;
    for (const std::string& word : words) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word that starts a line is taken whatever its width. Otherwise a word wider than 100
        // pixels would add an empty line to the count.
        if (!line.empty() && shapeWithHarfBuzz(file, longer, 20).width > 100) {
            ++expectedLines;
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop counts a line only when the next one begins, so the last is still to be added.
    ++expectedLines;
    ASSERT_GT(expectedLines, 2);

    FontDefinition definition = definitionOf("DejaVu Sans", 20);
    definition.wrapEnabled = true;
    // A height of 0 sets no limit: the checks below expect every line to be there.
    definition.dimensions = engine::Size(100, 0);
    Bitmap wrapped = draw(text.c_str(), definition);
    ASSERT_FALSE(wrapped.data.isEmpty());
    EXPECT_LE(wrapped.width, 100);
    // The lines are added up as fractions and rounded up once. Rounding each line first could make
    // the bitmap several pixels taller.
    EXPECT_EQ(wrapped.height, static_cast<int>(std::ceil(expectedLines * lineHeight)));

    // A height limit keeps only the lines that fit.
    definition.dimensions = engine::Size(100, lineHeight * 2 + 1);
    EXPECT_EQ(draw(text.c_str(), definition).height, static_cast<int>(std::ceil(2 * lineHeight)));
    // Overflow 1 without wrapping measures on one unbounded line.
    definition.wrapEnabled = false;
    // The 100 pixel width is still set here, so this also shows that it does not limit the line in
    // this mode.
    definition.overflow = 1;
    EXPECT_NEAR(draw(text.c_str(), definition).width, std::ceil(shapeWithHarfBuzz(file, text, 20).width), 1);
}

TEST(DeviceTextTest, WordsWiderThanTheLineAndCjkTextBreakBetweenLetters)
{
    struct Case {
        const char* text;
        float width;
        // The exact number of lines expected, or 0 where it depends on the letter widths and the
        // test asks only for more than one.
        size_t lines;
    };
    // At size 20 a CJK letter is 20 pixels wide, so 50 pixels hold two (40) and not three (60).
    // Nine letters at two a line make five lines, the last with one letter.
    const Case cases[] = {
        {"Pneumonoultramicroscopic", 60, 0},
        {"日本語日本語日本語", 50, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextShaper shaper;
        ASSERT_TRUE(shaper.setFont("DejaVu Sans"));
        ASSERT_TRUE(shaper.setText(c.text));
        shaper.layout(20, c.width, 10000);
        EXPECT_GT(shaper.getLines().size(), 1u);
        if (c.lines != 0) {
            EXPECT_EQ(shaper.getLines().size(), c.lines);
        }
        size_t glyphs = 0;
        for (const auto& line : shaper.getLines()) {
            EXPECT_LE(line.width, c.width);
            EXPECT_FALSE(line.glyphs.empty());
            glyphs += line.glyphs.size();
        }
        // None of these texts forms ligatures, so one glyph per code point means that no letter
        // was lost or drawn twice at a break.
        EXPECT_EQ(glyphs, utf32(c.text).size());
    }
}

// The system font's lines break where LineBreaks lets a line break, told the text's language:
// Korean at its spaces, no line beginning with a closing mark or ending with an opening one,
// Japanese between its phrases. The width holds the text up to the "|" in `fits`.
TEST(DeviceTextTest, LinesBreakWhereTheLanguageLetsThem)
{
    struct Case {
        const char* language;
        const char* fits;
        const char* text;
        std::vector<std::string> lines;
    };
    // The Chinese case traced: the width holds three letters. The opening bracket may not end the
    // first line, so it moves down and leaves two letters there. The closing bracket may not begin
    // a line, so it takes the letter before it along, and the four remaining characters split into
    // two and two.
    const Case cases[] = {
        // Was "타일이 없" / "을 때까지".
        {"ko", "타일이 없|", "타일이 없을 때까지", {"타일이", "없을", "때까지"}},
        // Was "지금 판을 끝낼까요" / "? 점수는", the mark alone at the start of the line.
        {"ko", "지금 판을 끝낼까요|", "지금 판을 끝낼까요? 점수는", {"지금 판을", "끝낼까요? 점수는"}},
        // Was "开始（" / "最" / "高）".
        {"zh-Hans", "开始（|", "开始（最高）", {"开始", "（最", "高）"}},
        // Was "の" / "んびり".
        {"ja", "ゆっくりの|", "ゆっくりのんびり遊べます", {"ゆっくり", "のんびり", "遊べます"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Takes the bytes before the mark. The mark is ASCII and so cannot turn up inside a
        // multi-byte letter, which makes the byte position a sound place to cut.
        const std::string fits(c.fits, std::string(c.fits).find('|'));
        TextShaper measure;
        ASSERT_TRUE(measure.setFont("Roboto-Light"));
        ASSERT_TRUE(measure.setText(fits, c.language));
        measure.layout(20, 10000, 10000);
        TextShaper shaper;
        ASSERT_TRUE(shaper.setFont("Roboto-Light"));
        ASSERT_TRUE(shaper.setText(c.text, c.language));
        // Half a pixel over the measured width, so that rounding cannot push out text that should
        // just fit.
        shaper.layout(20, measure.getWidth() + 0.5f, 10000);
        const std::u32string text = utf32(c.text);
        std::vector<std::string> lines;
        for (const TextShaper::Line& line : shaper.getLines()) {
            std::string utf8;
            // A line's start and end count code points, with the end left out. The space at which
            // a line breaks is not part of it, as the expected lines show.
            engine::StringUtils::utf32ToUtf8(text.substr(line.start, line.end - line.start), utf8);
            lines.push_back(utf8);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// The reach of an Arabic stand-in face's letters is kept with the face every shaper shares: a
// second shaper of an Arabic text reads it there rather than loading the face's letters again.
TEST(DeviceTextTest, AnArabicFacesLetterReachIsWorkedOutOnceForEveryShaper)
{
    const char* text = "9 مستويات في جولة للترقية";
    Shaped first("Roboto-Light", text, 32.0f);
    int face = -1;
    for (const auto& glyph : first.shaper.getLines().at(0).glyphs) {
        // Remembers the last glyph that is not in face 0. If every glyph came from the face asked
        // for, the value stays at -1 and the assertion below stops the test.
        face = glyph.face != 0 ? glyph.face : face;
    }
    ASSERT_GT(face, 0) << "a stand-in face draws the Arabic letters";
    // Opening the same file and index gives the object the shapers themselves use, so a value
    // changed through this pointer is seen by the next shaper.
    engine::SharedFaces::Face* shared = engine::SharedFaces::getInstance().open(first.shaper.getFaceFile(face), 0);
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(shared->arabicLetterReach.has_value());
    // A reach of a whole em above and below: the next shaper's line is as tall as it says.
    const std::pair<float, float> worked = *shared->arabicLetterReach;
    // A false value planted on purpose: one em up and one em down at size 32 make a line of 64
    // pixels. A shaper that worked the reach out again would give the first shaper's smaller
    // height instead.
    shared->arabicLetterReach = std::make_pair(1.0f, 1.0f);
    Shaped second("Roboto-Light", text, 32.0f);
    // The planted value is needed only while the second shaper is built, as its constructor does
    // the layout. The real one goes back straight after, because later tests use the same face.
    shared->arabicLetterReach = worked;
    EXPECT_GE(second.shaper.getHeight(), 64.0f);
    EXPECT_LT(first.shaper.getHeight(), 64.0f);
}

// Checks the size search from both sides: the size found fits the box and the next one up does
// not. The drawing call must then arrive at the same result.
TEST(DeviceTextTest, ShrinkModeTakesTheLargestSizeThatFits)
{
    struct Case {
        bool wrap;
        engine::Size box;
    };
    // One line limited both ways, wrapped lines limited both ways, and one line limited in width
    // alone, where the height of 0 means no limit.
    const Case cases[] = {
        {false, {100, 20}},
        {true, {100, 60}},
        {false, {100, 0}},
    };
    const char* text = "Shrink this text please";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.height);
        TextShaper shaper;
        ASSERT_TRUE(shaper.setFont("DejaVu Sans"));
        ASSERT_TRUE(shaper.setText(text));
        // Goes in as the largest size to try and comes back as the size chosen. It must end below
        // 40, or the case would not have tested any shrinking.
        int size = 40;
        const engine::Size fitted = Device::calculateShrinkedSize(shaper, c.wrap, size, c.box.width, c.box.height);
        ASSERT_GT(size, 0);
        ASSERT_LT(size, 40);
        EXPECT_LE(fitted.width, c.box.width);
        if (c.box.height > 0) {
            EXPECT_LE(fitted.height, c.box.height);
        }
        // One point more would not fit.
        shaper.layout(static_cast<float>(size + 1), c.wrap ? c.box.width : 10000, 10000);
        EXPECT_TRUE(shaper.getWidth() > c.box.width || (c.box.height > 0 && shaper.getHeight() > c.box.height));

        // Starts from the same 40 points, so both ways search from the same size and the bitmap
        // must have exactly the fitted size.
        FontDefinition definition = definitionOf("DejaVu Sans", 40);
        definition.overflow = 2;
        definition.wrapEnabled = c.wrap;
        definition.dimensions = c.box;
        Bitmap bitmap = draw(text, definition);
        ASSERT_FALSE(bitmap.data.isEmpty());
        EXPECT_EQ(bitmap.width, static_cast<int>(fitted.width));
        EXPECT_EQ(bitmap.height, static_cast<int>(fitted.height));
    }
    // A box nothing fits in gives nothing.
    FontDefinition tiny = definitionOf("DejaVu Sans", 40);
    tiny.overflow = 2;
    tiny.dimensions = engine::Size(3, 1);
    EXPECT_TRUE(draw(text, tiny).data.isEmpty());
}

TEST(DeviceTextTest, ItalicFacesWidenTheBitmapByAFifthOfTheFontSize)
{
    struct Case {
        const char* font;
        bool italic;
    };
    // The two cases also name their faces differently, one by bare file name and one by a path
    // with folder and extension.
    const Case cases[] = {{"DejaVuSans", false}, {"fonts/DejaVuSans-Oblique.ttf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        Shaped shaped(c.font, "Leaning text", 20);
        EXPECT_EQ(shaped.shaper.isItalic(), c.italic);
        Bitmap bitmap = draw("Leaning text", definitionOf(c.font, 20));
        // A fifth of size 20 is 4 pixels, added once to the whole bitmap to leave room for the
        // lean. The height is not changed by it.
        EXPECT_EQ(bitmap.width, static_cast<int>(std::ceil(shaped.shaper.getWidth())) + (c.italic ? 4 : 0));
        EXPECT_EQ(bitmap.height, static_cast<int>(std::ceil(shaped.shaper.getHeight())));
    }
    // The widening is of the size asked for, not of the shrunk one.
    TextShaper shaper;
    ASSERT_TRUE(shaper.setFont("DejaVuSans-Oblique"));
    ASSERT_TRUE(shaper.setText("Leaning text"));
    int size = 40;
    const engine::Size fitted = Device::calculateShrinkedSize(shaper, false, size, 90, 0);
    ASSERT_LT(size, 40);
    FontDefinition shrunk = definitionOf("DejaVuSans-Oblique", 40);
    shrunk.overflow = 2;
    shrunk.dimensions = engine::Size(90, 0);
    // The extra is 40 / 5 = 8 although the text was drawn smaller. It is added after the fitting,
    // so the bitmap can come out wider than the box of 90.
    EXPECT_EQ(draw("Leaning text", shrunk).width, static_cast<int>(fitted.width) + 8);
}

// Compares the shaper with HarfBuzz on the same face, then checks that the letters are joined and
// that both ends of the word reach the bitmap.
TEST(DeviceTextTest, ArabicIsJoinedAndRunsRightToLeft)
{
    const std::string word = "مرحبا";
    Shaped shaped("", word, 32);
    ASSERT_EQ(shaped.shaper.getLines().size(), 1u);
    const auto& glyphs = shaped.shaper.getLines()[0].glyphs;
    // Five letters with no marks or ligatures, so one glyph each. The index-by-index checks below
    // need this.
    ASSERT_EQ(glyphs.size(), 5u);
    const int face = glyphs[0].face;
    EXPECT_NE(shaped.shaper.getFaceFamily(face).find("Arabic"), std::string::npos);
    for (const auto& glyph : glyphs) {
        EXPECT_EQ(glyph.face, face);
    }

    // Shaped with the very file the shaper chose, since glyph numbers of two different faces
    // cannot be compared.
    const Reference reference = shapeWithHarfBuzz(shaped.shaper.getFaceFile(face), word, 32);
    std::vector<uint32_t> ids;
    for (const auto& glyph : glyphs) {
        ids.push_back(glyph.glyphId);
    }
    EXPECT_EQ(ids, reference.glyphs);
    EXPECT_EQ(shaped.clusters(), reference.clusters);
    // From left to right the last letter of the word comes first, so the cluster numbers count
    // down from 4 to 0.
    EXPECT_EQ(shaped.clusters(), (std::vector<uint32_t>{4, 3, 2, 1, 0}));
    // Every letter takes its joined form, none the form it has alone.
    for (size_t i = 0; i < ids.size(); ++i) {
        // Glyphs and reference run in the same order, so index i is the same letter in both. An
        // equal number would mean that the letter was drawn in its unjoined form.
        EXPECT_NE(ids[i], reference.nominal[i]) << i;
    }

    Bitmap bitmap = draw(word.c_str(), definitionOf("", 32));
    ASSERT_FALSE(bitmap.data.isEmpty());
    EXPECT_NEAR(bitmap.width, std::ceil(reference.width), 1);
    EXPECT_TRUE(bitmap.inkIn(0, bitmap.width / 4, 0, bitmap.height));
    EXPECT_TRUE(bitmap.inkIn(bitmap.width * 3 / 4, bitmap.width, 0, bitmap.height));
}

// Arabic faces keep room in their line for the tallest stacks of marks, near twice a Latin
// line: Arabic lines stand as far apart as the letters drawn need, every line of a text alike,
// and each letter and mark stays inside its line. Lines in Latin and CJK letters keep their
// faces' own height.
TEST(DeviceTextTest, ArabicLinesStandAsFarApartAsTheirLettersNeed)
{
    constexpr float kSize = 32.0f;
    // The yardstick for the limits below: the height of a line with no Arabic in it, in the same
    // font and size.
    const float latinLine = Shaped("Roboto-Light", "clear 9 levels in one run to rank up", kSize).shaper.getHeight();
    ASSERT_GT(latinLine, 0.0f);
    struct Case {
        const char* text;
        float width;
        // Marks stacked above and below the letters: the lines grow to hold them.
        bool stackedMarks;
    };
    // The order matters: the case with stacked marks is compared with the line height left behind
    // by the plain cases, so it has to come after them.
    const Case cases[] = {
        {"9 مستويات في جولة للترقية", 10000, false},
        {"9 مستويات في جولة للترقية", 150, false},
        {"مستوى 12", 10000, false},
        {"مُتَّصِلَةٌ بِـإِطَارٍ ذَهَبِيٍّ", 120, true},
    };
    float plainLine = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        TextShaper shaper;
        ASSERT_TRUE(shaper.setFont("Roboto-Light"));
        ASSERT_TRUE(shaper.setText(c.text));
        shaper.layout(kSize, c.width, 10000);
        const auto& lines = shaper.getLines();
        ASSERT_FALSE(lines.empty());
        // The widths are either 10000 or at most 150, so 1000 merely tells the unbounded cases,
        // which keep to one line, from the narrow ones, which must wrap.
        EXPECT_EQ(lines.size() > 1, c.width < 1000);
        float top = 0.0f;
        for (const auto& line : lines) {
            EXPECT_EQ(line.height, lines.front().height) << "one pitch for every line";
            EXPECT_GE(line.height, latinLine);
            // Half as tall again as a Latin line is allowed for stacked marks, a quarter more for
            // plain letters.
            EXPECT_LE(line.height, (c.stackedMarks ? 1.5f : 1.25f) * latinLine) << "a Latin line is " << latinLine;
            if (c.stackedMarks) {
                EXPECT_GT(line.height, plainLine);
            } else {
                plainLine = line.height;
            }
            for (const auto& glyph : line.glyphs) {
                // Opened for each glyph, because one line can mix letters from several faces.
                hb_blob_t* blob = hb_blob_create_from_file(shaper.getFaceFile(glyph.face).c_str());
                hb_face_t* face = hb_face_create(blob, 0);
                hb_font_t* font = hb_font_create(face);
                // In 64ths of a pixel again, so the extents below are divided by 64 to compare
                // them with the shaper's pixels.
                hb_font_set_scale(font, static_cast<int>(kSize * 64), static_cast<int>(kSize * 64));
                hb_glyph_extents_t extents{};
                // Glyphs without ink, such as the space, have no height and nothing that could
                // stick out.
                if (hb_font_get_glyph_extents(font, glyph.glyphId, &extents) && extents.height != 0) {
                    // The line measures down from its top while the font measures up from the
                    // baseline, hence the minus signs. The extents' height is negative, so
                    // subtracting it moves down. With an ascent of 30, no offset, a bearing of
                    // 1280 (20 pixels) and a height of -1600 (25 pixels), the ink runs from 10 to
                    // 35 below the line's top.
                    const float inkTop = top + line.ascent - glyph.y - extents.y_bearing / 64.0f;
                    const float inkBottom = inkTop - extents.height / 64.0f;
                    EXPECT_GE(inkTop, top - 0.5f) << "glyph " << glyph.glyphId;
                    EXPECT_LE(inkBottom, top + line.height + 0.5f) << "glyph " << glyph.glyphId;
                }
                hb_font_destroy(font);
                hb_face_destroy(face);
                hb_blob_destroy(blob);
            }
            // Becomes the top of the next line and, after the last one, the total that the
            // shaper's own height must equal.
            top += line.height;
        }
        EXPECT_FLOAT_EQ(shaper.getHeight(), top);
    }

    const std::pair<const char*, const char*> ownLines[] = {{"Roboto-Light", "Level 12"}, {"Roboto-Light", "レベル 12"}};
    for (const auto& [font, text] : ownLines) {
        SCOPED_TRACE(text);
        Shaped shaped(font, text, kSize);
        ASSERT_EQ(shaped.shaper.getLines().size(), 1u);
        const int face = shaped.shaper.getLines()[0].glyphs.front().face;
        EXPECT_NEAR(shaped.shaper.getHeight(), lineHeightOf(shaped.shaper.getFaceFile(face), static_cast<int>(kSize)), 1.0f);
    }
}

TEST(DeviceTextTest, MixedDirectionsFollowTheParagraphDirection)
{
    struct Case {
        const char* text;
        std::vector<uint32_t> clusters;
    };
    // The first strong letter sets the paragraph's direction. In the first text that is Latin, so
    // just the Arabic letters at 4 to 8 are reversed in place. In the second it is Arabic, so the
    // Latin word at 6 to 8 stands at the left, still in reading order, followed by the space at 5
    // and the Arabic from 4 down to 0.
    const Case cases[] = {
        {"abc مرحبا def", {0, 1, 2, 3, 8, 7, 6, 5, 4, 9, 10, 11, 12}},
        {"مرحبا abc", {6, 7, 8, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shaped shaped("DejaVu Sans", c.text, 24);
        EXPECT_EQ(shaped.clusters(), c.clusters);
    }
}

TEST(DeviceTextTest, CjkTextUsesTheCjkFaceOfItsLanguage)
{
    struct Case {
        const char* text;
        const char* family;
    };
    // Kana and Hangul each belong to one language, so those cases name the exact regional family.
    // The others give just the shared beginning of the family names.
    const Case cases[] = {
        {"ひらがなと漢字", "Noto Sans CJK JP"},
        {"한국어", "Noto Sans CJK KR"},
        // Han alone does not tell the language; any CJK face will do.
        {"日本語", "Noto Sans CJK"},
        {"中文", "Noto Sans CJK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shaped shaped("Ubuntu-Bold.ttf", c.text, 32);
        ASSERT_EQ(shaped.shaper.getLines().size(), 1u);
        for (const auto& glyph : shaped.shaper.getLines()[0].glyphs) {
            // A search from the end limited to position 0 is a test for how the name begins: it
            // gives 0 on a match and npos otherwise.
            EXPECT_EQ(shaped.shaper.getFaceFamily(glyph.face).rfind(c.family, 0), 0u) << shaped.shaper.getFaceFamily(glyph.face);
            // Glyph 0 is the font's missing-character box. The right family alone would not prove
            // that the letter is really in the face.
            EXPECT_NE(glyph.glyphId, 0u);
        }
    }

    Bitmap bitmap = draw("日本語", definitionOf("", 32));
    ASSERT_FALSE(bitmap.data.isEmpty());
    // Three letters, each a full 32 pixels wide, which is why the loop can look for one letter in
    // each third.
    EXPECT_EQ(bitmap.width, 96);
    for (int third = 0; third < 3; ++third) {
        EXPECT_TRUE(bitmap.inkIn(third * 32, third * 32 + 32, 0, bitmap.height)) << third;
    }
}

// Letters the face lacks come from a face of its weight: a bold label draws its Japanese,
// Korean, Chinese and Arabic bold too, a regular or light one regular.
TEST(DeviceTextTest, StandInFacesTakeTheWeightOfTheFaceAskedFor)
{
    struct Case {
        const char* font;
        bool bold;
    };
    const Case faces[] = {{"Roboto-Bold", true}, {"Roboto-Regular", false}, {"Roboto-Light", false}};
    const char* const texts[] = {"ひらがなと漢字", "한국어", "简体中文", "العربية"};
    for (const Case& c : faces) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(c.font) + " " + text);
            Shaped shaped(c.font, text, 32);
            ASSERT_EQ(shaped.shaper.getLines().size(), 1u);
            // Makes sure that the face asked for was really found with its own weight. A fallback
            // to the default face could otherwise make the comparison meaningless.
            EXPECT_EQ(shaped.shaper.getFaceWeight(0) >= 700, c.bold);
            for (const auto& glyph : shaped.shaper.getLines()[0].glyphs) {
                ASSERT_NE(glyph.face, 0) << "the letters come from a stand-in";
                EXPECT_EQ(shaped.shaper.getFaceFamily(glyph.face).rfind("Noto", 0), 0u);
                const int weight = shaped.shaper.getFaceWeight(glyph.face);
                if (c.bold) {
                    EXPECT_GE(weight, 700) << shaped.shaper.getFaceFile(glyph.face);
                } else {
                    EXPECT_LT(weight, 600) << shaped.shaper.getFaceFile(glyph.face);
                }
            }
        }
    }
}

// Latin letters and digits among CJK or Arabic letters read in one face and weight with them:
// the face drawing the script draws them too where it has them. The Arabic face has no Latin
// letters, so those stay in the face asked for; a text with no such letters is all in it.
TEST(DeviceTextTest, LatinAndDigitsAmongCjkOrArabicTakeTheScriptsFace)
{
    struct Case {
        const char* font;
        const char* text;
        // 0 for a text that needs no stand-in face.
        char32_t scriptLetter;
        // The characters to check, used as a set: a glyph counts if its source character appears
        // here. In the label with brackets only the three digits are listed, so the brackets may
        // come from either face.
        const char* latin;
        bool inScriptFace;
    };
    // The two Arabic cases differ on purpose. The Arabic face has digits of this kind but no Latin
    // letters, so the digits join the script's face while the letters stay in face 0.
    const Case cases[] = {
        {"Roboto-Light", "ランクIII", U'ラ', "I", true},
        {"Roboto-LightItalic", "レベル 12", U'レ', "12", true},
        {"Roboto-Light", "12レベル (3)", U'レ', "123", true},
        {"Roboto-Bold", "한국어 Lv 3", U'한', "Lv3", true},
        {"Roboto-Regular", "中文 A1", U'中', "A1", true},
        {"Roboto-Light", "مستوى III", U'م', "I", false},
        {"Roboto-Light", "مستوى 12", U'م', "12", true},
        {"Roboto-LightItalic", "Level 12 III", 0, "Level12I", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text);
        Shaped shaped(c.font, c.text, 32);
        const TextShaper& shaper = shaped.shaper;
        const std::u32string letters = utf32(c.text);
        const std::u32string latin = utf32(c.latin);
        int scriptFace = 0;
        for (const auto& line : shaper.getLines()) {
            for (const auto& glyph : line.glyphs) {
                // The cluster leads back to the source character. A text without a script letter
                // has 0 here, which matches no character, so the face stays 0.
                scriptFace = letters[glyph.cluster] == c.scriptLetter ? glyph.face : scriptFace;
            }
        }
        EXPECT_EQ(scriptFace != 0, c.scriptLetter != 0);
        int checked = 0;
        for (const auto& line : shaper.getLines()) {
            for (const auto& glyph : line.glyphs) {
                if (latin.find(letters[glyph.cluster]) == std::u32string::npos) {
                    continue;
                }
                ++checked;
                EXPECT_EQ(glyph.face, c.inScriptFace ? scriptFace : 0) << shaper.getFaceFile(glyph.face);
                EXPECT_NE(glyph.glyphId, 0u);
                EXPECT_EQ(shaper.getFaceWeight(glyph.face) >= 700, shaper.getFaceWeight(0) >= 700);
                if (c.inScriptFace) {
                    // The script's face stays upright even where an italic face was asked for.
                    EXPECT_FALSE(shaper.isItalic(glyph.face));
                }
            }
        }
        // Guards against a loop that checked nothing. Repeated characters in the text can make the
        // count larger than the set, never smaller: the all-Latin case lists 8 and finds 10.
        EXPECT_GE(checked, static_cast<int>(latin.size()));
    }
}

TEST(DeviceTextTest, FontsAreFoundInTheResourcesThenInstalledThenTheDefault)
{
    namespace fs = std::filesystem;
    const tilvan::test::TempDir folder;
    const fs::path root = folder.str();
    fs::create_directories(root / "fonts");
    const fs::path resource = root / "fonts" / "Tilvan Test Face.ttf";
    // A mono face copied under a name no installed font has, so finding that file name can only
    // mean that the resource folder was used.
    fs::copy_file(faceFileOf("DejaVu Sans Mono"), resource, fs::copy_options::overwrite_existing);
    auto* files = engine::FileUtils::getInstance();
    // The file helper is one object for the whole process, so the old paths are kept to be set
    // again at the end.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({root.string(), (root / "fonts").string()});

    struct Case {
        std::string name;
        std::string file;
    };
    // The first three reach the copied file by its path, by a wrong folder and extension, and by
    // its bare name. The next three are not in the resources and are found installed. The last
    // exists nowhere and must give the same face as an empty name.
    const Case cases[] = {
        {"fonts/Tilvan Test Face.ttf", resource.string()},
        {"elsewhere/Tilvan Test Face.otf", resource.string()},
        {"Tilvan Test Face", resource.string()},
        {"fonts/DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans Bold", "DejaVuSans-Bold.ttf"},
        {"DejaVu Serif", "DejaVuSerif.ttf"},
        {"No Such Face Anywhere", faceFileOf("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextShaper shaper;
        ASSERT_TRUE(shaper.setFont(c.name));
        // Only file names are compared, as installed fonts lie in different folders from one
        // system to another.
        EXPECT_EQ(fs::path(shaper.getFaceFile(0)).filename(), fs::path(c.file).filename());
    }
    files->setSearchPaths(searchPaths);
}

// A name once looked up among the installed fonts is still looked for among the resources first:
// a game's own face of that name, there now, is the one drawn.
TEST(DeviceTextTest, AResourceFaceWinsOverAnInstalledOneFoundBefore)
{
    namespace fs = std::filesystem;
    // This lookup has to come before the resource exists, so that the name has already been
    // answered once with the installed face.
    const std::string installed = faceFileOf("DejaVu Serif");
    ASSERT_EQ(fs::path(installed).filename(), "DejaVuSerif.ttf");
    const tilvan::test::TempDir folder;
    const fs::path resource = fs::path(folder.str()) / "DejaVu Serif.ttf";
    fs::copy_file(faceFileOf("DejaVu Sans Mono"), resource);
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({folder.str()});
    // Here the whole path is compared, since the resource and the installed font have the same
    // file name.
    EXPECT_EQ(faceFileOf("DejaVu Serif"), resource.string());
    files->setSearchPaths(searchPaths);
    // With the old paths back the installed face must return, so the answer from the resources may
    // not stick to the name either.
    EXPECT_EQ(faceFileOf("DejaVu Serif"), installed);
}

// Every shaper gets the faces the first one got for the same name, style and letters, though
// the second and later ones are not looked for again: an installed face, the default face for a
// name nothing has, and the stand-ins of each weight for CJK and Arabic letters.
TEST(DeviceTextTest, TheSameNameAndStyleGiveTheSameFacesEveryTime)
{
    struct Case {
        const char* font;
        const char* text;
    };
    const Case cases[] = {
        {"DejaVu Serif", "Serif"},
        {"No Such Face Anywhere", "ひらがなと漢字"},
        {"Roboto-Bold", "ランクIII العربية 한국어"},
        {"Roboto-Regular", "ランクIII العربية 简体中文"},
        {"Roboto-Light", "레벨 12"},
    };
    // The file of the first face, then of each glyph's face.
    const auto facesOf = [](const Case& c) {
        // Returns an empty list when the font or text is refused, because ASSERT cannot be used in
        // a function that returns a value. The size check on the first round catches that.
        TextShaper shaper;
        std::vector<std::string> files;
        if (!shaper.setFont(c.font) || !shaper.setText(c.text)) {
            return files;
        }
        shaper.layout(24, 10000, 10000);
        files.push_back(shaper.getFaceFile(0));
        for (const auto& line : shaper.getLines()) {
            for (const auto& glyph : line.glyphs) {
                files.push_back(shaper.getFaceFile(glyph.face));
            }
        }
        return files;
    };
    std::vector<std::vector<std::string>> first;
    for (const Case& c : cases) {
        first.push_back(facesOf(c));
        // More than one entry means that at least one glyph was laid out besides the entry for
        // face 0. The indexing below needs that.
        ASSERT_GT(first.back().size(), 1u) << c.font;
    }
    EXPECT_EQ(first[1].front(), faceFileOf(""));
    // Entry 0 is the face asked for and entry 1 the face of the leftmost glyph, which in both of
    // these labels is a Japanese letter.
    EXPECT_NE(first[2][1], first[2].front()) << "the Japanese letters come from a stand-in";
    EXPECT_NE(first[2][1], first[3][1]) << "bold and regular Japanese come from faces of their own weight";
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(facesOf(cases[i]), first[i]) << cases[i].font << " in round " << round;
        }
    }
}

// A letter the face asked for lacks comes from the face fontconfig picks for that letter alone,
// among the families drawn for its script then sans-serif, of the label's weight and slant, in
// every script the game's languages and symbols use, whatever labels came before it.
TEST(DeviceTextTest, EachMissingLetterComesFromFontconfigsPickForIt)
{
    const std::vector<std::string> arabic = {"Noto Sans Arabic", "Noto Naskh Arabic"};
    struct Letter {
        char32_t c;
        // The families preferred for the letter's script, or none for letters that belong to no
        // such script, which are then looked up as plain sans-serif.
        std::vector<std::string> families;
    };
    const Letter letters[] = {
        {U'\u3042', {"Noto Sans CJK JP"}}, {U'\u30A2', {"Noto Sans CJK JP"}}, {U'\u6F22', {"Noto Sans CJK SC"}},
        {U'\uD55C', {"Noto Sans CJK KR"}}, {U'\u0628', arabic},                {U'\u0661', arabic},
        {U'\u3001', {}},                   {U'\uFF01', {}},                   {U'\u2605', {}},
        {U'\u266A', {}},                   {U'\u2713', {}},                   {U'\u0E01', {}},
        {U'\u05D0', {}},                   {U'\u0915', {}},                   {U'\U0001F600', {}},
        {U'\uE000', {}},
    };
    // Labels where the same neutral letters follow other scripts' letters come first.
    for (const char* text : {"\u0628\u2605\u3001\uFF01", "\uD55C\u2605\u266A", "\u3042\u2713\u0E01"}) {
        // Laid out and dropped at once. It gives the engine a chance to remember a face for a
        // neutral letter next to Arabic, Korean or Japanese, which must not change the answer for
        // that letter alone.
        Shaped before("Roboto-Regular", text, 24);
    }
    for (const char* font : {"Roboto-Bold", "Roboto-Regular", "Roboto-LightItalic", "No Such Face Anywhere"}) {
        for (const Letter& letter : letters) {
            std::string text;
            ASSERT_TRUE(engine::StringUtils::utf32ToUtf8(std::u32string(1, letter.c), text));
            SCOPED_TRACE(std::string(font) + " " + text);
            Shaped shaped(font, text, 24);
            ASSERT_EQ(shaped.shaper.getLines().size(), 1u);
            ASSERT_FALSE(shaped.shaper.getLines()[0].glyphs.empty());
            const TextShaper::Glyph& glyph = shaped.shaper.getLines()[0].glyphs[0];
            if (glyph.face == 0 && glyph.glyphId != 0) {
                continue;
            }
            // Weight and slant are taken from the face really in use, not from the name. For a
            // name nothing has, they are those of the default face.
            const InstalledFace expected = fontconfigsFaceFor(letter.c, letter.families, shaped.shaper.getFaceWeight(0),
                                                              shaped.shaper.isItalic(0));
            // Face 0 with glyph 0 is the missing-character box, which is right only if fontconfig
            // knows no face with the letter either.
            if (glyph.face == 0) {
                EXPECT_EQ(expected.file, "") << "the face asked for draws a letter as missing only when no face has it";
            } else {
                EXPECT_EQ(shaped.shaper.getFaceFile(glyph.face), expected.file);
                EXPECT_EQ(shaped.shaper.getFaceFamily(glyph.face), expected.family);
            }
        }
    }
}

// Shapers share their faces but not their sizes: one laid out large and one small, side by side
// and in any order, draw what each draws alone.
TEST(DeviceTextTest, ShapersOfOneFaceAtTwoSizesDrawAsEachDoesAlone)
{
    const std::string text = "ランク 12 العربية";
    const auto widthAt = [](TextShaper& shaper, float size) {
        shaper.layout(size, 10000, 10000);
        return shaper.getWidth();
    };
    const auto drawn = [](const TextShaper& shaper) {
        const int width = static_cast<int>(std::ceil(shaper.getWidth()));
        const int height = static_cast<int>(std::ceil(shaper.getHeight()));
        // One byte of coverage per pixel, with no colour, so two drawings can be compared byte by
        // byte.
        std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
        shaper.render(coverage.data(), width, height, TextShaper::Align::LEFT, 0.0f);
        return coverage;
    };
    const float sizes[] = {48.0f, 16.0f};
    std::vector<uint8_t> alone[2];
    float aloneWidth[2] = {};
    for (int i = 0; i < 2; ++i) {
        TextShaper shaper;
        ASSERT_TRUE(shaper.setFont("Roboto-Bold") && shaper.setText(text));
        aloneWidth[i] = widthAt(shaper, sizes[i]);
        alone[i] = drawn(shaper);
    }
    // The sizes differ by a factor of three. This shows that the size really takes effect, without
    // which the comparisons below would prove nothing.
    ASSERT_GT(aloneWidth[0], 2.0f * aloneWidth[1]);

    TextShaper large;
    TextShaper small;
    ASSERT_TRUE(large.setFont("Roboto-Bold") && large.setText(text));
    ASSERT_TRUE(small.setFont("Roboto-Bold") && small.setText(text));
    // Both are laid out before either is drawn, so the small size was the last one used on the
    // shared faces when the large one draws. Each must therefore set its own size again before it
    // draws.
    EXPECT_EQ(widthAt(large, sizes[0]), aloneWidth[0]);
    EXPECT_EQ(widthAt(small, sizes[1]), aloneWidth[1]);
    EXPECT_EQ(drawn(large), alone[0]);
    EXPECT_EQ(drawn(small), alone[1]);
    EXPECT_EQ(drawn(large), alone[0]) << "drawing the small one leaves the large one's size alone";
}

TEST(DeviceTextTest, PixelsArePremultipliedAndTheFillCoversTheStroke)
{
    FontDefinition half = definitionOf("DejaVu Sans", 30);
    // Half-transparent text in the default colour, for which every premultiplied colour channel
    // should equal the alpha, give or take one for rounding.
    half.fillAlpha = 128;
    Bitmap translucent = draw("Hi", half);
    ASSERT_FALSE(translucent.data.isEmpty());
    int strongest = 0;
    for (int y = 0; y < translucent.height; ++y) {
        for (int x = 0; x < translucent.width; ++x) {
            const unsigned char* p = translucent.pixel(x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[0], p[2]);
            EXPECT_LE(p[0], p[3]);
            EXPECT_NEAR(p[0], p[3], 1);
            strongest = std::max<int>(strongest, p[3]);
        }
    }
    // A fully covered pixel has the fill's own alpha of 128, while the softened edges have less,
    // so the strongest pixel shows whether the alpha was applied exactly once.
    EXPECT_NEAR(strongest, 128, 1);

    FontDefinition outlined = definitionOf("DejaVu Sans", 30);
    outlined.fillColor = engine::Color3B::BLUE;
    outlined.stroke.enabled = true;
    outlined.stroke.color = engine::Color3B::RED;
    outlined.stroke.size = 3;
    Bitmap stroked = draw("Hi", outlined);
    ASSERT_FALSE(stroked.data.isEmpty());
    // The stroke may not make the bitmap larger: it has the size of the same text without one.
    EXPECT_EQ(stroked.width, translucent.width);
    EXPECT_EQ(stroked.height, translucent.height);
    bool strokeOnly = false;
    bool fillOnly = false;
    for (int y = 0; y < stroked.height; ++y) {
        for (int x = 0; x < stroked.width; ++x) {
            const unsigned char* p = stroked.pixel(x, y);
            // In premultiplied pixels no colour channel can be larger than the alpha, and this
            // holds where stroke and fill blend too.
            EXPECT_LE(std::max({p[0], p[1], p[2]}), p[3]);
            // Red without blue is stroke outside the letters, blue without red is fill that hides
            // the stroke beneath it. A stroke drawn over the fill, or mixed into it everywhere,
            // would leave one of the two unfound.
            strokeOnly = strokeOnly || (p[0] > 200 && p[2] < 30);
            fillOnly = fillOnly || (p[2] > 200 && p[0] < 30);
        }
    }
    EXPECT_TRUE(strokeOnly);
    EXPECT_TRUE(fillOnly);
}

TEST(DeviceTest, DensityFollowsTheIdiomAndScaleAndIsKeptOnceWorkedOut)
{
    struct Case {
        float scale;
        DeviceProfile::Idiom idiom;
        int dpi;
    };
    // The density is a base times the scale, with the fraction cut off: 163 for a phone, so 163 *
    // 2.5 = 407.5 gives 407, 132 for a pad and 160 for an unspecified device. A scale of 0 or NaN
    // counts as 1.
    const Case cases[] = {
        {3, DeviceProfile::Idiom::PHONE, 489},   {2, DeviceProfile::Idiom::PAD, 264},
        {1, DeviceProfile::Idiom::UNSPECIFIED, 160}, {2.5f, DeviceProfile::Idiom::PHONE, 407},
        {0, DeviceProfile::Idiom::PHONE, 163},   {NAN, DeviceProfile::Idiom::PAD, 132},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Device::dpiFor(c.scale, c.idiom), c.dpi) << c.scale;
    }

    const DeviceProfile saved = DeviceProfile::getCurrent();
    DeviceProfile::setCurrent({DeviceProfile::Idiom::PHONE, 3});
    // The first answer is the one kept, so this needs no earlier call in the same process to have
    // asked for the density.
    EXPECT_EQ(Device::getDPI(), 489);
    DeviceProfile::setCurrent({DeviceProfile::Idiom::PAD, 2});
    // The profile is now a pad at scale 2, which would give 264 if worked out afresh. The kept 489
    // shows that it is not. Putting the profile back below does not clear the kept value.
    EXPECT_EQ(Device::getDPI(), 489);
    DeviceProfile::setCurrent(saved);
}

TEST(DeviceTest, AccelerometerSamplesTurnWithTheInterface)
{
    using Orientation = engine::EngAccelerometerDispatcher::Orientation;
    struct Case {
        Orientation orientation;
        double x;
        double y;
    };
    // The sample is always x 0.25 and y 0.5. Two different positive values make both a swap of the
    // axes and a change of sign visible: in the left landscape the pair (0.5, -0.25) is y and then
    // minus x.
    const Case cases[] = {
        {Orientation::PORTRAIT, 0.25, 0.5},
        {Orientation::PORTRAIT_UPSIDE_DOWN, -0.5, -0.25},
        {Orientation::LANDSCAPE_RIGHT, -0.5, 0.25},
        {Orientation::LANDSCAPE_LEFT, 0.5, -0.25},
        {Orientation::UNKNOWN, 0.25, 0.5},
    };
    auto* dispatcher = engine::EngAccelerometerDispatcher::sharedAccelerometerDispatcher();
    // Nothing has been enabled yet, and the samples below are still turned and stored. Enabling is
    // not needed for a sample passed in directly.
    EXPECT_FALSE(dispatcher->isAccelerometerEnabled());
    EXPECT_FLOAT_EQ(dispatcher->getAccelerometerInterval(), 0.02f);
    for (const Case& c : cases) {
        dispatcher->accelerometer(0.25, 0.5, 0.75, 9.0, c.orientation);
        const engine::Acceleration& sample = dispatcher->getAcceleration();
        EXPECT_DOUBLE_EQ(sample.x, c.x) << static_cast<int>(c.orientation);
        EXPECT_DOUBLE_EQ(sample.y, c.y) << static_cast<int>(c.orientation);
        // The z axis points out of the screen, so turning the interface does not touch it, and the
        // time is passed on as it came.
        EXPECT_DOUBLE_EQ(sample.z, 0.75);
        EXPECT_DOUBLE_EQ(sample.timestamp, 9.0);
    }
    // The old pointer must not be used after this. Asking again makes a new dispatcher, which the
    // last line removes so that none is left behind.
    engine::EngAccelerometerDispatcher::destroyInstance();
    EXPECT_NE(engine::EngAccelerometerDispatcher::sharedAccelerometerDispatcher(), nullptr);
    engine::EngAccelerometerDispatcher::destroyInstance();
}
