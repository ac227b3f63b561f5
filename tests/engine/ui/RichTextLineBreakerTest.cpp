#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/RichTextLineBreaker.h"
#include "tests/engine/ui/FreeTypeWidths.h"

namespace engine::test {
namespace {

using ui::RichTextLineBreaker;

class LineBreakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!latin.valid() || !cjk.valid()) {
            GTEST_SKIP() << "test fonts missing";
        }
    }

    // How many characters of text go onto a line with the given free width, split by word or
    // by character from the given estimate.
    int split(const FreeTypeWidths& font, const std::string& text, float space, bool emptyLine, bool byWord,
              int estimate)
    {
        chars = charactersOf(text);
        RichTextLineBreaker breaker(chars, space, emptyLine,
                                    [&](std::size_t count) { return font.ofPrefix(chars, count); });
        return byWord ? breaker.splitByWord(estimate) : breaker.splitByCharacter(estimate);
    }

    int estimateFor(const FreeTypeWidths& font, const std::string& text, float space)
    {
        return RichTextLineBreaker::estimate(font.of(text), space, charactersOf(text).size(), 20.0f);
    }

    FreeTypeWidths latin{kSansFont, 20.0f};
    FreeTypeWidths cjk{kCjkFont, 20.0f};
    std::vector<std::string> chars;
};

// The space where a line breaks stays on it, standing past its edge, from wherever the search
// starts.
TEST_F(LineBreakerTest, TheSpaceWhereALineBreaksStaysOnItPastItsEdge)
{
    const std::string text = "wonderful mornings";
    for (const char* fits : {"wonderful", "wonderful morn"}) {
        const float space = latin.of(fits) + 0.5f;
        for (int estimate : {3, 9, 14}) {
            EXPECT_EQ(split(latin, text, space, true, true, estimate), 10) << fits << " from " << estimate;
        }
    }
    // The estimate from the widths lands in the second word here.
    EXPECT_GT(estimateFor(latin, text, latin.of("wonderful morn")), 10);
    // Everything fits exactly: the whole run.
    EXPECT_EQ(split(latin, text, latin.of(text), true, true, 3), 18);
}

TEST_F(LineBreakerTest, PunctuationThatJoinsWordsNeverOffersABreak)
{
    struct Case {
        const char* text;
        const char* fits;  // the prefix the free width is made for
        int taken;         // characters placed on a line that already holds something
    };
    const Case cases[] = {
        {"ok don't stop", "ok don'", 3},
        {"score +5 now", "score +", 6},
        {"pi 3.5 exactly", "pi 3.", 3},
        {"well-known fact", "well-kno", 0},
        {"wait! what", "wait! wh", 6},
        {"yes? sure", "yes? su", 5},
        {"a/b test", "a/b te", 4},
        {"time: now", "time: n", 6},
    };
    for (const Case& c : cases) {
        const float space = latin.of(c.fits) + 0.5f;
        // The estimate is the last character that fits: the joining mark itself in the first
        // three cases.
        const int estimate = static_cast<int>(charactersOf(c.fits).size()) - 1;
        EXPECT_EQ(split(latin, c.text, space, false, true, estimate), c.taken) << c.text;
    }
}

TEST_F(LineBreakerTest, RunsWithoutABreakAreNeverCut)
{
    const float space = latin.of("unbr");
    EXPECT_EQ(split(latin, "unbreakable", space, true, true, 2), 11);
    EXPECT_EQ(split(latin, "unbreakable", space, false, true, 2), 0);
    EXPECT_EQ(split(latin, "self-contained!", space, false, true, 2), 0);
}

TEST_F(LineBreakerTest, ByCharacterTakesWhatFitsAndAtLeastOneOnAnEmptyLine)
{
    const std::string text = "abcdefgh";
    const float space = latin.of("abcde");
    for (int estimate : {0, 2, 5, 7}) {
        EXPECT_EQ(split(latin, text, space, false, false, estimate), 5) << estimate;
    }
    EXPECT_EQ(split(latin, text, space - 0.5f, false, false, 6), 4);
    // A first character wider than the whole line stands alone on an empty line.
    const float narrow = latin.of("W") - 1.0f;
    EXPECT_EQ(split(latin, "Wide", narrow, true, false, 0), 1);
    EXPECT_EQ(split(latin, "Wide", narrow, false, false, 0), 0);
}

