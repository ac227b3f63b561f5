/*
 * Holds a run of text with the font, size and style that a rich text turns into labels. The style
 * is a set of flag bits plus the values that belong to them, so the outline colour, for example,
 * counts only while its flag is set. Font size and the system font choice can be changed after
 * creation; text, font name and style are given to create.
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Size.h"
#include "engine/ui/RichElement.h"

namespace engine::ui {

// A run of text with its own font, size and style.
class RichElementText : public RichElement {
public:
    // Each value is a single bit, so styles combine with a bitwise or: bold and underlined is 2 |
    // 4 = 6.
    enum : uint32_t {
        ITALICS_FLAG = 1,
        BOLD_FLAG = 2,
        UNDERLINE_FLAG = 4,
        STRIKETHROUGH_FLAG = 8,
        URL_FLAG = 16,
        OUTLINE_FLAG = 32,
        SHADOW_FLAG = 64,
        GLOW_FLAG = 128,
    };

    // Everything a text run carries besides its text and font.
    struct Style {
        // Zero draws the text plain, whatever the fields below hold.
        uint32_t flags = 0;
        std::string url;
        Color3B outlineColor = Color3B::WHITE;
        // Handed to the label as it stands, -1 included, when the outline flag is set.
        int outlineSize = -1;
        Color3B shadowColor = Color3B::BLACK;
        Size shadowOffset = Size(2.0f, -2.0f);
        int shadowBlurRadius = 0;
        Color3B glowColor = Color3B::WHITE;
    };

    // Autoreleased.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, const Style& style);
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);

    ~RichElementText() override;

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    void setFontSize(float size) { _fontSize = size; }
    const Style& getStyle() const { return _style; }
    uint32_t getFlags() const { return _style.flags; }
    bool isUseSystemFont() const { return _useSystemFont; }
    void setUseSystemFont(bool use) { _useSystemFont = use; }
    // Some character of the text is Arabic; invalid UTF-8 counts as none.
    bool isRightToLeft() const { return _rightToLeft; }

protected:
    RichElementText() : RichElement(Type::TEXT) {}

    std::string _text;
    bool _useSystemFont = false;
    // Worked out from the text in create.
    bool _rightToLeft = false;
    std::string _fontName;
    float _fontSize = 0.0f;
    Style _style;
};

} // namespace engine::ui
