#include <gtest/gtest.h>

#include "LocSource.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Color3B.h"
#include "engine/base/PoolManager.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TextShaper.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/visual/SkinCatalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The languages the game ships, and whether their labels take the system-font path (CJK and
// Arabic letters come from Noto faces there) or the game's own TrueType faces.
struct Shipped {
    const char* code;
    bool systemFont;
};
const Shipped kShipped[] = {
    {"ar", true},     {"de", false},      {"en", false},      {"en-GB", false}, {"es", false}, {"fr", false},
    {"fr-CA", false}, {"it", false},      {"ja", true},       {"ko", true},     {"nl", false}, {"pl", false},
    {"pt-BR", false}, {"ru", false},      {"tr", false},      {"zh-Hans", true}, {"zh-Hant", true},
};

const char* const kFaces[] = {"Ubuntu-Bold.ttf",         "Ubuntu-BoldItalic.ttf", "Ubuntu-Light.ttf",
                              "Ubuntu-LightItalic.ttf",  "Ubuntu-MediumItalic.ttf", "Ubuntu-Regular.ttf"};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const loc::SourceTable& sourceTable()
{
    static const loc::SourceTable table = [] {
        loc::SourceTable read;
        std::string problem;
        EXPECT_TRUE(loc::readSourceTable(std::string(TILVAN_SOURCE_DIR) + "/resources-src/loc", &read, &problem))
            << problem;
        return read;
    }();
    return table;
}

// The built table of a language, as the game reads it; a fault is reported and gives null.
nlohmann::json builtTable(const std::string& code)
{
    const fs::path path = fs::path(TILVAN_RESOURCES_DIR) / (code + ".lproj") / "localization.json";
    const nlohmann::json table = nlohmann::json::parse(readFile(path), nullptr, false);
    EXPECT_TRUE(table.is_object()) << path << " is not a JSON object";
    return table.is_object() ? table : nlohmann::json();
}

// A key's texts in a built table: its own, then each further plural form the table holds.
std::vector<std::pair<std::string, std::string>> textsOfKey(const nlohmann::json& table, const loc::KeyInfo& info)
{
    std::vector<std::pair<std::string, std::string>> texts{{info.key, table.value(info.key, std::string())}};
    for (const char* form : loc::kPluralForms) {
        const std::string name = loc::pluralName(info.key, form);
        if (table.contains(name))
            texts.emplace_back(name, table.value(name, std::string()));
    }
    return texts;
}

// The value markers of a text ("[x]", "[X]", ...), "[logoFirst]" aside.
std::multiset<std::string> markersOf(const std::string& text)
{
    static const std::regex marker(R"(\[[A-Za-z]+\])");
    std::multiset<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), marker), end; it != end; ++it) {
        if (it->str() != "[logoFirst]")
            found.insert(it->str());
    }
    return found;
}

// Empty when the game markup of a text is well formed: only <b>, <c> (each closed, properly
// nested) and <br>, and no bare "&" that the rich-text parser would reject.
std::string markupFault(const std::string& text)
{
    std::vector<std::string> open;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&')
            return "a bare &";
        if (text[at] != '<')
            continue;
        const size_t end = text.find('>', at);
        if (end == std::string::npos)
            return "an unclosed tag";
        const std::string tag = text.substr(at, end - at + 1);
        at = end;
        if (tag == "<br>")
            continue;
        if (tag == "<b>" || tag == "<c>") {
            open.push_back(tag.substr(1, 1));
        } else if ((tag == "</b>" || tag == "</c>") && !open.empty() && open.back() == tag.substr(2, 1)) {
            open.pop_back();
        } else {
            return "the tag " + tag + " out of place";
        }
    }
    return open.empty() ? "" : "<" + open.back() + "> left open";
}

// What the player sees: tags and markers out, the line-break markers as line feeds.
std::string shownText(std::string text)
{
    static const std::regex tag(R"(</?[bc]>)");
    static const std::regex marker(R"(\[[A-Za-z]+\])");
    text = std::regex_replace(text, tag, "");
    text = std::regex_replace(text, marker, "");
    return std::regex_replace(text, std::regex(R"( ?<br> ?)"), "\n");
}

