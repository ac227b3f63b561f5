#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"

#include "tests/engine/ui/gl/RichTextTestSupport.h"

namespace engine::test {
namespace {

using ui::RichText;
using RichTextLayoutTest = RichTextGLTest;

TEST_F(RichTextLayoutTest, TwoLineFeedsLeaveAnEmptyLineAsTallAsTheFont)
{
    RichText* text = rich("first\n\nsecond", 400.0f);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(lines(text), (Lines{{"first"}, {}, {"second"}}));
    const float expected = heightOf("first") + 20.0f + heightOf("second");
    EXPECT_FLOAT_EQ(text->getContentSize().height, expected);
    EXPECT_FLOAT_EQ(text->getContentSize().width, 400.0f);
    // A line feed at the very end adds nothing.
    EXPECT_EQ(lines(rich("end\n", 400.0f)), (Lines{{"end"}}));
}

TEST_F(RichTextLayoutTest, AnOverWideWordStandsAloneOrMovesWhole)
{
    const std::string word = "extraordinarily";
    const float width = widthOf(word) / 2.0f;
    RichText* alone = rich(word, width);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(lines(alone), (Lines{{word}}));

    RichText* after = rich("<b>ab </b>" + word + " x", width);
    ASSERT_NE(after, nullptr);
    // The space where a line breaks stays on it, past its edge.
    EXPECT_EQ(lines(after), (Lines{{"ab "}, {word + " "}, {"x"}}));
}

// A mark that may not begin a line, in an element of its own, takes the word before it along:
// a word that is an element of its own, or the last word of a longer element, which is cut
// behind its last space. A word that fills the line alone keeps the mark behind it, past the
// line's end.
TEST_F(RichTextLayoutTest, AClosingMarkGoesDownWithTheWordItFollows)
{
    const std::string colour = "<font color=\"#ff0000\">";
    const float width = widthOf("you got a power-up") + 0.5f;
    EXPECT_EQ(lines(rich("you got a " + colour + "power-up</font>!", width)),
        (Lines{{"you got a "}, {"power-up", "!"}}));
    EXPECT_EQ(lines(rich("you got a " + colour + "big power-up</font>!", widthOf("you got a big power-up") + 0.5f)),
        (Lines{{"you got a ", "big "}, {"power-up", "!"}}));
    EXPECT_EQ(lines(rich("this tile is locked " + colour + "up and down</font>. it still moves",
                  widthOf("this tile is locked up and down") + 0.5f)),
        (Lines{{"this tile is locked ", "up and "}, {"down", ". it still moves"}}));
    EXPECT_EQ(lines(rich(colour + "power-up</font>!", widthOf("power-up") + 0.5f)), (Lines{{"power-up", "!"}}));
    EXPECT_EQ(lines(rich("you got a " + colour + "power-up</font> now", width)),
        (Lines{{"you got a ", "power-up", " "}, {"now"}}));
}

// A highlighted word and what follows it in the next element are one word where no space or
// mark parts them: the line breaks there only where the text does. The word goes down with its
// ending when the ending does not fit, or keeps it past the line's edge when the word fills the
// line alone; the ending goes down only when it does not fit.
TEST_F(RichTextLayoutTest, AWordJoinedAcrossElementsBreaksOnlyWhereTheTextDoes)
{
    const std::string colour = "<font color=\"#ff0000\">";
    struct Case {
        std::string xml;
        std::string fits;  // the width is made for this text
        Lines expected;
    };
    const Case cases[] = {
        {"you got " + colour + "tilvan</font>s here", "you got tilvan", {{"you got "}, {"tilvan", "s here"}}},
        {"you got " + colour + "tilvan</font>s here", "you got tilvans ", {{"you got ", "tilvan", "s "}, {"here"}}},
        {colour + "tilvan</font>s here", "tilvan", {{"tilvan", "s "}, {"here"}}},
        {"you got " + colour + "tilvan</font> here", "you got tilvan", {{"you got ", "tilvan", " "}, {"here"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines(rich(c.xml, widthOf(c.fits) + 0.5f)), c.expected) << c.xml << " in " << c.fits;
    }
}

// A word wider than the line, or a stop hung past its edge, fills the line: what follows starts
// the next one rather than run further past the edge.
TEST_F(RichTextLayoutTest, WhatRunsPastTheLinesEdgeLeavesNoRoomBehindIt)
{
    const std::string word = "extraordinarily";
    EXPECT_EQ(lines(rich(word + "<b> x</b>", widthOf(word) / 2.0f)), (Lines{{word, " "}, {"x"}}));
    if (!fontInstalled(kCjkFont)) {
        GTEST_SKIP() << "no CJK font";
    }
    ValueMap settings = cjkDefaults("zh-Hans");
    EXPECT_EQ(lines(rich("一二三四。<b>五六</b>", widthOf("一二三四", 20.0f, kCjkFont) + 0.5f, settings)),
              (Lines{{"一二三四。"}, {"五六"}}));
}

// Japanese: an opening bracket stays with what it opens, also when that is highlighted and
// what closes it does not fit; kanji alone keep their phrase as Japanese, not break as Chinese.
TEST_F(RichTextLayoutTest, JapaneseBreaksAcrossElementsByItsOwnRules)
{
    if (!fontInstalled(kCjkFont)) {
        GTEST_SKIP() << "no CJK font";
    }
    const ValueMap japanese = cjkDefaults("ja");
    const std::string colour = "<font color=\"#ff0000\">";
    auto width = [](const std::string& text) { return widthOf(text, 20.0f, kCjkFont) + 0.5f; };
    // The highlighted word does not fit behind the bracket, or what closes it does not.
    const std::pair<const char*, Lines> brackets[] = {
        {"押して「クリ", {{"押して"}, {"「", "クリア", "」"}, {"する"}}},
        {"押して「クリア", {{"押して"}, {"「", "クリア", "」する"}}},
    };
    for (const auto& [fits, expected] : brackets) {
        EXPECT_EQ(lines(rich("押して「" + colour + "クリア</font>」する", width(fits), japanese)), expected) << fits;
    }
    EXPECT_EQ(lines(rich("タイルは" + colour + "六角形</font>です", width("タイルは六角"), japanese)),
              (Lines{{"タイルは"}, {"六角形", "です"}}));
}

TEST_F(RichTextLayoutTest, WrapModeOneTakesAtLeastOneCharacterPerLine)
{
    ValueMap settings = defaults();
    settings[RichText::KEY_WRAP_MODE] = Value(1);
    RichText* narrow = rich("WWW", widthOf("W") - 1.0f, settings);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(lines(narrow), (Lines{{"W"}, {"W"}, {"W"}}));

    RichText* cut = rich("abcdefgh", widthOf("abc") + 0.5f, settings);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(lines(cut), (Lines{{"abc"}, {"def"}, {"gh"}}));
}

TEST_F(RichTextLayoutTest, JoinedWordsStayWholeWhenWrapping)
{
    RichText* text = rich("score +5 is 3.5 isn't it well-known", widthOf("score +5 is 3.") + 0.5f);
    ASSERT_NE(text, nullptr);
    std::vector<std::string> joined;
    for (const auto& line : lines(text)) {
        std::string all;
        for (const std::string& piece : line) {
            all += piece;
        }
        joined.push_back(all);
    }
    EXPECT_GE(joined.size(), 2u);
    for (const char* token : {"score", "+5", "3.5", "isn't", "well-known"}) {
        int holding = 0;
        for (const std::string& line : joined) {
            holding += line.find(token) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(holding, 1) << token;
    }
}

TEST_F(RichTextLayoutTest, CentreAndRightAlignmentTrimTrailingSpaces)
{
    struct Case {
        int alignment;
        const char* kept;
        float left;
    };
    const float width = 300.0f;
    const float trimmed = widthOf("ab");
    const Case cases[] = {
        {0, "ab   ", 0.0f},
        {1, "ab", (width - trimmed) / 2.0f},
        {2, "ab", width - trimmed},
    };
    for (const Case& c : cases) {
        RichText* text = RichText::createWithXML("ab   ", defaults());
        ASSERT_NE(text, nullptr);
        text->setContentSize(Size(width, 0.0f));
        text->setIgnoreSize(false);
        text->setHorizontalAlignment(c.alignment);
        text->formatText();
        ASSERT_EQ(text->getLineLabels().size(), 1u);
        Label* label = text->getLineLabels()[0][0];
        EXPECT_EQ(label->getString(), c.kept) << c.alignment;
        EXPECT_FLOAT_EQ(label->getPositionX(), c.left) << c.alignment;
    }
}

TEST_F(RichTextLayoutTest, AnyArabicLaysTheWholeTextOutRightToLeft)
{
    // "abc " then an Arabic word: every label is anchored at its right edge and the row runs
    // leftwards from the right edge of the first.
    RichText* text = rich("abc <b>\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7</b>", 400.0f);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isRightToLeft());
    ASSERT_EQ(text->getLineLabels().size(), 1u);
    const auto& row = text->getLineLabels()[0];
    ASSERT_EQ(row.size(), 2u);
    for (const Label* label : row) {
        EXPECT_EQ(label->getAnchorPoint(), Vec2(1.0f, 0.0f));
    }
    // Alignment 0 moves the row right until its left edge is at 0.
    const float first = row[0]->getContentSize().width;
    const float second = row[1]->getContentSize().width;
    EXPECT_FLOAT_EQ(row[0]->getPositionX(), first + second);
    EXPECT_FLOAT_EQ(row[1]->getPositionX(), second);

    RichText* latin = rich("abc def", 400.0f);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->getLineLabels()[0][0]->getAnchorPoint(), Vec2(0.0f, 0.0f));
}

TEST_F(RichTextLayoutTest, UnwrappedLinesBreakOnlyAtBreakElementsAndAddTheirWidths)
{
    RichText* text = rich("long first line<br/>short");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(lines(text), (Lines{{"long first line"}, {"short"}}));
    const float first = widthOf("long first line");
    const float second = widthOf("short");
    EXPECT_FLOAT_EQ(text->getContentSize().width, first + second);
    const auto& rows = text->getLineLabels();
    EXPECT_FLOAT_EQ(rows[0][0]->getPositionY(), 0.0f);
    EXPECT_LT(rows[1][0]->getPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(text->getContentSize().height, heightOf("long first line") + heightOf("short"));
}

TEST_F(RichTextLayoutTest, FormattingRunsOnlyWhenSomethingChanged)
{
    RichText* text = rich("hello world", 400.0f);
    ASSERT_NE(text, nullptr);
    Label* before = text->getLineLabels()[0][0];
    EXPECT_FALSE(text->isFormatDirty());
    text->setVerticalSpace(5.0f);
    text->setHorizontalAlignment(0);
    text->formatText();
    EXPECT_EQ(text->getLineLabels()[0][0], before);
    text->setHorizontalAlignment(1);
    EXPECT_TRUE(text->isFormatDirty());
    text->formatText();
    EXPECT_NE(text->getLineLabels()[0][0], before);
    EXPECT_EQ(text->getProtectedChildren().size(), 1u);
}

} // namespace
} // namespace engine::test

namespace engine::test {
namespace {

TEST_F(RichTextLayoutTest, LinesKeepTheVerticalSpaceBetweenThem)
{
    ValueMap settings = defaults();
    settings[RichText::KEY_VERTICAL_SPACE] = Value(7.0f);
    RichText* text = rich("one<br/>two<br/>three", 300.0f, settings);
    ASSERT_NE(text, nullptr);
    const auto& rows = text->getLineLabels();
    ASSERT_EQ(rows.size(), 3u);
    const float line = heightOf("one");
    EXPECT_FLOAT_EQ(text->getContentSize().height, 3.0f * line + 2.0f * 7.0f);
    EXPECT_FLOAT_EQ(rows[0][0]->getPositionY() - rows[1][0]->getPositionY(), line + 7.0f);
    EXPECT_FLOAT_EQ(rows[2][0]->getPositionY(), 0.0f);
}

TEST_F(RichTextLayoutTest, ATouchEndingOnALinkLabelOpensItsAddress)
{
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    Scene* scene = Scene::create();
    director->setRunningScene(scene);
    scene->onEnter();

    std::vector<std::string> opened;
    RichText* text = RichText::createWithXML("<a href=\"http://example.org\">link</a> plain", defaults(),
                                             [&](const std::string& url) { opened.push_back(url); });
    ASSERT_NE(text, nullptr);
    text->formatText();
    scene->addChild(text);
    const auto& row = text->getLineLabels()[0];
    ASSERT_EQ(row.size(), 2u);
    auto endTouchOn = [&](Label* label) {
        const Size size = label->getContentSize();
        const Vec2 point = label->localToWorld(Vec2(size.width / 2.0f, size.height / 2.0f));
        Touch touch;
        touch.setTouchInfo(1, point.x, point.y);
        EventTouch event;
        event.setEventCode(EventTouch::EventCode::ENDED);
        event.addTouch(&touch);
        dispatcher->dispatchEvent(&event);
    };
    endTouchOn(row[1]);
    EXPECT_TRUE(opened.empty());
    endTouchOn(row[0]);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org"}));

    scene->onExit();
    director->setRunningScene(nullptr);
    dispatcher->setEnabled(false);
}

} // namespace
} // namespace engine::test
