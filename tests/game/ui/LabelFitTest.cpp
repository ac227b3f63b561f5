#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/LabelType.h"
#include "game/app/LocManager.h"
#include "game/ui/LabelFit.h"
#include "tests/support/BuiltArtFrame.h"

namespace tilvan::test {
namespace {

class LabelFitTest : public engine::test::BuiltArtFrameTest<64, 64> {
protected:
    void TearDown() override
    {
        LocManager::getInstance()->setLanguage("en");
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        BuiltArtFrameTest::TearDown();
    }

    // A label as buttons make theirs, wrapping at the width.
    static engine::Label* wrapped(const std::string& text, float width, const std::string& language = "en")
    {
        engine::Label* label = LocManager::createLabelForLanguage(text, 0, language, 20.0f);
        label->setMaxLineWidth(width);
        return label;
    }

    static float sizeOf(const engine::Label* label)
    {
        return label->getLabelType() == engine::LabelType::SYSTEM_FONT ? label->getSystemFontSize()
                                                                         : label->getTTFConfig().fontSize;
    }
};

// The pieces are the words a label's lines keep whole: Korean words between its spaces (lines
// were once broken between any two syllables, "사운" / "드"), Japanese words, Chinese characters.
TEST_F(LabelFitTest, ThePiecesAreTheWordsALabelKeepsWhole)
{
    EXPECT_EQ(LabelFit::unbreakablePieces("sound  effects\nnow"), (std::vector<std::string>{"sound", "effects", "now"}));
    EXPECT_EQ(LabelFit::unbreakablePieces("効果音 on", "zh-Hans"), (std::vector<std::string>{"効", "果", "音", "on"}));
    EXPECT_EQ(LabelFit::unbreakablePieces("チュートリアルをクリア", "ja"),
              (std::vector<std::string>{"チュートリアル", "を", "クリア"}));
    EXPECT_EQ(LabelFit::unbreakablePieces("사운드 효과", "ko"), (std::vector<std::string>{"사운드", "효과"}));
    EXPECT_EQ(LabelFit::unbreakablePieces("랭크(실버 III까지)", "ko"), (std::vector<std::string>{"랭크(실버", "III까지)"}));
    EXPECT_EQ(LabelFit::unbreakablePieces(""), std::vector<std::string>{});
}

// A word wider than its box shrinks whole to the largest size at which it fits; only below a
// floor is it broken, with a hyphen and never leaving a stray letter or two on a line; a word
// too short to break so shrinks whole further.
TEST_F(LabelFitTest, AWordTooWideShrinksWholeBeforeItBreaksWithAHyphen)
{
    const struct {
        const char* text;
        float widthShare;  // of the word's width as made
        float lines;       // room in line heights
        float least;       // the size it may end at, of 20
        float most;
        bool broken;
    } cases[] = {
        {"Vibrationsfeedback", 0.85f, 2.5f, 16.0f, 17.0f, false},  // one line, whole, at the grid's largest fit
        {"Soundeffekte", 0.5f, 2.5f, 9.0f, 10.0f, false},          // whole, though it could break at 0.5
        {"Vibrationsfeedback", 1.0f / 3.0f, 3.0f, 9.0f, 9.0f, true},  // past the floor: broken at it
        {"Zoom", 0.2f, 3.0f, 2.9f, 4.0f, false},                    // too short to break: smaller still
        {"sound effects", 10.0f, 1.0f, 20.0f, 20.0f, false},        // fits as made
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        engine::Label* probe = wrapped(each.text, 10000.0f);
        const float width = each.widthShare * probe->getContentSize().width;
        const float height = each.lines * probe->getContentSize().height;
        engine::Label* label = wrapped(each.text, width);
        LabelFit::fit(label, width, height);
        EXPECT_GE(sizeOf(label), each.least);
        EXPECT_LE(sizeOf(label), each.most);
        EXPECT_LE(label->getContentSize().width, width + 0.01f);
        EXPECT_LE(label->getDrawnBox().size.height, height + 0.01f);
        const std::vector<std::string> lines = LabelFit::unbreakablePieces(label->getString(), "en");
        EXPECT_LE(LabelFit::widestPiece(label, lines), width + 0.01f) << "no word cut by the line's edge";
        if (!each.broken) {
            EXPECT_EQ(label->getString(), each.text);
            continue;
        }
        ASSERT_GE(lines.size(), 2u) << label->getString();
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_GE(lines[i].size(), 3u + (i + 1 < lines.size() ? 1u : 0u)) << "a part of three letters at least";
            if (i + 1 < lines.size()) {
                EXPECT_EQ(lines[i].back(), '-') << lines[i];
            }
            joined += i + 1 < lines.size() ? lines[i].substr(0, lines[i].size() - 1) : lines[i];
        }
        EXPECT_EQ(joined, each.text);
    }
}

// A word with a hyphen of its own breaks there, given no second one.
TEST_F(LabelFitTest, AWordBreaksAtItsOwnHyphenFirst)
{
    engine::Label* probe = wrapped("Vibrations-Feedback", 10000.0f);
    const float width = 0.6f * probe->getContentSize().width;
    EXPECT_EQ(LabelFit::hyphenated(probe, "Vibrations-Feedback", width), "Vibrations-\nFeedback");
    EXPECT_EQ(LabelFit::hyphenated(probe, "ab Zoomzoom", 1.0f), "") << "no part fits";
}

TEST_F(LabelFitTest, SystemFontTextIsMeasuredAsItIsDrawn)
{
    engine::Label* probe = wrapped("チュートリアル", 10000.0f, "ja");
    ASSERT_EQ(probe->getLabelType(), engine::LabelType::SYSTEM_FONT);
    const float full = probe->getContentSize().width;
    const float lineHeight = probe->getContentSize().height;
    engine::Label* label = wrapped("チュートリアル", 0.75f * full, "ja");
    // Japanese breaks between letters, so no shrinking is owed to the width; the height asks
    // for one line.
    LabelFit::fit(label, 0.75f * full, 1.2f * lineHeight);
    EXPECT_LE(label->getContentSize().width, 0.75f * full + 1.0f);
    EXPECT_LE(label->getContentSize().height, 1.2f * lineHeight);
    EXPECT_LT(sizeOf(label), 20.0f);
}

// A CJK label breaks between letters, but stays on one line where that is no smaller than its
// lines broken; given the height for two lines, it takes them at its full size.
TEST_F(LabelFitTest, ACjkLabelTakesTheLargerOfOneLineAndTwo)
{
    const struct {
        float widthShare;   // of the text's width on one line as made
        float heightShare;  // of its drawn height as made
        float least;        // the size it may end at, of 20
        float most;
        bool oneLine;
    } cases[] = {
        {0.67f, 1.0f, 13.0f, 13.5f, true},   // two lines would need half the size
        {0.75f, 10.0f, 20.0f, 20.0f, false}, // room for two lines as made
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.widthShare);
        engine::Label* probe = wrapped("ステータスバー", 10000.0f, "ja");
        const float width = each.widthShare * probe->getContentSize().width;
        const float height = each.heightShare * probe->getDrawnBox().size.height;
        engine::Label* label = wrapped("ステータスバー", width, "ja");
        LabelFit::fit(label, width, height);
        EXPECT_GE(sizeOf(label), each.least);
        EXPECT_LE(sizeOf(label), each.most);
        EXPECT_EQ(label->getContentSize().height < 1.5f * probe->getContentSize().height * sizeOf(label) / 20.0f,
                  each.oneLine);
        EXPECT_LE(label->getContentSize().width, width + 0.01f);
        EXPECT_LE(label->getDrawnBox().size.height, height + 0.01f);
    }
}