bool drawnByNoto(char32_t c)
{
    return engine::StringUtils::isCJKUnicode(c) || engine::StringUtils::isArabicUnicode(c) ||
           engine::StringUtils::isKoreanUnicode(c);
}

// The letters of a text that the language's font path cannot draw, as a readable list.
std::string missingLetters(const std::string& text, const Shipped& language, const char* faceName)
{
    std::u32string letters;
    if (!engine::StringUtils::utf8ToUtf32(text, letters))
        return "not UTF-8";
    engine::TextShaper shaper;
    const std::string face = std::string(TILVAN_RESOURCES_DIR) + "/" + faceName;
    if (!shaper.setFont(face) || !shaper.setText(text))
        return "the face or the text cannot be set";
    shaper.layout(32.0f, 100000.0f, 100000.0f);
    std::string missing;
    for (const engine::TextShaper::Line& line : shaper.getLines()) {
        for (const engine::TextShaper::Glyph& glyph : line.glyphs) {
            const char32_t c = glyph.cluster < letters.size() ? letters[glyph.cluster] : U'?';
            // The TrueType path draws every letter from the game's face; the system path takes
            // the script's letters from Noto and the rest from wherever the shaper finds them.
            const bool rightFace = language.systemFont
                                       ? (!drawnByNoto(c) || shaper.getFaceFamily(glyph.face).rfind("Noto", 0) == 0)
                                       : glyph.face == 0;
            if (glyph.glyphId == 0 || !rightFace) {
                std::string letter;
                engine::StringUtils::utf32ToUtf8(std::u32string(1, c), letter);
                missing += " U+" + engine::StringUtils::format("%04X", static_cast<unsigned>(c)) + " '" + letter + "'";
            }
        }
    }
    return missing;
}

TEST(LocalisationTexts, EveryLanguageHasEveryKeyWithItsMarkersAndWellFormedMarkup)
{
    const loc::SourceTable& source = sourceTable();
    ASSERT_FALSE(source.keys.empty());
    const nlohmann::json english = builtTable("en");
    ASSERT_TRUE(english.is_object());
    for (const Shipped& language : kShipped) {
        SCOPED_TRACE(language.code);
        const nlohmann::json table = builtTable(language.code);
        const loc::Language* written = source.language(language.code);
        EXPECT_NE(written, nullptr) << "no source file";
        if (!table.is_object() || written == nullptr)
            continue;
        for (const auto& [key, value] : table.items())
            EXPECT_TRUE(value.is_string()) << key << " is not a string";
        for (const loc::KeyInfo& info : source.keys) {
            SCOPED_TRACE(info.key);
            const std::string englishText = english.value(info.key, std::string());
            for (const auto& [name, text] : textsOfKey(table, info)) {
                EXPECT_FALSE(text.empty()) << name << ": no text";
                EXPECT_EQ(markersOf(text), markersOf(englishText)) << name << ": " << text;
                EXPECT_EQ(markersOf(text), std::multiset<std::string>(info.markers.begin(), info.markers.end()))
                    << name << ": " << text;
                const size_t logo = text.find("[logoFirst]");
                EXPECT_TRUE(logo == std::string::npos || (info.logo && logo == 0))
                    << "[logoFirst] out of place: " << text;
                EXPECT_EQ(markupFault(text), "") << name << ": " << text;
            }
            const std::string text = table.value(info.key, std::string());
            // British English keeps the English texts it does not spell differently.
            const bool mayMatchEnglish = info.name || written->keepsEnglish.count(info.key) != 0 ||
                                         std::string(language.code).rfind("en", 0) == 0;
            if (!mayMatchEnglish) {
                EXPECT_NE(text, englishText) << "left in English";
            }
            // Every form the language's rules give a whole number is there, and only those.
            const std::vector<std::string> needed = info.plural ? loc::pluralFormsOf(language.code, true)
                                                                : std::vector<std::string>{};
            std::vector<std::string> held;
            for (const auto& [name, form] : textsOfKey(table, info))
                if (name != info.key)
                    held.push_back(name.substr(info.key.size() + 1));
            if (info.plural) {
                for (const std::string& form : needed)
                    EXPECT_NE(std::find(held.begin(), held.end(), form), held.end()) << "no " << form << " form";
            } else {
                EXPECT_TRUE(held.empty()) << "plural forms of a key that counts nothing";
            }
        }
    }
}

