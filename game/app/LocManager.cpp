/*
 * Loads a table of texts for one language and turns its keys into strings, labels and rich texts.
 * The English table is read once in the constructor and answers until the first language load;
 * after that only the loaded table is asked, and a missing key gives the caller's fallback. The
 * language code stored by that load also picks the font files, the plural form and the choice
 * between system and TrueType drawing. So a language has to be loaded before texts are built for
 * it.
 */
#include "game/app/LocManager.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/base/Color3B.h"
#include "engine/base/LineBreaks.h"
#include "engine/base/Value.h"
#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/data/JsonFile.h"

namespace {

const char* const kLocError = "loc-error";

// A code from a save file, fit for one log line: other bytes escaped, and not too long.
std::string printable(const std::string& code)
{
    // Counts bytes of the code, not of the output: forty bytes that all need escaping give 160
    // characters, then "..." if the code goes on.
    constexpr std::size_t kShown = 40;
    std::string shown;
    for (std::size_t i = 0; i < code.size() && i < kShown; ++i) {
        // Without the unsigned type a byte such as 0xC3 could be negative and print as
        // "\xffffffc3".
        const auto c = static_cast<unsigned char>(code[i]);
        // The quote and the backslash are escaped too, because the messages put the code in quotes
        // and a backslash starts an escape. A newline becomes "\x0a" and cannot split the log
        // line.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            shown += escaped;
        }
    }
    return code.size() > kShown ? shown + "..." : shown;
}

// A file that is missing or broken leaves every text of the language empty: say so once, so a
// blank screen has an explanation in the log.
nlohmann::json readTable(const std::string& path, const std::string& code)
{
    if (path.empty()) {
        std::fprintf(stderr, "tilvan: no localization file for language \"%s\"; its texts are empty\n",
                     printable(code).c_str());
        return nlohmann::json::object();
    }
    JsonFileState state = JsonFileState::Missing;
    nlohmann::json table = loadJsonFile(path, state);
    if (state == JsonFileState::Missing)
        std::fprintf(stderr, "tilvan: could not read the localization file %s; the texts of \"%s\" are empty\n",
                     path.c_str(), printable(code).c_str());
    else if (!table.is_object())
        std::fprintf(stderr, "tilvan: the localization file %s holds no table; the texts of \"%s\" are empty\n",
                     path.c_str(), printable(code).c_str());
    // Handed on even when it is no object: lookupString tests for that and answers with an empty
    // string, so no caller has to check.
    return table;
}

} // namespace

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern is found at every position, so the loop below would never end.
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so `to` may contain `from`. Putting "aa" for
    // "a" in "ba" replaces at 1, resumes at 3 and stops with "baa".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

LocManager* LocManager::getInstance()
{
    // Built on the first call, which is therefore the one that reads the English table.
    static LocManager instance;
    return &instance;
}

LocManager::LocManager()
    : fallbackTable(std::make_unique<nlohmann::json>(readTable(IOSUtilities::getLocalizationPath("en"), "en")))
{
}

// Defined here, where the json type is complete; the header only declares it, and the unique_ptr
// members need the full type to delete their tables.
LocManager::~LocManager() = default;

void LocManager::useSystemLanguage()
{
    setLanguage("");
}

void LocManager::setLanguage(const std::string& code)
{
    // The empty code skips the check because it names no language itself; loadLanguageTable
    // resolves it to the preferred one.
    if (!code.empty() && !IOSUtilities::isLocalization(code)) {
        std::fprintf(stderr, "tilvan: no language \"%s\" is shipped; the texts stay in \"%s\"\n",
                     printable(code).c_str(), printable(languageCode).c_str());
        return;
    }
    loadLanguageTable(IOSUtilities::getLocalizationPath(code), code);
}

