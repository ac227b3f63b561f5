#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/LineBreaks.h"
#include "tests/engine/ui/FreeTypeWidths.h"

namespace engine::test {
namespace {

// The text with a "|" at every place a line may break.
std::string withBreaks(const std::string& text, LineBreaks::Unit unit, const std::string& language = {})
{
    const std::vector<std::string> chars = charactersOf(text);
    const std::vector<bool> breaks = LineBreaks::opportunities(chars, unit, language);
    EXPECT_EQ(breaks.size(), chars.size() + 1);
    EXPECT_FALSE(breaks.front());
    EXPECT_TRUE(breaks.back());
    std::string marked;
    for (std::size_t i = 0; i < chars.size(); ++i)
        marked += (i > 0 && breaks[i] ? "|" : "") + chars[i];
    return marked;
}

TEST(LineBreaksTest, JapaneseKeepsPhrasesThenWordsAndNeverBreaksBeforeItsNonStarters)
{
    using Unit = LineBreaks::Unit;
    struct Case {
        const char* text;
        Unit unit;
        const char* expected;
    };
    const Case cases[] = {
        {"今の手はマッチしたので、戻せません。", Unit::phrase, "今の|手は|マッチしたので、|戻せません。"},
        {"チュートリアルクリア！", Unit::word, "チュートリアル|クリア！"},
        // The strict rules alone: between any two characters but before ー, a small kana or a
        // closing mark.
        {"カウンター、ちょっと", Unit::character, "カ|ウ|ン|ター、|ちょっ|と"},
        // Chinese keeps to the strict rules whatever is asked.
        {"从现在起，没有上限。", Unit::phrase, "从|现|在|起，|没|有|上|限。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBreaks(c.text, c.unit), c.expected) << c.text;
}

// Kanji alone do not say which language they are written in: the language shown does.
TEST(LineBreaksTest, KanjiAloneBreakAsTheLanguageShown)
{
    struct Case {
        const char* text;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"六角形", "ja", "六角形"},
        {"一方向", "ja", "一方向"},
        {"六角形", "zh-Hans", "六|角|形"},
        {"六角形", "zh-Hant", "六|角|形"},
        // Without a language, kana tell Japanese.
        {"六角形", "", "六|角|形"},
        {"六角形のタイル", "", "六角形の|タイル"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBreaks(c.text, LineBreaks::Unit::phrase, c.language), c.expected) << c.text << " " << c.language;
}

// Korean, like the Latin scripts, puts spaces between its words: a particle joined to a word,
// also a Latin one, belongs to it.
TEST(LineBreaksTest, OtherScriptsBreakAtSpacesAndPunctuationOnly)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"분할 타일에는 모양이", "분할| |타일에는| |모양이"},
        {"tilvan에 오신 걸", "tilvan에| |오신| |걸"},
        {"yes? sure", "yes?| |sure"},
        {"3.5 isn't well-known", "3.5| |isn't| |well-known"},
        {"a/b", "a|/|b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBreaks(c.text, LineBreaks::Unit::phrase, "ko"), c.expected) << c.text;
}

// The place where text already on a line may give its end to the next line, read with what
// follows it: behind the text itself only where the two may part.
TEST(LineBreaksTest, TheLastPlaceToBreakReadsWhatFollows)
{
    struct Case {
        const char* text;
        const char* following;
        const char* language;
        std::size_t last;
    };
    const Case cases[] = {
        {"bloquée à la verticale", ".", "fr", 13},
        {"la verticale ", "x", "fr", 13},
        {"power-up", "!", "en", 0},
        {"a, b", "!", "en", 3},
        {"", "x", "en", 0},
        {"you got ", "tilvan", "en", 8},
        {"분할 타일", "에는", "ko", 3},
        {"tilvan", "에 오신", "ko", 0},
        // タイルをカウンター before 、: the phrase カウンター.
        {"タイルをカウンター", "、", "ja", 4},
        // An opening bracket stays with what it opens.
        {"押して「", "クリア」", "ja", 3},
        {"押して「クリア", "」", "ja", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineBreaks::lastOpportunity(charactersOf(c.text), charactersOf(c.following), LineBreaks::Unit::phrase,
                                              c.language),
                  c.last)
            << c.text << " + " << c.following;
}

TEST(LineBreaksTest, MarksThatMayNotBeginALine)
{
    for (char32_t c : {U'.', U',', U'!', U'?', U':', U';', U')', U']', U'}', U'\u3001', U'\u3002', U'\u300D', U'\u30FC',
                       U'\u3063', U'\u30A1', U'\uFF01', U'\uFF1F', U'\u060C'})
        EXPECT_FALSE(LineBreaks::mayStartLine(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'(', U' ', U'-', U'\u300C', U'\u4E00', U'\u30A2', U'\u0645'})
        EXPECT_TRUE(LineBreaks::mayStartLine(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(LineBreaks::hasHanOrKana(charactersOf("Tilvan マスター")));
    EXPECT_FALSE(LineBreaks::hasHanOrKana(charactersOf("타일 Tilvan")));
}

} // namespace
} // namespace engine::test
