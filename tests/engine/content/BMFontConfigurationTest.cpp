/*
 * Checks the reading of bitmap font descriptions, both text and binary, and the cutting of a
 * character map into letters. Descriptions come from test data files or from strings in memory,
 * the latter to try damaged input. Objects obtained through create are left to the fixture's pool,
 * while those made with new are released by the test itself.
 */
#include "engine/content/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Size.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontCharMap.h"
#include "engine/content/FontFNT.h"

namespace {

using engine::BMFontConfiguration;

// Cleans up after every test: the pool drops the objects created through it, and purging the
// FontFNT cache keeps a description parsed in one test from answering a lookup in the next.
class BMFontConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        pool.clear();
        engine::FontFNT::purgeCachedData();
    }
    engine::AutoreleasePool pool{"fnt"};
};

TEST_F(BMFontConfigurationTest, TextAndBinaryDescriptionsReadAlike)
{
    for (const char* name : {"text.fnt", "binary.fnt"}) {
        SCOPED_TRACE(name);
        BMFontConfiguration* c = BMFontConfiguration::create(std::string(TILVAN_TEST_DATA_DIR "/content/") + name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getFontSize(), 32);
        EXPECT_EQ(c->getCommonHeight(), 36);
        EXPECT_EQ(c->getPadding().top, 1);
        EXPECT_EQ(c->getPadding().left, 4);
        // The page name in the description is resolved against the folder of the description file.
        EXPECT_EQ(c->getAtlasName(), TILVAN_TEST_DATA_DIR "/content/test.png");
        const auto& a = c->getFontDefinitions().at(65);
        EXPECT_EQ(a.rect, engine::Rect(10, 20, 15, 18));
        EXPECT_EQ(a.xOffset, -2);
        EXPECT_EQ(a.yOffset, 5);
        EXPECT_EQ(a.xAdvance, 14);
        // The key holds the first character in the upper 32 bits and the second in the lower: 65 *
        // 2^32 + 86 is the pair A, V.
        EXPECT_EQ(c->getKerningAmounts().at(279172874326ULL), -3);
        int count = 0;
        auto kernings = c->getKerningsForText(U"AVX", count);
        ASSERT_EQ(count, 3);
        // Each entry is the kerning between a character and the one before it, so the first is 0.
        // A-V gives -3, and V-X has no pair and gives 0.
        EXPECT_EQ(kernings[0], 0);
        EXPECT_EQ(kernings[1], -3);
        EXPECT_EQ(kernings[2], 0);
    }
    // The binary kerning block of 20 bytes holds two pairs; both are read.
    BMFontConfiguration* binary = BMFontConfiguration::create(TILVAN_TEST_DATA_DIR "/content/binary.fnt");
    EXPECT_EQ(binary->getKerningAmounts().size(), 2u);
    // Order matters in the key: V before A is a different pair from the A, V checked above.
    EXPECT_EQ(binary->getKerningAmounts().at(BMFontConfiguration::kerningKey('V', 'A')), -1);
    // The text file's last line has no line feed: that character is lost.
    BMFontConfiguration* text = BMFontConfiguration::create(TILVAN_TEST_DATA_DIR "/content/text.fnt");
    EXPECT_EQ(text->getCharacterSet().count(66), 0u);
    // Character codes above 16 bits must survive the text form too.
    EXPECT_EQ(text->getCharacterSet().count(70000), 1u);
}

TEST_F(BMFontConfigurationTest, DamagedInputIsBoundedAndSafe)
{
    struct Case {
        const char* name;
        std::string contents;
        bool accepted;
        size_t characters;
    };
    const std::string block4Header = std::string("BMF\3\4", 5);
    // Damage mostly means fewer characters, not refusal; only the empty input and the leading NUL
    // are rejected. In "partial char record" the block declares 0x15 = 21 bytes, one whole record
    // of 20 and a stray byte, so one character is read. Explicit string lengths keep the embedded
    // NULs.
    const Case cases[] = {
        {"empty", "", false, 0},
        {"leading NUL", std::string("\0char id=1\n", 11), false, 0},
        {"header only", "BMF\3", true, 0},
        {"block past the end", block4Header + std::string("\xF0\xFF\xFF\xFF", 4) + std::string(40, '\1'), true, 0},
        {"truncated block header", "BMF\3\4\1", true, 0},
        {"partial char record", block4Header + std::string("\x15\0\0\0", 4) + std::string(21, '\0'), true, 1},
        {"page escaping its folder", "page id=0 file=\"../../secret.png\"\n", true, 0},
        {"unterminated quote", "page id=0 file=\"test.png\n", true, 0},
        {"long line", "char id=7" + std::string(2000, ' ') + "x=1\n", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* configuration = new BMFontConfiguration();
        EXPECT_EQ(configuration->initWithContents(c.contents, "fonts/a.fnt"), c.accepted);
        EXPECT_EQ(configuration->getCharacterSet().size(), c.characters);
        // No row may yield an atlas, including the two that name a page: one path climbs out of
        // its folder and the other lacks its closing quote.
        EXPECT_TRUE(configuration->getAtlasName().empty());
        configuration->release();
    }
}

TEST_F(BMFontConfigurationTest, DescriptionsAreParsedOncePerPath)
{
    const std::string path = TILVAN_TEST_DATA_DIR "/content/binary.fnt";
    BMFontConfiguration* first = engine::FontFNT::configurationFor(path);
    ASSERT_NE(first, nullptr);
    // The same pointer comes back, so the second lookup was answered without building a new
    // configuration.
    EXPECT_EQ(engine::FontFNT::configurationFor(path), first);
    EXPECT_EQ(engine::FontFNT::configurationFor(TILVAN_TEST_DATA_DIR "/content/missing.fnt"), nullptr);
}

TEST_F(BMFontConfigurationTest, CharMapCutsWholeCellsRowByRow)
{
    // The cast selects the overload that takes a texture; a bare nullptr could match others. Cells
    // are 16 x 32 and the first one is character 48.
    engine::FontCharMap* font = engine::FontCharMap::create(static_cast<engine::Texture2D*>(nullptr), 16, 32, 48);
    ASSERT_NE(font, nullptr);
    auto* atlas = new engine::FontAtlas(font);
    font->addLetterGrid(atlas, engine::Size(128, 64));
    // 128 / 16 = 8 columns and 64 / 32 = 2 rows give 16 letters, codes 48 to 63.
    EXPECT_EQ(atlas->getLetterCount(), 16u);
    EXPECT_EQ(atlas->getLineHeight(), 32);
    engine::FontLetterDefinition d;
    // 56 is the ninth letter, so it starts the second row at v = 32. 63 is the last cell of that
    // row, at u = 7 * 16 = 112, and 64 lies outside the grid.
    ASSERT_TRUE(atlas->getLetterDefinition(56, d));
    EXPECT_EQ(d.u, 0);
    EXPECT_EQ(d.v, 32);
    ASSERT_TRUE(atlas->getLetterDefinition(63, d));
    EXPECT_EQ(d.u, 112);
    EXPECT_EQ(d.xAdvance, 16);
    EXPECT_FALSE(atlas->getLetterDefinition(64, d));
    atlas->release();
}

} // namespace