// The CJK faces' line boxes reach far above and below their letters, and Arabic ones somewhat
// below: a text keeps its size where its letters fit, though its line box would not.
TEST_F(LabelFitTest, TextShrinksOnlyAsFarAsItsLettersNeed)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"ar", "متابعة"}, {"ja", "つづける"}, {"en", "continue"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.language);
        engine::Label* label = wrapped(each.text, 10000.0f, each.language);
        const engine::Rect drawn = label->getDrawnBox();
        const float box = label->getContentSize().height;
        EXPECT_GT(drawn.size.height, 0.5f * box);
        EXPECT_LT(drawn.size.height, box);
        EXPECT_GE(drawn.getMinY(), 0.0f);
        EXPECT_LE(drawn.getMaxY(), box);
        EXPECT_EQ(LabelFit::fit(label, 10000.0f, drawn.size.height), 0);
        EXPECT_FLOAT_EQ(sizeOf(label), 20.0f);
        EXPECT_GT(LabelFit::fit(label, 10000.0f, 0.75f * drawn.size.height), 0);
        EXPECT_LE(label->getDrawnBox().size.height, 0.75f * drawn.size.height);
        EXPECT_GE(sizeOf(label), 0.6f * 20.0f) << "no further than the letters need";
    }
    // The CJK face's line box is far taller than its letters.
    engine::Label* japanese = wrapped("つづける", 10000.0f, "ja");
    EXPECT_GT(japanese->getContentSize().height, 1.4f * japanese->getDrawnBox().size.height);
}

// A text the fit left small on one line takes two lines set closer when they fit its room at a
// larger size; when they do not, the label stays as the fit left it.
TEST_F(LabelFitTest, ASmallOneLineTextTakesTwoCloserLinesWhereTheyFit)
{
    const float lineWidth = wrapped("closer lines", 10000.0f)->getContentSize().width;
    const float width = 0.6f * lineWidth;
    const float oneLineHeight = wrapped("closer lines", 10000.0f)->getDrawnBox().size.height;
    engine::Label* label = wrapped("closer lines", width);
    LabelFit::fit(label, width, oneLineHeight);
    const float shrunk = sizeOf(label);
    ASSERT_LE(shrunk, 0.65f * 20.0f) << "one line, as narrow as the width asks";
    ASSERT_EQ(label->getStringNumLines(), 1);

    EXPECT_FALSE(LabelFit::fitCloserSet(label, 20.0f, width, label->getDrawnBox().size.height, 0.85f));
    EXPECT_FLOAT_EQ(sizeOf(label), shrunk);
    EXPECT_EQ(label->getStringNumLines(), 1);

    const float ownLineHeight = label->getLineHeight();
    const float room = 2.0f * oneLineHeight;
    ASSERT_TRUE(LabelFit::fitCloserSet(label, 20.0f, width, room, 0.85f));
    EXPECT_GT(sizeOf(label), shrunk);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_LE(label->getDrawnBox().size.height, room + 0.01f);
    EXPECT_LE(label->getContentSize().width, width + 0.01f);
    EXPECT_LT(label->getLineHeight(), 0.86f * ownLineHeight * sizeOf(label) / shrunk) << "set closer than the face's own";
}

} // namespace
} // namespace tilvan::test
