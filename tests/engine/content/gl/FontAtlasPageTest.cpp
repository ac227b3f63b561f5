// What the page textures of FreeType atlases hold, read back from the headless GL device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/FontAtlas.h"
#include "engine/content/FontFreeType.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/support/TestFonts.h"

namespace engine {
namespace {

class FontAtlasPageTest : public test::DirectorFrameTest<16, 16> {
protected:
    void TearDown() override
    {
        DirectorFrameTest::TearDown();
        FontFreeType::shutdownFreeType();
    }

    static FontAtlas* atlasFor(float size, bool distanceField = false, float outline = 0)
    {
        FontFreeType* font =
            FontFreeType::create(test::kSansFont, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        EXPECT_NE(font, nullptr);
        auto* atlas = new FontAtlas(font);
        atlas->autorelease();
        return atlas;
    }

    // The page as the definitions say it must be: zero but for each glyph's pixels, one pixel
    // in from the top left of its box.
    static std::vector<uint8_t> expectedPage(FontAtlas& atlas, const std::u32string& letters, int page)
    {
        auto* font = static_cast<FontFreeType*>(atlas.getFont());
        constexpr int kSide = FontAtlas::kPageSize;
        std::vector<uint8_t> bytes(static_cast<std::size_t>(kSide * kSide * font->bytesPerPixel()), 0);
        for (char32_t letter : letters) {
            FontLetterDefinition d;
            if (!atlas.getLetterDefinition(letter, d) || d.textureId != page || d.width == 0)
                continue;
            FontFreeType::GlyphBitmap glyph;
            EXPECT_TRUE(font->getGlyphBitmap(letter, glyph));
            font->copyGlyph(bytes.data(), kSide, kSide, static_cast<int>(d.u) + 1, static_cast<int>(d.v) + 1, glyph);
        }
        return bytes;
    }

    // Where the page's texture first differs from its expected bytes, or "" where it does not.
    static std::string pageDifference(FontAtlas& atlas, const std::u32string& letters, int page)
    {
        Texture2D* texture = atlas.getTexture(page);
        if (texture == nullptr)
            return "no texture";
        const std::vector<uint8_t> got = test::readTextureBytes(texture->getBackendTexture());
        const std::vector<uint8_t> want = expectedPage(atlas, letters, page);
        if (got.size() != want.size())
            return "read " + std::to_string(got.size()) + " bytes for " + std::to_string(want.size());
        const std::size_t at = static_cast<std::size_t>(std::mismatch(got.begin(), got.end(), want.begin()).first -
                                                        got.begin());
        if (at == got.size())
            return "";
        const std::size_t pixel = at / (want.size() / (FontAtlas::kPageSize * FontAtlas::kPageSize));
        return "first at " + std::to_string(pixel % FontAtlas::kPageSize) + ", " +
               std::to_string(pixel / FontAtlas::kPageSize);
    }
};

TEST_F(FontAtlasPageTest, PagesHoldEachGlyphInItsBoxAndNothingElse)
{
    struct Case {
        const char* name;
        float size;
        bool distanceField;
        float outline;
        backend::PixelFormat format;
    };
    const Case cases[] = {
        {"plain", 18, false, 0, backend::PixelFormat::A8},
        {"distance field", 30, true, 0, backend::PixelFormat::A8},
        {"outline coverage as grey, glyph coverage as alpha", 24, false, 2, backend::PixelFormat::AI88},
        {"shelves and pages filled over several layouts", 150, false, 0, backend::PixelFormat::A8},
    };
    // Text arrives a few letters at a time, as labels bring it, so shelves fill in parts.
    const std::u32string words[] = {U"Tilvan", U"slides", U" tiles", U"QUICK@#", U"0123456789", U"WMjgy"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontAtlas* atlas = atlasFor(c.size, c.distanceField, c.outline);
        std::u32string seen;
        for (const std::u32string& word : words) {
            atlas->prepareLetterDefinitions(word);
            seen += word;
        }
        for (int page = 0; page <= atlas->getCurrentPage(); ++page) {
            SCOPED_TRACE(page);
            ASSERT_NE(atlas->getTexture(page), nullptr);
            EXPECT_EQ(atlas->getTexture(page)->getPixelFormat(), c.format);
            EXPECT_EQ(pageDifference(*atlas, seen, page), "");
        }
    }
}

TEST_F(FontAtlasPageTest, APurgedAtlasLaysOutOnAFreshPage)
{
    FontAtlas* atlas = atlasFor(40);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"WWMM@@##"));
    Texture2D* before = atlas->getTexture(0);
    before->retain();
    atlas->purgeTextures();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"il"));
    // The new letters sit where the old ones were, on a page holding nothing else.
    EXPECT_NE(atlas->getTexture(0), before);
    EXPECT_EQ(pageDifference(*atlas, U"il", 0), "");
    before->release();
}

}  // namespace
}  // namespace engine
