#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/RichTextLineBreaker.h"
#include "tests/engine/ui/FreeTypeWidths.h"

namespace engine::test {
namespace {

using ui::isBreakCharacter;
using ui::mayStartLine;
using ui::RichTextLineBreaker;

TEST(RichTextBreakCharacters, WhichCharactersOfferABreakAndWhichMayStartALine)
{
    for (const char* c : {"a", "Z", "7", "!", "+", "-", ".", "'", "\xc3\xa9", "\xd9\x85"}) {
        EXPECT_FALSE(isBreakCharacter(c)) << c;
    }
    for (const char* c : {" ", "\t", "\n", "?", ",", "/", ":", ";", "(", "\x80", "\xff", "\xe4\xb8\x80", "\xe3\x80\x82"}) {
        EXPECT_TRUE(isBreakCharacter(c)) << c;
    }
    const char* never[] = {".", "!", ";", ":", "\xe3\x80\x81", "\xe3\x80\x82", "\xe3\x82\x83", "\xe3\x82\x85",
                           "\xe3\x82\x87", "\xe3\x83\xa3", "\xe3\x83\xa5", "\xe3\x83\xa7", "\xe3\x81\xa3",
                           "\xe3\x83\x83", "\xef\xbc\x81", "\xef\xbc\x8c"};
    for (const char* c : never) {
        EXPECT_FALSE(mayStartLine(c)) << c;
    }
    for (const char* c : {"a", ",", "?", " ", "\xe4\xb8\x80", "\xe3\x82\x84", "\xef\xbc\x9f"}) {
        EXPECT_TRUE(mayStartLine(c)) << c;
    }
}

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

TEST_F(LineBreakerTest, TwoWordsBreakInFrontOfTheSpaceGoingForwardAndBehindItGoingBack)
{
    const std::string text = "wonderful mornings";
    // Room for the first word and half the second.
    const float space = latin.of("wonderful morn");
    // Estimate inside the first word: the forward search stops in front of the space.
    EXPECT_EQ(split(latin, text, space, true, true, 3), 9);
    // Estimate inside the second word: the backward search keeps the space on this line.
    EXPECT_EQ(split(latin, text, space, true, true, 14), 10);
    // The estimate from the widths lands in the second word here.
    EXPECT_GT(estimateFor(latin, text, space), 10);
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
    // Room for four: moving back would leave the full stop at the start of the next line, so
    // the search gives up; an empty line takes the piece that ends with it although it is too
    // wide, a line that holds something takes nothing.
    const float four = cjk.ofPrefix(charactersOf(text), 4) + 0.5f;
    EXPECT_EQ(split(cjk, text, four, true, true, 4), 5);
    EXPECT_EQ(split(cjk, text, four, false, true, 4), 0);
    // Small kana behave the same: 一っ二 with room for one.
    const std::string kana = "\xe4\xb8\x80\xe3\x81\xa3\xe4\xba\x8c";
    const float one = cjk.ofPrefix(charactersOf(kana), 1) + 0.5f;
    EXPECT_EQ(split(cjk, kana, one, true, true, 1), 2);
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
