// Laid-out texts read line by line, as the player reads them, and held against the places a
// reader expects a line to break: the mascot's words over a board, every label and rich text of
// the pop-ups.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/LineBreaks.h"
#include "engine/base/StringUtils.h"
#include "engine/content/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/ui/LabelFit.h"
#include "tests/engine/ui/FreeTypeWidths.h"

namespace engine::test::PromptLines {

// The keys of the mascot's words in the language's table: the tutorial's and the lessons'.
inline std::vector<std::string> keysOf(const std::string& language)
{
    const nlohmann::json table = nlohmann::json::parse(
        FileUtils::getInstance()->getStringFromFile(IOSUtilities::getLocalizationPath(language)), nullptr, false);
    std::vector<std::string> keys;
    if (!table.is_object())
        return keys;
    for (const auto& [key, text] : table.items())
        if (key.rfind("tut", 0) == 0 && text.is_string())
            keys.push_back(key);
    return keys;
}

// The prompt's lines, each the texts of its labels joined.
inline std::vector<std::string> of(ui::RichText* prompt)
{
    std::vector<std::string> lines;
    if (prompt == nullptr)
        return lines;
    prompt->formatText();
    for (const auto& line : prompt->getLineLabels()) {
        std::string text;
        for (const Label* label : line)
            text += label->getString();
        lines.push_back(text);
    }
    return lines;
}

inline std::string firstCharacter(const std::string& text)
{
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(0, length);
}

// Each line after the first begins with a character a line may begin with; no word of the list
// straddles two lines.
inline void expectReadableBreaks(const std::vector<std::string>& lines, const std::vector<std::string>& words,
                                 const std::string& key)
{
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        EXPECT_TRUE(LineBreaks::mayStartLine(LineBreaks::codePointOf(firstCharacter(lines[i]))))
            << key << ": line " << i << " begins \"" << lines[i] << "\" after \"" << lines[i - 1] << "\"";
        const std::string joined = lines[i - 1] + lines[i];
        const std::size_t cut = lines[i - 1].size();
        for (const std::string& word : words)
            for (std::size_t at = joined.find(word); at != std::string::npos; at = joined.find(word, at + 1))
                EXPECT_FALSE(at < cut && at + word.size() > cut)
                    << key << ": \"" << word << "\" split as \"" << lines[i - 1] << "\" / \"" << lines[i] << "\"";
    }
}

// The languages the game ships, each with its own table.
inline const std::vector<std::string>& everyLanguage()
{
    static const std::vector<std::string> languages = {"en", "en-GB", "de", "es", "fr", "fr-CA", "it", "ja", "ko",
                                                       "nl", "pl", "pt-BR", "ru", "tr", "zh-Hans", "zh-Hant", "ar"};
    return languages;
}

// A text as laid out: its characters and the index of each line's first one.
struct LaidOut {
    std::u32string text;
    std::vector<std::size_t> starts;
};

// Whether the characters [from, to) of the text are wider than one of its lines.
using WiderThanLine = std::function<bool(std::size_t from, std::size_t to)>;

inline std::string utf8Of(const std::u32string& text)
{
    std::string utf8;
    StringUtils::utf32ToUtf8(text, utf8);
    return utf8;
}

inline bool isSpace(char32_t c)
{
    return StringUtils::isUnicodeSpace(c) && !StringUtils::isUnicodeNonBreaking(c);
}

// Each line of the text, the player reads it, begins where its language lets a line begin: no
// line begins with a closing mark or ends with an opening one, a Korean line breaks only behind a
// space, and every line begins where LineBreaks lets a line break at the unit (a Japanese phrase
// stays whole), unless the piece it would have kept whole is wider than a line. Lines that begin
// behind a line feed are the text's own.
inline void expectBreaksWhereTheLanguageLets(const LaidOut& laid, const std::string& language, LineBreaks::Unit unit,
                                             const WiderThanLine& wider, const std::string& where)
{
    const std::u32string& text = laid.text;
    const std::vector<bool> breaks = LineBreaks::opportunities(text, unit, language);
    const bool korean = language.rfind("ko", 0) == 0;
    for (const std::size_t at : laid.starts) {
        if (at == 0 || at >= text.size() || text[at - 1] == U'\n')
            continue;
        std::size_t end = at;
        while (end > 0 && isSpace(text[end - 1]))
            --end;
        const std::string shown = "\"" + utf8Of(text.substr(0, at)) + "\" / \"" + utf8Of(text.substr(at)) + "\"";
        EXPECT_TRUE(LineBreaks::mayStartLine(text[at])) << where << ": a line begins with a closing mark: " << shown;
        EXPECT_TRUE(end == 0 || LineBreaks::mayEndLine(text[end - 1]))
            << where << ": a line ends with an opening mark: " << shown;
        if (!breaks[at]) {
            std::size_t from = at - 1;
            while (from > 0 && !breaks[from])
                --from;
            std::size_t to = at + 1;
            while (!breaks[to])
                ++to;
            EXPECT_TRUE(wider(from, to)) << where << ": \"" << utf8Of(text.substr(from, to - from))
                                         << "\" is cut though a line holds it: " << shown;
        }
        if (korean && !isSpace(text[at - 1])) {
            std::size_t from = at - 1;
            while (from > 0 && !isSpace(text[from - 1]))
                --from;
            std::size_t to = at;
            while (to < text.size() && !isSpace(text[to]))
                ++to;
            EXPECT_TRUE(wider(from, to)) << where << ": a Korean line breaks inside \""
                                         << utf8Of(text.substr(from, to - from)) << "\": " << shown;
        }
    }
}

