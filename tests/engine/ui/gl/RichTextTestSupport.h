// Rich texts drawn with real labels on the headless GL device, in the fixed test font.
// Expected widths are measured by labels of the same font, so they come from FreeType.
#pragma once

#include <string>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"
#include "tests/support/TestFonts.h"

namespace engine::test {

class RichTextGLTest : public GLTestFixture {
protected:
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GLTestFixture::TearDown();
    }

    static ValueMap defaults(float size = 20.0f)
    {
        return {{ui::RichText::KEY_FONT_FACE, Value(kSansFont)},
                {ui::RichText::KEY_FONT_SIZE, Value(size)},
                {ui::RichText::KEY_USE_SYSTEM_FONT, Value(false)}};
    }

    // Formatted; wrapped inside width when width is above 0, one line per break otherwise.
    static ui::RichText* rich(const std::string& xml, float width = 0.0f, ValueMap settings = defaults())
    {
        ui::RichText* text = ui::RichText::createWithXML(xml, settings);
        EXPECT_NE(text, nullptr) << xml;
        if (text == nullptr) {
            return nullptr;
        }
        if (width > 0.0f) {
            text->setContentSize(Size(width, 0.0f));
            text->setIgnoreSize(false);
        }
        text->formatText();
        return text;
    }

    // The defaults of a text in the CJK test font, written in the language.
    static ValueMap cjkDefaults(const std::string& language)
    {
        ValueMap settings = defaults();
        settings[ui::RichText::KEY_FONT_FACE] = Value(kCjkFont);
        settings[ui::RichText::KEY_LANGUAGE] = Value(language);
        return settings;
    }

    static float widthOf(const std::string& text, float size = 20.0f, const char* font = kSansFont)
    {
        Label* label = Label::createWithTTF(text, font, size);
        EXPECT_NE(label, nullptr);
        return label != nullptr ? label->getContentSize().width : 0.0f;
    }

    static float heightOf(const std::string& text, float size = 20.0f)
    {
        Label* label = Label::createWithTTF(text, kSansFont, size);
        return label != nullptr ? label->getContentSize().height : 0.0f;
    }

    // The strings of the labels, line by line.
    static std::vector<std::vector<std::string>> lines(const ui::RichText* text)
    {
        std::vector<std::vector<std::string>> result;
        for (const auto& line : text->getLineLabels()) {
            std::vector<std::string> strings;
            for (const Label* label : line) {
                strings.push_back(label->getString());
            }
            result.push_back(strings);
        }
        return result;
    }
};

using Lines = std::vector<std::vector<std::string>>;

} // namespace engine::test
