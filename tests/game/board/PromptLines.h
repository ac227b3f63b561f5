// The mascot's words over a board read line by line, as the player reads them, and held against
// the places a reader expects a line to break.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/LineBreaks.h"
#include "engine/content/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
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

// Every line of the prompt begins where the text it was made of lets a line break: no word is
// cut where a highlighted part of it meets the rest ("tilvan" / "에"), and no opening mark is
// left at a line's end. The lines are found in the prompt's own text, where the spaces the
// alignment trimmed are still there.
inline void expectBreaksWhereTheTextAllows(ui::RichText* prompt, const std::string& language, const std::string& key)
{
    std::string source;
    for (const ui::RichElement* element : prompt->getElements())
        if (element->getType() == ui::RichElement::Type::TEXT)
            source += static_cast<const ui::RichElementText*>(element)->getText();
    const std::vector<std::string> lines = of(prompt);
    const std::vector<std::string> chars = charactersOf(source);
    const std::vector<bool> breaks = LineBreaks::opportunities(chars, LineBreaks::Unit::character, language);
    std::size_t at = 0;  // bytes of source read
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        const std::size_t found = source.find(lines[i], at);
        ASSERT_NE(found, std::string::npos) << key << ": line " << i << " \"" << lines[i] << "\" not in \"" << source << "\"";
        const std::size_t index = charactersOf(source.substr(0, found)).size();
        const bool afterLineFeed = index > 0 && chars[index - 1] == "\n";
        if (i > 0 && index > 0 && !afterLineFeed)
            EXPECT_TRUE(breaks[index]) << key << ": \"" << lines[i - 1] << "\" / \"" << lines[i] << "\"";
        at = found + lines[i].size();
    }
}

} // namespace engine::test::PromptLines