// The label's lines as it lays them out.
inline LaidOut linesOf(Label* label)
{
    const std::vector<int>& starts = label->getLineStarts();
    return {label->getUtf32String(), std::vector<std::size_t>(starts.begin(), starts.end())};
}

// A label's piece of text is wider than its lines when a label like it, unwrapped, is: within
// a few pixels, as a TrueType line's edge is its last letter's drawn edge, not its advance.
inline WiderThanLine widerThanLinesOf(const Label* label)
{
    return [label](std::size_t from, std::size_t to) {
        const float width = std::max(label->getMaxLineWidth(), label->getDimensions().width);
        const std::string piece = utf8Of(label->getUtf32String().substr(from, to - from));
        return LabelFit::widestPiece(label, {piece}) > width - 0.2f * label->getRenderingFontSize();
    };
}

// The label's lines, if it wraps, begin where its language lets them.
inline void expectLabelBreaksWhereItsLanguageLets(Label* label, const std::string& where)
{
    if (label->getMaxLineWidth() <= 0.0f && label->getDimensions().width <= 0.0f)
        return;
    expectBreaksWhereTheLanguageLets(linesOf(label), label->getLanguage(), LineBreaks::Unit::phrase,
                                     widerThanLinesOf(label), where + " \"" + label->getString() + "\"");
}

// The rich text's lines, found in the text of its elements, where the spaces the alignment
// trimmed are still there.
inline LaidOut linesOf(ui::RichText* rich)
{
    std::string source;
    for (const ui::RichElement* element : rich->getElements())
        if (element->getType() == ui::RichElement::Type::TEXT)
            source += static_cast<const ui::RichElementText*>(element)->getText();
    LaidOut laid;
    StringUtils::utf8ToUtf32(source, laid.text);
    std::size_t at = 0;  // bytes of source read
    for (const std::string& line : of(rich)) {
        if (line.empty())
            continue;
        const std::size_t found = source.find(line, at);
        EXPECT_NE(found, std::string::npos) << "line \"" << line << "\" not in \"" << source << "\"";
        if (found == std::string::npos)
            break;
        laid.starts.push_back(charactersOf(source.substr(0, found)).size());
        at = found + line.size();
    }
    return laid;
}

// Every line of the rich text begins where its language lets a line break, read as it keeps
// Japanese whole at present (its phrases, or its words once it gave phrases up for its height):
// no word is cut where a highlighted part of it meets the rest ("tilvan" / "에"), no opening mark
// is left at a line's end. A piece wider than its line is measured in the rich text's own face
// and size, and counts as wider from nine tenths of the line on, as its bold parts are wider.
inline void expectBreaksWhereTheTextAllows(ui::RichText* prompt, const std::string& language, const std::string& key)
{
    const ValueMap& defaults = prompt->getDefaults();
    const std::string face = defaults.at(ui::RichText::KEY_FONT_FACE).asString();
    const float size = defaults.at(ui::RichText::KEY_FONT_SIZE).asFloat();
    const bool system = defaults.at(ui::RichText::KEY_USE_SYSTEM_FONT).asBool();
    const LaidOut laid = linesOf(prompt);
    const float width = prompt->getContentSize().width;
    const WiderThanLine wider = [&](std::size_t from, std::size_t to) {
        const std::string piece = utf8Of(laid.text.substr(from, to - from));
        Label* alone = system ? Label::createWithSystemFont(piece, face, size) : Label::createWithTTF(piece, face, size);
        return alone->getContentSize().width > 0.9f * width;
    };
    expectBreaksWhereTheLanguageLets(laid, language, prompt->breakUnit(), wider, key);
}

} // namespace engine::test::PromptLines
