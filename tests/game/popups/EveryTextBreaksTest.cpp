// Every text of every language the game ships, laid out on a pop-up card as the game lays a text
// of its kind out (resources-src/loc/keys.txt says which): a button's or a row's label fitted to
// its button, a title above the panel, a paragraph wrapping across the card, a rich text as the
// feature pages set theirs. At a phone's, a tablet's and a wide window, each line begins where its
// language lets a line break: none begins with a closing mark ("?" alone in Korean) or ends with
// an opening one ("도달한 랭크(" / "실버 III까지)", "开始（" / "最高到白银"), Korean breaks only at its
// spaces ("타일이 없" / "을 때까지" was), Japanese keeps its phrases whole as the rich text keeps
// them, unless a word or phrase is wider than its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/board/PromptLines.h"
#include "tests/game/popups/LanguageWindowFixture.h"

namespace tilvan::test {
namespace {

namespace TextLines = engine::test::PromptLines;

// How the game lays a text out, by what keys.txt says of its key.
enum class TextPlace { button, title, paragraph, rich };

std::map<std::string, TextPlace> placesOfTheKeys()
{
    std::ifstream keys(std::string(TILVAN_SOURCE_DIR) + "/resources-src/loc/keys.txt");
    std::map<std::string, TextPlace> places;
    for (std::string line; std::getline(keys, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        for (std::size_t from = 0, bar = 0; bar != std::string::npos; from = bar + 1) {
            bar = line.find('|', from);
            std::string field = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            field.erase(0, field.find_first_not_of(' '));
            field.erase(field.find_last_not_of(' ') + 1);
            fields.push_back(field);
        }
        if (fields.size() < 4)
            continue;
        const std::string& note = fields[3];
        const auto endsWith = [&note](const std::string& end) {
            return note.size() >= end.size() && note.compare(note.size() - end.size(), end.size(), end) == 0;
        };
        TextPlace place = TextPlace::paragraph;
        if (fields[2].find("rich") != std::string::npos)
            place = TextPlace::rich;
        else if (endsWith("(button)") || endsWith("(row)"))
            place = TextPlace::button;
        else if (endsWith("(title)"))
            place = TextPlace::title;
        places[fields[0]] = place;
    }
    return places;
}

// The language's texts by key, plural forms included, each as the game asks for it, its value
// markers filled with a number.
std::map<std::string, std::string> textsOf(const std::string& language)
{
    const nlohmann::json table = nlohmann::json::parse(
        engine::FileUtils::getInstance()->getStringFromFile(IOSUtilities::getLocalizationPath(language)), nullptr,
        false);
    std::map<std::string, std::string> texts;
    if (!table.is_object())
        return texts;
    for (const auto& [key, value] : table.items()) {
        if (!value.is_string())
            continue;
        std::string text = LocManager::getInstance()->getText(key);
        for (const char* marker : {"[x]", "[y]", "[z]", "[X]"})
            replaceAll(text, marker, "12");
        texts[key] = text;
    }
    return texts;
}

template <int W, int H, engine::DeviceProfile::Idiom Idiom>
class EveryTextBreaksOn : public LanguageWindowOn<W, H, Idiom> {
protected:
    static BasicPopUp* card()
    {
        auto* popUp = new BasicPopUp();
        popUp->init(LayoutMetrics::getInstance()->getCurrentSkin());
        popUp->autorelease();
        return popUp;
    }

    // Lays the text out as the game lays a text of its place out; whether it took more than one
    // line.
    static bool layOut(BasicPopUp* rows, const std::string& language, const std::string& key, const std::string& text,
                       TextPlace place)
    {
        const LocManager* loc = LocManager::getInstance();
        const float width = rows->getContentSize().width - 2.0f * rows->getMargin();
        switch (place) {
        case TextPlace::button: {
            RoundedButton* button = rows->addButton(text, rows->getTileColor(0), nullptr, "ui_icon_okay");
            TextLines::expectLabelBreaksWhereItsLanguageLets(button->getLabel(), key + " on a button");
            return button->getLabel()->getLineStarts().size() > 1;
        }
        case TextPlace::title: {
            BasicPopUp* titled = card();
            titled->setTitle(text);
            TextLines::expectLabelBreaksWhereItsLanguageLets(titled->getTitleLabel(), key + " as a title");
            return titled->getTitleLabel()->getLineStarts().size() > 1;
        }
        case TextPlace::paragraph: {
            // As the mode and rank cards set theirs.
            engine::Label* paragraph = loc->createLabelWithText(text, 3, rows->getFontSize());
            paragraph->setHorizontalAlignment(engine::TextHAlignment::CENTER);
            paragraph->setDimensions(width, 0.0f);
            TextLines::expectLabelBreaksWhereItsLanguageLets(paragraph, key + " in a paragraph");
            return paragraph->getLineStarts().size() > 1;
        }
        case TextPlace::rich: {
            // As the feature pages set theirs.
            engine::ui::RichText* rich =
                loc->createRichText(text, 3, 0, rows->getForegroundColor(), rows->getTileColor(1), 0.75f * rows->getFontSize());
            rich->setHorizontalAlignment(1);
            rich->setIgnoreSize(false);
            rich->setContentSize(engine::Size(width, 0.0f));
            rich->formatText();
            TextLines::expectBreaksWhereTheTextAllows(rich, language, key + " as rich text");
            return rich->getLineLabels().size() > 1;
        }
        }
        return false;
    }

    void checkEveryText()
    {
        const std::map<std::string, TextPlace> places = placesOfTheKeys();
        ASSERT_GT(places.size(), 300u) << "keys.txt read";
        this->inEveryLanguage([&places](const std::string& language) {
            BasicPopUp* rows = card();
            const std::map<std::string, std::string> texts = textsOf(language);
            EXPECT_GT(texts.size(), 300u);
            int wrapped = 0;
            for (const auto& [key, text] : texts) {
                const auto place = places.find(key.substr(0, key.find('#')));
                ASSERT_NE(place, places.end()) << key << " not in keys.txt";
                wrapped += layOut(rows, language, key, text, place->second) ? 1 : 0;
            }
            // The widths are the game's: at each, many texts take more than one line.
            EXPECT_GT(wrapped, 20);
        });
    }
};

using PhoneTexts = EveryTextBreaksOn<390, 844, engine::DeviceProfile::Idiom::PHONE>;
using TabletTexts = EveryTextBreaksOn<768, 1024, engine::DeviceProfile::Idiom::PAD>;
using WideTexts = EveryTextBreaksOn<1280, 720, engine::DeviceProfile::Idiom::PHONE>;

TEST_F(PhoneTexts, EveryTextBreaksWhereItsLanguageLets)
{
    checkEveryText();
}

TEST_F(TabletTexts, EveryTextBreaksWhereItsLanguageLets)
{
    checkEveryText();
}

TEST_F(WideTexts, EveryTextBreaksWhereItsLanguageLets)
{
    checkEveryText();
}

} // namespace
} // namespace tilvan::test
