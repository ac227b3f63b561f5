/*
 * Checks how a formatted rich text reveals its letters over update calls, changes its colours, and
 * shrinks its font until it fits a height. The shared rich() helper returns texts that are already
 * laid out, so the tests read line labels and elements directly and compare letter counts,
 * colours, font sizes and line strings. Reveal tests must hide the letters first and then count
 * update calls. Shrinking can lay the text out again with new labels, so results are read afresh
 * after it.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichElement.h"
#include "engine/ui/RichElementText.h"
#include "tests/engine/ui/gl/RichTextTestSupport.h"

namespace engine::test {
namespace {

using ui::RichText;
using RichTextRevealTest = RichTextGLTest;

// With steps of 0.01, a appears at call 1 and b at call 2, yet the first line counts as fully
// shown only at call 8. The second line starts at call 9, counts as shown at call 14, and the
// whole text is complete one call later, at 15.
TEST_F(RichTextRevealTest, LettersAppearOnePerStepWithAPauseAtEachLineEnd)
{
    RichText* text = rich("ab<br/>c");
    ASSERT_NE(text, nullptr);
    text->hideAllLetters();
    EXPECT_FALSE(text->isRevealComplete());
    Label* first = text->getLineLabels()[0][0];
    Label* second = text->getLineLabels()[1][0];
    EXPECT_EQ(first->getRevealedCount(), 0);

    // Call number -> what is expected after it.
    int call = 0;
    auto step = [&] {
        text->update(0.01f);
        return ++call;
    };
    step();
    EXPECT_EQ(first->getRevealedCount(), 1);
    step();
    EXPECT_EQ(first->getRevealedCount(), 2);
    while (call < 7) {
        step();
    }
    EXPECT_FALSE(first->isAllLettersShown());
    step();
    EXPECT_TRUE(first->isAllLettersShown()) << "the rest of b's pause and the line-end pause";
    EXPECT_EQ(second->getRevealedCount(), 0);
    step();
    EXPECT_EQ(second->getRevealedCount(), 1);
    while (call < 13) {
        step();
    }
    EXPECT_FALSE(second->isAllLettersShown());
    step();
    EXPECT_TRUE(second->isAllLettersShown());
    EXPECT_FALSE(text->isRevealComplete());
    step();
    EXPECT_EQ(call, 15);
    EXPECT_TRUE(text->isRevealComplete());
}

TEST_F(RichTextRevealTest, LongStepsShowOneLetterPerCallAndShowAllEndsAtOnce)
{
    RichText* text = rich("word");
    ASSERT_NE(text, nullptr);
    text->hideAllLetters();
    Label* label = text->getLineLabels()[0][0];
    // Each step is a hundred times longer than in the test above, yet the four letters still need
    // four calls: leftover time does not reveal several letters at once.
    for (int shown = 1; shown <= 4; ++shown) {
        text->update(1.0f);
        EXPECT_EQ(label->getRevealedCount(), shown);
    }
    // Hiding again restarts the reveal, so showAllLetters is called with one of four letters out
    // and must finish without further updates.
    text->hideAllLetters();
    text->update(1.0f);
    text->showAllLetters();
    EXPECT_TRUE(text->isRevealComplete());
    EXPECT_TRUE(label->isAllLettersShown());
}

TEST_F(RichTextRevealTest, RecolouringSwapsTheMatchingColourAndPaintsTheRest)
{
    RichText* text = rich("<font color=\"#ff0000\"><b>bold</b></font> plain <font color=\"#00ff00\">green</font>");
    ASSERT_NE(text, nullptr);
    // Red matches the first colour and becomes the second; the plain text and the green word do
    // not match, so both take the third, even though green was set explicitly.
    text->recolorTexts(Color3B(255, 0, 0), Color3B(1, 2, 3), Color3B(4, 5, 6));
    const auto& row = text->getLineLabels()[0];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(Color3B(row[0]->getTextColor()), Color3B(1, 2, 3));
    EXPECT_EQ(Color3B(row[1]->getTextColor()), Color3B(4, 5, 6));
    EXPECT_EQ(Color3B(row[2]->getTextColor()), Color3B(4, 5, 6));
    // The labels are repainted in place, so no new layout is pending.
    EXPECT_FALSE(text->isFormatDirty());
}

TEST_F(RichTextRevealTest, ShrinkingStepsATenthAtATimeAtMostNineTimes)
{
    RichText* fits = rich("short", 400.0f);
    ASSERT_NE(fits, nullptr);
    Label* before = fits->getLineLabels()[0][0];
    fits->shrinkToFitHeight(1000.0f);
    // The same label pointer shows that a text which already fits is not laid out again.
    EXPECT_EQ(fits->getLineLabels()[0][0], before);
    EXPECT_EQ(fits->getDefaults().at(RichText::KEY_FONT_SIZE).asFloat(), 20.0f);

    // Never fits: nine reductions of 2 leave a tenth of the size; the small text, which would
    // fall to 16 - 18 = -2, stops at the smallest size instead of reaching zero.
    RichText* never = rich("<small>tiny</small> text", 400.0f);
    ASSERT_NE(never, nullptr);
    never->shrinkToFitHeight(0.5f);
    EXPECT_FLOAT_EQ(never->getDefaults().at(RichText::KEY_FONT_SIZE).asFloat(), 2.0f);
    const auto& elements = never->getElements();
    ASSERT_EQ(elements.size(), 2u);
    const float small = static_cast<ui::RichElementText*>(elements[0])->getFontSize();
    EXPECT_GT(small, 0.0f);
    EXPECT_FLOAT_EQ(static_cast<ui::RichElementText*>(elements[1])->getFontSize(), 2.0f);

    // Stops as soon as its letters fit, measured where they are drawn, not by the lines' boxes.
    RichText* some = rich("several words that wrap onto lines", widthOf("several words"));
    ASSERT_NE(some, nullptr);
    const float tall = some->getDrawnBox().size.height;
    // The drawn letters must be clearly shorter than the line boxes, or the limit below could not
    // tell the two measures apart.
    ASSERT_LT(tall, some->getContentSize().height - 1.0f);
    some->shrinkToFitHeight(tall - 1.0f);
    EXPECT_LE(some->getDrawnBox().size.height, tall - 1.0f);
    EXPECT_LT(some->getDefaults().at(RichText::KEY_FONT_SIZE).asFloat(), 20.0f);
    // Strictly between 2 and 20 means at least one reduction happened, but fewer than the full
    // nine.
    EXPECT_GT(some->getDefaults().at(RichText::KEY_FONT_SIZE).asFloat(), 2.0f);
}

// Japanese gives up keeping its phrases whole only to fit a height; fitted again in a wider box
// it keeps them as a text made for that box does.
TEST_F(RichTextRevealTest, ATextFittedAgainInAWiderBoxKeepsItsPhrasesAgain)
{
    if (!fontInstalled(kCjkFont)) {
        GTEST_SKIP() << "no CJK font";
    }
    const std::string text = "今の手はマッチしたので、戻せません。";
    RichText* refitted = rich(text, widthOf("今の手はマッチ", 20.0f, kCjkFont) + 0.5f, cjkDefaults("ja"));
    ASSERT_NE(refitted, nullptr);
    refitted->shrinkToFitHeight(refitted->getDrawnBox().size.height - 1.0f);

    const float size = refitted->getDefaults().at(RichText::KEY_FONT_SIZE).asFloat();
    // Measured at the reduced size, so the box has room for this phrase as the text is now drawn.
    const float wider = widthOf("今の手はマッチした", size, kCjkFont) + 0.5f;
    refitted->setIgnoreSize(true);
    refitted->setContentSize(Size(wider, 0.0f));
    refitted->setIgnoreSize(false);
    refitted->shrinkToFitHeight(1000.0f);

    ValueMap settings = cjkDefaults("ja");
    settings[RichText::KEY_FONT_SIZE] = Value(size);
    const Lines madeForTheBox = lines(rich(text, wider, settings));
    // The literal lines guard against both texts being broken wrongly in the same way.
    EXPECT_EQ(madeForTheBox, (Lines{{"今の手は"}, {"マッチしたので、"}, {"戻せません。"}}));
    EXPECT_EQ(lines(refitted), madeForTheBox);
}

} // namespace
} // namespace engine::test
