#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "game/app/TextKeys.h"
#include "tests/game/board/PromptLines.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"

namespace engine::test {
namespace {

// The mascot's words as the tutorial and the lessons put them over the board, read line by line
// as the player reads them: in French, whose stops follow highlighted words, and in Japanese and
// Chinese, whose lines break between characters by their own rules.
class TutorialPromptLinesTest : public TutorialTest {
protected:
    void useWindow(int width, int height)
    {
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
    }

    static void useLanguage(const std::string& language)
    {
        LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath(language), language);
    }
};

// At a tablet's width the direction lesson's French words fill the first line up to the
// highlighted "à la verticale", and its full stop would begin the second.
TEST_F(TutorialPromptLinesTest, TheDirectionPromptsFullStopNeverBeginsALine)
{
    useLanguage("fr");
    for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{390, 844}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        useWindow(width, height);
        TutorialProbe* tutorial = make(3);
        tutorial->setAccentPrompt(TextKeys::tut_3_tilesLockHorizontally);
        const std::vector<std::string> lines = PromptLines::of(tutorial->_prompt);
        ASSERT_GE(lines.size(), 2u);
        PromptLines::expectReadableBreaks(lines, {"verticale."}, TextKeys::tut_3_tilesLockHorizontally);
    }
}

// Every prompt of the tutorial and the lessons in every language, at a phone's and a tablet's
// width: no line begins with a stop, a closing mark, a small kana or the prolonged sound mark,
// every line begins where its text lets a line break (a particle stays with the highlighted
// word it follows, an opening bracket with what it opens), and the words that used to be cut
// stay whole.
TEST_F(TutorialPromptLinesTest, EveryPromptBreaksWhereItsLanguageLetsALineBreak)
{
    for (const std::string& language : PromptLines::everyLanguage()) {
        useLanguage(language);
        const std::vector<std::string> words =
            language == "ja" ? std::vector<std::string>{"クリア", "マッチした", "カウンター"} : std::vector<std::string>{};
        const std::vector<std::string> keys = PromptLines::keysOf(language);
        ASSERT_FALSE(keys.empty()) << language;
        for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}}) {
            SCOPED_TRACE(language + " " + std::to_string(width) + "x" + std::to_string(height));
            useWindow(width, height);
            TutorialProbe* tutorial = make(1);
            for (const std::string& key : keys) {
                tutorial->setAccentPrompt(key);
                PromptLines::expectReadableBreaks(PromptLines::of(tutorial->_prompt), words, key);
                PromptLines::expectBreaksWhereTheTextAllows(tutorial->_prompt, language, key);
            }
        }
    }
}

// The first words a Korean player reads: the particle joined to the highlighted name stays
// with it, and the line goes on as far as it has room.
TEST_F(TutorialPromptLinesTest, TheKoreanWelcomeKeepsItsParticleWithTheName)
{
    useLanguage("ko");
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        useWindow(width, height);
        TutorialProbe* tutorial = make(0);
        tutorial->showWelcomeText();
        ASSERT_NE(tutorial->welcomeText, nullptr);
        const std::vector<std::string> lines = PromptLines::of(tutorial->welcomeText);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind("tilvan에 오신", 0), 0u) << lines.front();
        PromptLines::expectBreaksWhereTheTextAllows(tutorial->welcomeText, "ko", "tut_0_welcomeTo");
    }
}

} // namespace
} // namespace engine::test
