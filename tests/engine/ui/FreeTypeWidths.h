// Widths of text as the font itself gives them: the sum of FreeType's advances, so tests
// derive their free widths from the fixed test fonts instead of writing numbers down.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/StringUtils.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/GlyphCollection.h"
#include "tests/support/TestFonts.h"

namespace engine::test {

class FreeTypeWidths {
public:
    FreeTypeWidths(const char* file, float size)
        : _font(FontFreeType::create(file, size, GlyphCollection::DYNAMIC, nullptr, false, 0.0f))
    {
        if (_font != nullptr) {
            _font->retain();
        }
    }
    ~FreeTypeWidths()
    {
        if (_font != nullptr) {
            _font->release();
        }
    }
    FreeTypeWidths(const FreeTypeWidths&) = delete;
    FreeTypeWidths& operator=(const FreeTypeWidths&) = delete;

    bool valid() const { return _font != nullptr; }

    float of(const std::string& text) const
    {
        std::u32string points;
        EXPECT_TRUE(StringUtils::utf8ToUtf32(text, points));
        float width = 0.0f;
        for (char32_t point : points) {
            FontFreeType::GlyphBitmap glyph;
            if (_font->getGlyphBitmap(static_cast<uint32_t>(point), glyph)) {
                width += static_cast<float>(glyph.advance);
            }
        }
        return width;
    }

    // The width of the first count characters of chars.
    float ofPrefix(const std::vector<std::string>& chars, std::size_t count) const
    {
        std::string text;
        for (std::size_t i = 0; i < count && i < chars.size(); ++i) {
            text += chars[i];
        }
        return of(text);
    }

private:
    FontFreeType* _font;
};

// One UTF-8 character per entry.
inline std::vector<std::string> charactersOf(const std::string& text)
{
    std::u32string points;
    StringUtils::utf8ToUtf32(text, points);
    std::vector<std::string> chars;
    for (char32_t point : points) {
        std::string one;
        StringUtils::utf32ToUtf8(std::u32string(1, point), one);
        chars.push_back(one);
    }
    return chars;
}

} // namespace engine::test
