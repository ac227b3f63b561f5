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

} // namespace
} // namespace engine::test
