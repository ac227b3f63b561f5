// Labels on the recording device: the sprite fixture's fake built-in programs, real FreeType
// atlases of a Debian font, and FreeType's own answers to check glyph placement against.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFNT.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/TextureAtlas.h"
#include "tests/engine/content/SpriteTestSupport.h"
#include "tests/support/TestFonts.h"

namespace engine::test {

// One face at one size as FreeType itself measures it: 72 dpi, whole pixels.
class FreeTypeFace {
public:
    // Opens the library, then the face, and stops at the first failure, so ok() must be checked
    // before measuring: the metric methods go through _face without a test of their own.
    FreeTypeFace(const char* path, float size)
    {
        if (FT_Init_FreeType(&_library) != 0 || FT_New_Face(_library, path, 0, &_face) != 0)
            return;
        // FreeType takes sizes in 26.6 fixed point, 64 units to the pixel at 72 dpi, so a size of
        // 12.5 becomes 800.
        const auto charSize = static_cast<FT_F26Dot6>(size * 64.0f);
        FT_Set_Char_Size(_face, charSize, charSize, 72, 72);
    }
    ~FreeTypeFace()
    {
        // The face goes first, because closing the library also destroys its faces and would leave
        // _face dangling.
        if (_face != nullptr)
            FT_Done_Face(_face);
        if (_library != nullptr)
            FT_Done_FreeType(_library);
    }
    // A copy would release the same two handles a second time.
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool ok() const { return _face != nullptr; }
    int ascender() const { return static_cast<int>(_face->size->metrics.ascender >> 6); }
    int lineHeight() const
    {
        // The descender is negative below the baseline, so subtracting it adds its depth: 704 and
        // -192 give 896, which is 14 pixels.
        return static_cast<int>((_face->size->metrics.ascender - _face->size->metrics.descender) >> 6);
    }
    int advance(char32_t c) const { return metric(c).horiAdvance >> 6; }
    int bearingX(char32_t c) const { return metric(c).horiBearingX >> 6; }
    int bearingY(char32_t c) const { return metric(c).horiBearingY >> 6; }
    int kerning(char32_t left, char32_t right) const
    {
        if (!FT_HAS_KERNING(_face))
            return 0;
        FT_Vector delta{};
        FT_Get_Kerning(_face, FT_Get_Char_Index(_face, left), FT_Get_Char_Index(_face, right), FT_KERNING_DEFAULT,
                       &delta);
        return static_cast<int>(delta.x >> 6);
    }
    // The pen position before each character of a one-line text.
    std::vector<int> pens(const std::u32string& text) const
    {
        // The result has one entry more than the text, the last being the pen after the final
        // character. Advances of 10 and 8 with a kerning of -1 give 0, 9, 17; empty text gives
        // just 0.
        std::vector<int> result;
        int pen = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            result.push_back(pen);
            pen += advance(text[i]) + (i + 1 < text.size() ? kerning(text[i], text[i + 1]) : 0);
        }
        result.push_back(pen);
        return result;
    }

private:
    FT_Glyph_Metrics metric(char32_t c) const
    {
        // Each load overwrites the face's one glyph slot, so the metrics are returned by value.
        FT_Load_Char(_face, c, FT_LOAD_DEFAULT);
        return _face->glyph->metrics;
    }

    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

class LabelTest : public SpriteTest {
protected:
    void TearDown() override
    {
        // The order matters: pooled labels go before the font caches, the second clear takes
        // whatever the purges left in the pool, and FreeType closes only once the atlases are
        // purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontFNT::purgeCachedData();
        FontAtlasCache::purgeCachedData();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontFreeType::shutdownFreeType();
        SpriteTest::TearDown();
    }

    static Label* ttf(const std::string& text, float size, const Size& dimensions = Size::ZERO,
                      TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP)
    {
        Label* label = Label::createWithTTF(text, kSansFont, size, dimensions, h, v);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value; the caller
        // still receives the null.
        EXPECT_NE(label, nullptr);
        return label;
    }

    static backend::ProgramType programOf(const Label* label)
    {
        return label->getProgramState()->getProgram()->getProgramType();
    }

};

}  // namespace engine::test