void LocManager::loadLanguageTable(const std::string& path, const std::string& code)
{
    // Set before the table is read, so that a message from readTable names the resolved language
    // and not an empty code.
    languageCode = code.empty() ? IOSUtilities::getPreferredLanguage() : code;
    // Replaces the old table even if the new one could not be read. Texts of the previous language
    // never mix with the fonts of this one.
    currentTable = std::make_unique<nlohmann::json>(readTable(path, languageCode));
    // The texts are laid out on this thread, and the first of them to wrap should not be the one
    // to wait for ICU.
    engine::LineBreaks::prepare(languageCode);
}

std::string LocManager::getLanguage() const
{
    return languageCode;
}

bool LocManager::isCjkOrArabic(const std::string& code)
{
    if (code.size() < 2)
        return false;
    // Only the first two letters count, so "zh-Hans" and "zh-Hant" both match "zh". The comparison
    // is case-sensitive.
    const std::string prefix = code.substr(0, 2);
    return prefix == "ja" || prefix == "ko" || prefix == "zh" || prefix == "ar";
}

std::string LocManager::getText(const std::string& key, const std::string& fallback) const
{
    const nlohmann::json& table = currentTable ? *currentTable : *fallbackTable;
    std::string text = lookupString(table, key);
    // A key whose text is empty is treated like a key that is absent.
    if (text.empty())
        text = fallback;
    replaceLineBreaks(text);
    return text;
}

std::string LocManager::getPluralText(const std::string& key, std::int64_t count, const std::string& fallback) const
{
    // For the key "levels" and a count whose category is "one", "levels#one" is tried first and
    // then "levels". The category "other" goes straight to the plain key, as the tables keep that
    // form there.
    const std::string category = IOSUtilities::getPluralCategory(languageCode, count);
    if (category != "other") {
        // Asked without the caller's fallback, so that an empty answer means the form is lacking;
        // the fallback belongs to the last lookup only.
        std::string form = getText(key + "#" + category);
        if (!form.empty())
            return form;
    }
    return getText(key, fallback);
}

