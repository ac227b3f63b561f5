#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/LineBreaks.h"
#include "engine/base/StringUtils.h"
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
// also a Latin one, belongs to it, and so does the punctuation written against a Korean word. A
// line breaks behind spaces, never in front of them, so a mark behind a space is not set alone
// on a line; nor does a line end with an opening bracket.
TEST(LineBreaksTest, OtherScriptsBreakBehindSpacesAndAtPunctuationOnly)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"분할 타일에는 모양이", "분할 |타일에는 |모양이"},
        {"tilvan에 오신 걸", "tilvan에 |오신 |걸"},
        {"도달한 랭크(실버 III까지)에서 시작해", "도달한 |랭크(실버 |III까지)에서 |시작해"},
        {"켜기/끄기, 소리?", "켜기/끄기, |소리?"},
        {"yes? sure", "yes? |sure"},
        {"3.5 isn't well-known", "3.5 |isn't |well-known"},
        {"a/b", "a|/|b"},
        {"rank (up to silver)", "rank |(up |to |silver)"},
        {"open(now)", "open|(now)"},
        {"vraiment ?", "vraiment ?"},
        {"¿Terminar la partida?", "¿Terminar |la |partida?"},
        {"sound  effects\nnow", "sound  |effects\n|now"},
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

TEST(LineBreaksTest, MarksThatMayNotBeginOrEndALine)
{
    for (char32_t c : {U'.', U',', U'!', U'?', U':', U';', U')', U']', U'}', U'\u3001', U'\u3002', U'\u300D', U'\u30FC',
                       U'\u3063', U'\u30A1', U'\uFF01', U'\uFF09', U'\uFF1F', U'\u060C', U'\u061F'})
        EXPECT_FALSE(LineBreaks::mayStartLine(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'(', U' ', U'-', U'\u300C', U'\u4E00', U'\u30A2', U'\u0645', U'\uAC00'})
        EXPECT_TRUE(LineBreaks::mayStartLine(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'(', U'[', U'{', U'\u300C', U'\uFF08', U'\u201E', U'\u00BF'})
        EXPECT_FALSE(LineBreaks::mayEndLine(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U')', U' ', U'.', U'\u300D', U'\u4E00', U'\uAC00'})
        EXPECT_TRUE(LineBreaks::mayEndLine(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(LineBreaks::hasHanOrKana(charactersOf("Tilvan マスター")));
    EXPECT_FALSE(LineBreaks::hasHanOrKana(charactersOf("타일 Tilvan")));
}

// A piece no line holds whole is cut at its finer places first, then in front of any
// character that may begin a line, never in front of a combining mark: as much of it as fits
// stays on the line.
TEST(LineBreaksTest, APieceTooWideForAnyLineIsCutWhereItsFinerPlacesAllow)
{
    struct Case {
        const char* piece;
        std::size_t fitting;
        LineBreaks::Unit unit;
        const char* language;
        const char* expected;  // the piece with a "|" where it is cut
    };
    using Unit = LineBreaks::Unit;
    const Case cases[] = {
        // A phrase between its words, a word where the strict rules allow.
        {"チュートリアルをクリアしたので、", 12, Unit::phrase, "ja", "チュートリアルをクリア|したので、"},
        {"カウンター", 4, Unit::phrase, "ja", "カウン|ター"},
        {"カウンター", 0, Unit::phrase, "ja", "カ|ウンター"},
        // Without finer places: in front of a letter, never in front of a closing mark.
        {"Vibrationsfeedback", 9, Unit::phrase, "de", "Vibration|sfeedback"},
        {"하나둘셋넷?", 5, Unit::phrase, "ko", "하나둘셋|넷?"},
        {"abc)", 3, Unit::phrase, "en", "ab|c)"},
        {"e\u0301te\u0301", 1, Unit::phrase, "fr", "e\u0301|te\u0301"},
        {"W", 0, Unit::phrase, "en", "W"},
        {"))", 0, Unit::phrase, "en", "))"},
    };
    for (const Case& c : cases) {
        std::u32string piece;
        ASSERT_TRUE(StringUtils::utf8ToUtf32(c.piece, piece));
        const std::size_t cut = LineBreaks::cutInside(piece, c.fitting, c.unit, c.language);
        std::string marked;
        ASSERT_TRUE(StringUtils::utf32ToUtf8(piece.substr(0, cut), marked));
        std::string rest;
        ASSERT_TRUE(StringUtils::utf32ToUtf8(piece.substr(cut), rest));
        EXPECT_EQ(rest.empty() ? marked : marked + "|" + rest, c.expected) << c.piece << " fitting " << c.fitting;
    }
}

// Text as code points and as UTF-8 characters breaks alike; a byte that is no character
// offers a break as punctuation does.
TEST(LineBreaksTest, CodePointsAndCharactersBreakAlike)
{
    for (const char* text : {"今の手はマッチしたので、戻せません。", "분할 타일에는", "open(now) it's 3.5"}) {
        std::u32string points;
        ASSERT_TRUE(StringUtils::utf8ToUtf32(text, points));
        EXPECT_EQ(LineBreaks::opportunities(points, LineBreaks::Unit::phrase, "ja"),
                  LineBreaks::opportunities(charactersOf(text), LineBreaks::Unit::phrase, "ja"))
            << text;
    }
    const std::vector<std::string> stray = {"a", "\xff", "b"};
    EXPECT_EQ(LineBreaks::opportunities(stray, LineBreaks::Unit::phrase), (std::vector<bool>{false, true, true, true}));
}

} // namespace
} // namespace engine::test
