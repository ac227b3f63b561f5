#include <gtest/gtest.h>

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

TEST_F(LabelFitTest, LinesBreakBetweenWordsAndBetweenCjkLetters)
{
    EXPECT_EQ(LabelFit::unbreakablePieces("sound  effects\nnow"), (std::vector<std::string>{"sound", "effects", "now"}));
    EXPECT_EQ(LabelFit::unbreakablePieces("効果音 on"), (std::vector<std::string>{"効", "果", "音", "on"}));
    EXPECT_EQ(LabelFit::unbreakablePieces("사운드 효과"), (std::vector<std::string>{"사", "운", "드", "효", "과"}));
    EXPECT_EQ(LabelFit::unbreakablePieces(""), std::vector<std::string>{});
}

// Room for two lines, but a word wider than one: the text shrinks until the word fits whole
// rather than showing it cut across two lines at full size.
TEST_F(LabelFitTest, AWordTooWideShrinksWholeBeforeItBreaks)
{
    engine::Label* probe = wrapped("Vibrationsfeedback", 10000.0f);
    const float full = probe->getContentSize().width;
    const float lineHeight = probe->getContentSize().height;
    // 85 % of the word's width: whole at 80 % of the size.
    engine::Label* label = wrapped("Vibrationsfeedback", 0.85f * full);
    ASSERT_GT(label->getContentSize().height, 1.5f * lineHeight) << "cut across two lines as made";
    EXPECT_EQ(LabelFit::fit(label, 0.85f * full, 2.5f * lineHeight), 2);
    EXPECT_FLOAT_EQ(sizeOf(label), 16.0f);
    EXPECT_LT(label->getContentSize().height, 1.5f * lineHeight) << "one line, the word whole";
    EXPECT_LE(label->getContentSize().width, 0.85f * full);

    // A third of its width: at 60 % it still does not fit, so it breaks there.
    engine::Label* cut = wrapped("Vibrationsfeedback", full / 3.0f);
    EXPECT_EQ(LabelFit::fit(cut, full / 3.0f, 3.0f * lineHeight), 4);
    EXPECT_FLOAT_EQ(sizeOf(cut), 12.0f);
    EXPECT_LE(cut->getContentSize().width, full / 3.0f);
    EXPECT_LE(cut->getContentSize().height, 3.0f * lineHeight);

    // Text that fits is left at its size.
    engine::Label* fits = wrapped("sound effects", 10000.0f);
    EXPECT_EQ(LabelFit::fit(fits, 10000.0f, lineHeight), 0);
    EXPECT_FLOAT_EQ(sizeOf(fits), 20.0f);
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

// The Arabic and CJK faces' line boxes reach far above and below their letters: a text keeps
// its size where its letters fit, though its line box would not.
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
    // The bold Arabic face's line box is far taller than its letters.
    engine::Label* arabic = wrapped("متابعة", 10000.0f, "ar");
    EXPECT_GT(arabic->getContentSize().height, 1.4f * arabic->getDrawnBox().size.height);
}

} // namespace
} // namespace tilvan::test