TEST(LocalisationTexts, EveryTextHasItsLettersInTheFontsOfItsLanguage)
{
    const loc::SourceTable& source = sourceTable();
    for (const Shipped& language : kShipped) {
        SCOPED_TRACE(language.code);
        const nlohmann::json table = builtTable(language.code);
        if (!table.is_object())
            continue;
        // All texts at once per face; the texts are only taken one by one to name a fault.
        std::string all;
        for (const loc::KeyInfo& info : source.keys)
            for (const auto& [name, text] : textsOfKey(table, info))
                all += shownText(text) + "\n";
        for (const char* face : kFaces) {
            SCOPED_TRACE(face);
            if (missingLetters(all, language, face).empty())
                continue;
            for (const loc::KeyInfo& info : source.keys)
                for (const auto& [name, text] : textsOfKey(table, info))
                    EXPECT_EQ(missingLetters(shownText(text), language, face), "") << name << ": " << text;
        }
    }
}

// The tables as the game reads them: through LocManager from the built resources folder.
class LocalisationTablesInGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath(TILVAN_RESOURCES_DIR);
    }
    void TearDown() override
    {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath("");
    }
};

TEST_F(LocalisationTablesInGame, EveryTextBuildsRichTextWithoutLocError)
{
    static const std::regex marker(R"(\[[A-Za-z]+\])");
    const loc::SourceTable& source = sourceTable();
    LocManager manager;
    for (const Shipped& language : kShipped) {
        SCOPED_TRACE(language.code);
        manager.setLanguage(language.code);
        ASSERT_EQ(manager.getLanguage(), language.code);
        for (const loc::KeyInfo& info : source.keys) {
            // The values go in as the game puts them: a number in bold stands for any of them,
            // and a counting text is taken in each of its forms.
            std::vector<std::string> shown{manager.getText(info.key)};
            if (info.plural)
                for (const std::int64_t count : {0, 1, 2, 3, 5, 11, 21, 100})
                    shown.push_back(manager.getPluralText(info.key, count));
            for (const std::string& each : shown) {
                const std::string text = std::regex_replace(each, marker, "<b>7</b>");
                EXPECT_FALSE(text.empty()) << info.key;
                EXPECT_NE(LocManager::buildRichText(language.code, text, 3, 0, engine::Color3B(20, 20, 20),
                                                    engine::Color3B(255, 0, 128), 24.0f),
                          nullptr)
                    << info.key << ": " << text;
            }
        }
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// Every key the game asks for has a text in every language: the named keys, and the skin names
// the catalogue makes from skin ids at run time (a new skin without its key fails here).
TEST_F(LocalisationTablesInGame, EveryKeyTheGameAsksForHasATextInEveryLanguage)
{
    std::set<std::string> skinKeys;
    setSkinTextLookup([&skinKeys](const std::string& key, const std::string& fallback) {
        skinKeys.insert(key);
        return fallback;
    });
    // Well past the last skin: values without a skin ask for nothing.
    for (std::int32_t value = 0; value < 64; ++value)
        getSkinInfo(static_cast<SkinType>(value));
    setSkinTextLookup(nullptr);
    ASSERT_FALSE(skinKeys.empty()) << "the skin names asked for no key";
    std::set<std::string> asked(std::begin(TextKeys::all), std::end(TextKeys::all));
    asked.insert(skinKeys.begin(), skinKeys.end());
    LocManager manager;
    for (const Shipped& language : kShipped) {
        SCOPED_TRACE(language.code);
        manager.setLanguage(language.code);
        ASSERT_EQ(manager.getLanguage(), language.code);
        for (const std::string& key : asked)
            EXPECT_FALSE(manager.getText(key).empty()) << key << " has no text";
    }
}

} // namespace