TEST_F(LineBreakerTest, CjkBreaksAnywhereExceptInFrontOfClosingMarks)
{
    // 一二三四。五六: the full stop may not begin a line.
    const std::string text = "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe3\x80\x82\xe4\xba\x94\xe5\x85\xad";
    const float three = cjk.ofPrefix(charactersOf(text), 3) + 0.5f;
    const float five = cjk.ofPrefix(charactersOf(text), 5) + 0.5f;
    EXPECT_EQ(split(cjk, text, three, false, true, 1), 3);
    // The estimate falls on the full stop: it stays with the characters before it.
    EXPECT_EQ(split(cjk, text, five, false, true, 4), 5);
    // Room for four: the full stop stands past the line's edge behind them.
    const float four = cjk.ofPrefix(charactersOf(text), 4) + 0.5f;
    EXPECT_EQ(split(cjk, text, four, true, true, 4), 5);
    EXPECT_EQ(split(cjk, text, four, false, true, 4), 5);
    // A closing bracket does not: with room for two of 一二」三 the second goes down with it.
    const std::string bracket = "\xe4\xb8\x80\xe4\xba\x8c\xe3\x80\x8d\xe4\xb8\x89";
    const float two = cjk.ofPrefix(charactersOf(bracket), 2) + 0.5f;
    EXPECT_EQ(split(cjk, bracket, two, true, true, 2), 1);
    EXPECT_EQ(split(cjk, bracket, two, false, true, 2), 1);
    // Small kana behave the same: 一っ二 with room for one. An empty line takes the kana past
    // its edge rather than begin the next with it; a line that holds something takes nothing.
    const std::string kana = "\xe4\xb8\x80\xe3\x81\xa3\xe4\xba\x8c";
    const float one = cjk.ofPrefix(charactersOf(kana), 1) + 0.5f;
    EXPECT_EQ(split(cjk, kana, one, true, true, 1), 2);
    EXPECT_EQ(split(cjk, kana, one, false, true, 1), 0);
}

// Japanese breaks between phrases: a word keeps its particle and its endings, and the prolonged
// sound mark stays with its katakana also where a long word must be cut.
TEST_F(LineBreakerTest, JapaneseBreaksBetweenPhrasesAndNeverBeforeTheSoundMark)
{
    struct Case {
        const char* text;
        const char* fits;  // the prefix the free width is made for
        bool emptyLine;
        const char* taken;
    };
    const Case cases[] = {
        // 今の手はマッチしたので、戻せません。 with room up to マッチ: the line ends behind は.
        {"\xe4\xbb\x8a\xe3\x81\xae\xe6\x89\x8b\xe3\x81\xaf\xe3\x83\x9e\xe3\x83\x83\xe3\x83\x81\xe3\x81\x97\xe3\x81"
         "\x9f\xe3\x81\xae\xe3\x81\xa7\xe3\x80\x81\xe6\x88\xbb\xe3\x81\x9b\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82",
         "\xe4\xbb\x8a\xe3\x81\xae\xe6\x89\x8b\xe3\x81\xaf\xe3\x83\x9e\xe3\x83\x83\xe3\x83\x81", false,
         "\xe4\xbb\x8a\xe3\x81\xae\xe6\x89\x8b\xe3\x81\xaf"},
        // レベルをクリアして with room up to クリ: クリア goes down whole.
        {"\xe3\x83\xac\xe3\x83\x99\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaf\xe3\x83\xaa\xe3\x82\xa2\xe3\x81\x97\xe3\x81\xa6",
         "\xe3\x83\xac\xe3\x83\x99\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaf\xe3\x83\xaa", false,
         "\xe3\x83\xac\xe3\x83\x99\xe3\x83\xab\xe3\x82\x92"},
        // カウンター alone on a line with room for カウンタ: cut, but not in front of ー.
        {"\xe3\x82\xab\xe3\x82\xa6\xe3\x83\xb3\xe3\x82\xbf\xe3\x83\xbc",
         "\xe3\x82\xab\xe3\x82\xa6\xe3\x83\xb3\xe3\x82\xbf", true, "\xe3\x82\xab\xe3\x82\xa6\xe3\x83\xb3"},
    };
    for (const Case& c : cases) {
        const float space = cjk.of(c.fits) + 0.5f;
        const int fitting = static_cast<int>(charactersOf(c.fits).size());
        for (int estimate : {1, fitting}) {
            EXPECT_EQ(split(cjk, c.text, space, c.emptyLine, true, estimate),
                      static_cast<int>(charactersOf(c.taken).size()))
                << c.text << " from " << estimate;
        }
    }
}

TEST(RichTextLineEstimate, NeverUndefinedForOddSizes)
{
    EXPECT_EQ(RichTextLineBreaker::estimate(100.0f, 50.0f, 10, 12.0f), 5);
    EXPECT_EQ(RichTextLineBreaker::estimate(0.0f, 50.0f, 10, 10.0f), 5);
    EXPECT_EQ(RichTextLineBreaker::estimate(0.0f, 50.0f, 10, 0.0f), 0);
    EXPECT_EQ(RichTextLineBreaker::estimate(0.0f, 50.0f, 10, -2.0f), 0);
    EXPECT_GE(RichTextLineBreaker::estimate(1e-30f, 1e30f, 10, 12.0f), 0);
}

} // namespace
} // namespace engine::test