std::string LocManager::lookupString(const nlohmann::json& table, const std::string& key)
{
    if (!table.is_object())
        return std::string();
    const auto found = table.find(key);
    return found != table.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void LocManager::replaceLineBreaks(std::string& text)
{
    // The spaced patterns must run before the bare one, which would leave their spaces at the line
    // ends. "a <br> b" becomes "a\nb" here; "a <br><br> b" does not match this pattern and becomes
    // "a\n\nb" in the next step.
    replaceAll(text, " <br> ", "\n");
    replaceAll(text, " <br><br> ", "\n\n");
    replaceAll(text, "<br>", "\n");
}

void LocManager::replaceBoldTags(std::string& text, const std::string& boldFont)
{
    // Matches the exact tag only, so "<br>" is left alone. The font name lands in a single-quoted
    // attribute and must not hold a single quote.
    replaceAll(text, "<b>", "<font face='" + boldFont + "'>");
    replaceAll(text, "</b>", "</font>");
}

void LocManager::replaceColorTags(std::string& text, const engine::Color3B& highlightColour)
{
    replaceAll(text, "<c>", "<font color='" + engine::ui::RichText::stringFromColor3B(highlightColour) + "'>");
    replaceAll(text, "</c>", "</font>");
}

const char* LocManager::fontFileForStyle(FontStyle style)
{
    switch (style) {
    case 1:
        return "Ubuntu-BoldItalic.ttf";
    case 2:
        return "Ubuntu-Light.ttf";
    case 3:
        return "Ubuntu-LightItalic.ttf";
    case 4:
        return "Ubuntu-MediumItalic.ttf";
    case 5:
        return "Ubuntu-Regular.ttf";
    // Also takes style 0 and any number out of range, so the result is never null.
    default:
        return "Ubuntu-Bold.ttf";
    }
}

const char* LocManager::fontFileForLanguage(FontStyle style, const std::string& language)
{
    if (!isCjkOrArabic(language))
        return fontFileForStyle(style);
    // A slanted face would lean the Latin letters and digits among upright CJK or Arabic ones.
    switch (style) {
    case 1:
        return fontFileForStyle(0);
    case 3:
        return fontFileForStyle(2);
    case 4:
        return fontFileForStyle(5);
    default:
        return fontFileForStyle(style);
    }
}

engine::Label* LocManager::createLabel(const std::string& key, FontStyle style, float size) const
{
    // No fallback is passed, so a key the table lacks gives a label with empty text.
    return createLabelForLanguage(getText(key), style, languageCode, size);
}

engine::Label* LocManager::createLabelWithText(const std::string& text, FontStyle style, float size) const
{
    return createLabelForLanguage(text, style, languageCode, size);
}

engine::Label* LocManager::createLabelForLanguage(const std::string& text, FontStyle style,
                                                  const std::string& language, float size)
{
    const std::string font = fontFileForLanguage(style, language);
    // The game's TrueType faces have no CJK or Arabic letters; the system font path shapes
    // those scripts and takes the face for them from the system.
    engine::Label* label =
        isCjkOrArabic(language)
            ? engine::Label::createWithSystemFont(text, font, size, engine::Size::ZERO, engine::TextHAlignment::LEFT,
                                                  engine::TextVAlignment::TOP)
            : engine::Label::createWithTTF(text, font, size, engine::Size::ZERO, engine::TextHAlignment::LEFT,
                                           engine::TextVAlignment::TOP);
    // The language is set after creation, and only when there is a label to set it on.
    if (label != nullptr)
        label->setLanguage(language);
    return label;
}

engine::ui::RichText* LocManager::createRichText(const std::string& markup, FontStyle style, FontStyle boldStyle,
                                                 const engine::Color3B& colour,
                                                 const engine::Color3B& highlightColour, float size) const
{
    return createRichTextForLanguage(languageCode, markup, style, boldStyle, colour, highlightColour, size);
}

engine::ui::RichText* LocManager::createRichTextForLanguage(const std::string& language, const std::string& markup,
                                                            FontStyle style, FontStyle boldStyle,
                                                            const engine::Color3B& colour,
                                                            const engine::Color3B& highlightColour, float size)
{
    engine::ui::RichText* rich = buildRichText(language, markup, style, boldStyle, colour, highlightColour, size);
    // The second try changes only the markup: the error text has no tags, so whatever was
    // malformed in the first is gone.
    if (rich == nullptr)
        rich = buildRichText(language, kLocError, style, boldStyle, colour, highlightColour, size);
    return rich;
}

engine::ui::RichText* LocManager::buildRichText(const std::string& language, const std::string& markup,
                                                FontStyle style, FontStyle boldStyle, const engine::Color3B& colour,
                                                const engine::Color3B& highlightColour, float size)
{
    std::string xml = markup;
    // The game's short tags are rewritten first because the parser is given only the "font" form.
    // In English with bold style 0, "<b>Hi</b>" becomes "<font face='Ubuntu-Bold.ttf'>Hi</font>".
    // Text from getText has its line breaks replaced already, and the pass below then finds
    // nothing to do.
    replaceBoldTags(xml, fontFileForLanguage(boldStyle, language));
    replaceColorTags(xml, highlightColour);
    replaceLineBreaks(xml);
    engine::ValueMap defaults;
    defaults[engine::ui::RichText::KEY_FONT_COLOR_STRING] = engine::Value(engine::ui::RichText::stringFromColor3B(colour));
    defaults[engine::ui::RichText::KEY_FONT_SIZE] = engine::Value(size);
    defaults[engine::ui::RichText::KEY_FONT_FACE] = engine::Value(fontFileForLanguage(style, language));
    // The same test as in createLabelForLanguage, so labels and rich texts of one language are
    // drawn by the same kind of font.
    defaults[engine::ui::RichText::KEY_USE_SYSTEM_FONT] = engine::Value(isCjkOrArabic(language));
    defaults[engine::ui::RichText::KEY_LANGUAGE] = engine::Value(language);
    return engine::ui::RichText::createWithXML(xml, defaults, nullptr);
}
