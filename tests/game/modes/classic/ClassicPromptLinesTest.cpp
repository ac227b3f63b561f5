#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/LocManager.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/board/PromptLines.h"
#include "tests/game/modes/classic/ClassicLessonFixture.h"

namespace engine::test {
namespace {

using ClassicPromptLinesTest = ClassicLessonTest;

// The lessons' words over a classic board, highlighted as the lessons highlight them, at a
// phone's and a tablet's size: Japanese lines break between phrases and never begin with the
// prolonged sound mark, a small kana or a closing mark; "カウンター", "クリア" and "マッチした"
// were cut across lines.
TEST_F(ClassicPromptLinesTest, JapaneseLessonsBreakWhereJapaneseLinesMay)
{
    const std::vector<std::string> words = {"カウンター", "クリア", "マッチした", "ランク", "タイル"};
    LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath("ja"), "ja");
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}, std::pair{375, 667}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
        LessonProbe* board = startRun(GameMode::classic, Rank::BronzeIII, nullptr);
        const Color3B highlight = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
        for (const std::string& key : PromptLines::keysOf("ja")) {
            board->showColouredPrompt(LocManager::getInstance()->getText(key, ""), highlight);
            PromptLines::expectReadableBreaks(PromptLines::of(board->_prompt), words, key);
        }
    }
    useFrameSize(750, 1334);
    LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath("en"), "en");
}

// The lessons' words over a classic board on a phone in every language: each line begins where
// its text lets a line break, also where a highlighted word meets the particle or the mark that
// follows it ("분할 타일" / "에는", "매치가 없던 이동" / "은").
TEST_F(ClassicPromptLinesTest, EveryLessonBreaksWhereItsTextLetsALineBreak)
{
    useFrameSize(390, 844);
    for (const std::string& language : PromptLines::everyLanguage()) {
        SCOPED_TRACE(language);
        LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath(language), language);
        LayoutMetrics::destroyInstance();
        LessonProbe* board = startRun(GameMode::classic, Rank::BronzeIII, nullptr);
        const Color3B highlight = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
        for (const std::string& key : PromptLines::keysOf(language)) {
            board->showColouredPrompt(LocManager::getInstance()->getText(key, ""), highlight);
            PromptLines::expectBreaksWhereTheTextAllows(board->_prompt, language, key);
        }
    }
    useFrameSize(750, 1334);
    LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath("en"), "en");
}

} // namespace
} // namespace engine::test
