/*
 * Builds text runs and settles on creation whether they hold Arabic; the shorter create hands over
 * to the longer one with a plain style.
 */
#include "engine/ui/RichElementText.h"

#include <new>

#include "engine/base/StringUtils.h"

namespace engine::ui {

namespace {

// Decodes to whole code points first, since the Arabic test takes a code point and not a UTF-8
// byte. One match is enough, and empty text gives false.
bool holdsArabic(const std::string& text)
{
    std::u32string codePoints;
    if (!StringUtils::utf8ToUtf32(text, codePoints)) {
        return false;
    }
    for (char32_t codePoint : codePoints) {
        if (StringUtils::isArabicUnicode(codePoint)) {
            return true;
        }
    }
    return false;
}

} // namespace

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, const Style& style)
{
    auto* element = new (std::nothrow) RichElementText();
    if (element == nullptr) {
        return nullptr;
    }
    element->init(tag, color, opacity);
    element->_text = text;
    element->_fontName = fontName;
    element->_fontSize = fontSize;
    element->_style = style;
    // Kept with the element because RichText::pushBackElement reads it to turn the whole rich text
    // right to left.
    element->_rightToLeft = holdsArabic(text);
    element->autorelease();
    return element;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize)
{
    return create(tag, color, opacity, text, fontName, fontSize, Style());
}

RichElementText::~RichElementText() = default;

} // namespace engine::ui
