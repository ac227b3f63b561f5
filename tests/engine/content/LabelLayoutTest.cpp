// Line breaking, placement, alignment and the fitting operations, checked against FreeType's
// own metrics for the test font.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/content/FontAtlas.h"
#include "engine/content/FontLetterDefinition.h"
#include "tests/engine/content/LabelTestSupport.h"

namespace engine::test {
namespace {

constexpr float kSize = 24.0f;

// The atlas pads every glyph box by one pixel on each side.
constexpr int kEdge = 1;

using LabelLayoutTest = LabelTest;

TEST_F(LabelLayoutTest, OneLinePlacesEveryLetterWhereFreeTypePutsIt)
{
    FreeTypeFace face(kSansFont, kSize);
    ASSERT_TRUE(face.ok());
    const std::u32string text = U"AVWay.";
    Label* label = ttf("AVWay.", kSize);
    const Size size = label->getContentSize();
    const std::vector<int> pens = face.pens(text);

    ASSERT_EQ(label->getLettersInfo().size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Label::LetterInfo& info = label->getLettersInfo()[i];
        SCOPED_TRACE(static_cast<char>(text[i]));
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.lineIndex, 0);
        EXPECT_FLOAT_EQ(info.positionX, static_cast<float>(pens[i] + face.bearingX(text[i]) - kEdge));
        EXPECT_FLOAT_EQ(info.positionY, static_cast<float>(face.bearingY(text[i]) + kEdge - face.ascender()));
    }
    EXPECT_FLOAT_EQ(size.width, static_cast<float>(pens.back()));
    EXPECT_FLOAT_EQ(size.height, static_cast<float>(face.lineHeight()));
    EXPECT_EQ(label->getStringNumLines(), 1);
    // One quad per visible letter, all on the first page.
    EXPECT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), 6);
}

TEST_F(LabelLayoutTest, HelloWorldBreaksBeforeWorldAndTheFirstLineExcludesTheSpace)
{
    FreeTypeFace face(kSansFont, kSize);
    const std::vector<int> pens = face.pens(U"Hello world");
    Label* label = ttf("Hello world", kSize);
    // Room for "Hello wor" and no more.
    label->setMaxLineWidth(static_cast<float>(pens[9]) + 1.0f);

    EXPECT_EQ(label->getStringNumLines(), 2);
    const auto& info = label->getLettersInfo();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(info[static_cast<std::size_t>(i)].lineIndex, 0) << i;
    for (int i = 6; i < 11; ++i)
        EXPECT_EQ(info[static_cast<std::size_t>(i)].lineIndex, 1) << i;
    EXPECT_FLOAT_EQ(info[6].positionX, static_cast<float>(face.bearingX('w') - kEdge));
    EXPECT_FLOAT_EQ(info[6].positionY - info[0].positionY,
                    static_cast<float>(face.bearingY('w') - face.bearingY('H') - face.lineHeight()));
    ASSERT_EQ(label->getLinesWidth().size(), 2u);
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], static_cast<float>(pens[5]));
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2.0f * static_cast<float>(face.lineHeight()));
}

TEST_F(LabelLayoutTest, WordsBreakAtSpacesNoBreakSpacesJoinAndLongWordsAreCut)
{
    FreeTypeFace face(kSansFont, kSize);
    struct Case {
        const char* text;
        float width;
        std::vector<int> lineOf;  // of each character with a glyph; -1 for the others
        int lines;
    };
    const std::vector<int> pens = face.pens(U"x aa bb");
    // "x aa" fits, "x aa bb" does not, "aa bb" alone does.
    const float room = static_cast<float>(pens[7]) - 4.0f;
    const Case cases[] = {
        // A plain space lets "bb" go on alone.
        {"x aa bb", room, {0, 0, 0, 0, 0, 1, 1}, 2},
        // A no-break space keeps "aa bb" together, so the whole word moves.
        {"x aa\u00A0bb", room, {0, 0, 1, 1, 1, 1, 1}, 2},
        // A word wider than the line is cut where it stops fitting.
        {"aaaaaaa", static_cast<float>(face.pens(U"aaa")[3]) + 1.0f, {0, 0, 0, 1, 1, 1, 2}, 3},
        // A newline always breaks; a trailing one leaves an empty last line.
        {"a\nb\n", 0.0f, {0, -1, 1, -1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = ttf(c.text, kSize);
        label->setMaxLineWidth(c.width);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        const auto& info = label->getLettersInfo();
        ASSERT_EQ(info.size(), c.lineOf.size());
        for (std::size_t i = 0; i < info.size(); ++i) {
            EXPECT_EQ(info[i].valid, c.lineOf[i] >= 0) << i;
            if (info[i].valid) {
                EXPECT_EQ(info[i].lineIndex, c.lineOf[i]) << i;
            }
        }
    }
}

TEST_F(LabelLayoutTest, TrailingSpacesCountOnASingleLineOnly)
{
    FreeTypeFace face(kSansFont, kSize);
    Label* single = ttf("ab  ", kSize);
    EXPECT_FLOAT_EQ(single->getContentSize().width, static_cast<float>(face.pens(U"ab  ").back()));
    Label* two = ttf("abc\ncd  ", kSize);
    two->getContentSize();
    ASSERT_EQ(two->getLinesWidth().size(), 2u);
    EXPECT_FLOAT_EQ(two->getLinesWidth()[1], static_cast<float>(face.pens(U"cd").back()));
    EXPECT_FLOAT_EQ(two->getContentSize().width, static_cast<float>(face.pens(U"abc").back()));
}

TEST_F(LabelLayoutTest, CjkTextWrapsBetweenAnyTwoCharacters)
{
    if (!fontInstalled(kCjkFont))
        GTEST_SKIP() << "no CJK font installed";
    Label* label = Label::createWithTTF("日本語日本語", kCjkFont, kSize);
    ASSERT_NE(label, nullptr);
    FreeTypeFace face(kCjkFont, kSize);
    const std::vector<int> pens = face.pens(U"日本語");
    // Room for two and a half characters: every line holds two.
    label->setMaxLineWidth(static_cast<float>(pens[2]) + static_cast<float>(face.advance(U'語')) / 2.0f);
    EXPECT_EQ(label->getStringNumLines(), 3);
    const auto& info = label->getLettersInfo();
    for (std::size_t i = 0; i < info.size(); ++i)
        EXPECT_EQ(info[i].lineIndex, static_cast<int>(i / 2)) << i;
}

TEST_F(LabelLayoutTest, LinesAreOffsetByTheFreeWidthOfTheirAlignment)
{
    FreeTypeFace face(kSansFont, kSize);
    const float hi = static_cast<float>(face.pens(U"Hi").back());
    const float hello = static_cast<float>(face.pens(U"Hello").back());
    const float box = 200.0f;
    struct Case {
        TextHAlignment h;
        float factor;  // of the free width
    };
    for (const Case& c : {Case{TextHAlignment::LEFT, 0.0f}, Case{TextHAlignment::CENTER, 0.5f},
                          Case{TextHAlignment::RIGHT, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.h));
        Label* label = ttf("Hi\nHello", kSize, Size(box, 0.0f), c.h);
        label->getContentSize();
        ASSERT_EQ(label->getLinesOffsetX().size(), 2u);
        EXPECT_FLOAT_EQ(label->getLinesOffsetX()[0], (box - hi) * c.factor);
        EXPECT_FLOAT_EQ(label->getLinesOffsetX()[1], (box - hello) * c.factor);
    }

    // Vertical placement in a box taller than the text.
    const float height = 2.0f * static_cast<float>(face.lineHeight());
    const struct {
        TextVAlignment v;
        float offsetY;
    } vertical[] = {{TextVAlignment::TOP, 100.0f},
                    {TextVAlignment::CENTER, (100.0f + height) / 2.0f},
                    {TextVAlignment::BOTTOM, height}};
    for (const auto& c : vertical) {
        Label* label = ttf("Hi\nHello", kSize, Size(box, 100.0f), TextHAlignment::LEFT, c.v);
        label->getContentSize();
        EXPECT_FLOAT_EQ(label->getLetterOffsetY(), c.offsetY) << static_cast<int>(c.v);
    }
}

TEST_F(LabelLayoutTest, ABackspaceMakesTheNextLetterTakeNoAdvance)
{
    FreeTypeFace face(kSansFont, kSize);
    Label* label = ttf("a\bbc", kSize);
    label->getContentSize();
    const auto& info = label->getLettersInfo();
    ASSERT_EQ(info.size(), 4u);
    EXPECT_FALSE(info[1].valid);
    // b is drawn, but c starts where b started.
    const int pen = face.advance('a') + face.kerning('a', '\b');
    EXPECT_FLOAT_EQ(info[2].positionX, static_cast<float>(pen + face.bearingX('b') - kEdge));
    EXPECT_FLOAT_EQ(info[3].positionX, static_cast<float>(pen + face.bearingX('c') - kEdge));
}

TEST_F(LabelLayoutTest, ShrinkingToAHeightStopsAtATenthOfTheStartingSize)
{
    Label* low = ttf("Hi", 20.0f);
    low->shrinkFontToFit(1000.0f);
    EXPECT_FLOAT_EQ(low->getTTFConfig().fontSize, 20.0f);

    Label* tall = ttf("Hi", 40.0f);
    tall->shrinkFontToFit(1.0f);
    EXPECT_NEAR(tall->getTTFConfig().fontSize, 4.0f, 1e-4f);

    // It stops at the first size whose letters fit, though the line box is taller.
    Label* at32 = ttf("Hi", 32.0f);
    const float lettersAt32 = at32->getDrawnBox().size.height;
    ASSERT_LT(lettersAt32, at32->getContentSize().height);
    Label* some = ttf("Hi", 40.0f);
    some->shrinkFontToFit(lettersAt32);
    EXPECT_NEAR(some->getTTFConfig().fontSize, 32.0f, 1e-4f);
}

TEST_F(LabelLayoutTest, TheDrawnBoxHoldsTheLettersNotTheLineBox)
{
    FreeTypeFace face(kSansFont, kSize);
    Label* label = ttf("Hi", kSize);
    const Rect drawn = label->getDrawnBox();
    const auto lineHeight = static_cast<float>(face.lineHeight());
    // From the padding pixel above the H's top to the one below the baseline.
    EXPECT_FLOAT_EQ(drawn.getMaxY(), lineHeight - static_cast<float>(face.ascender() - face.bearingY('H') - kEdge));
    EXPECT_FLOAT_EQ(drawn.getMinY(), lineHeight - static_cast<float>(face.ascender() + kEdge));
    EXPECT_FLOAT_EQ(drawn.getMinX(), static_cast<float>(face.bearingX('H') - kEdge));
    EXPECT_EQ(ttf("", kSize)->getDrawnBox().size.height, 0.0f);
}

// The anchor stands where the laid-out text puts it even when the transform is the first thing
// asked of a label since its text changed: a caller that measures a text in its parent's space
// gets the same answer whichever of the two it asks first.
TEST_F(LabelLayoutTest, ATransformAskedBeforeTheSizePlacesTheAnchorByTheNewText)
{
    const std::vector<std::pair<const char*, Label* (*)(const std::string&)>> kinds = {
        {"TrueType", [](const std::string& text) { return ttf(text, kSize); }},
        {"system font",
         [](const std::string& text) { return Label::createWithSystemFont(text, "Sans", kSize); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        Label* label = make("12345");
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(100.0f, 50.0f);
        for (const char* text : {"12345", "1234567890"}) {
            label->setString(text);
            const AffineTransform first = label->getAffineTransformToParent();
            const Size laidOut = label->getContentSize();
            ASSERT_GT(laidOut.width, 0.0f) << text;
            EXPECT_FLOAT_EQ(first.tx, 100.0f - laidOut.width / 2.0f) << text;
            EXPECT_FLOAT_EQ(first.ty, 50.0f - laidOut.height / 2.0f) << text;
        }
    }
}

TEST_F(LabelLayoutTest, FittingAWidthHalvesItsStepAndNeverPassesTheMaximum)
{
    const float wideAt25 = Label::createWithTTF("Hello", kSansFont, 25.0f)->getContentSize().width;
    struct Case {
        float target;
        float maxSize;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 100.0f, 5.0f},        // 40 -> 20 -> 10 -> 5
        {10000.0f, 45.0f, 45.0f},    // 40 -> 60 capped at 45, and again
        {wideAt25, 100.0f, 25.0f},   // 40 too wide -> 20 fits -> 30 too wide -> 25
    };
    for (const Case& c : cases) {
        Label* label = ttf("Hello", 40.0f);
        label->searchFittingFontSize(3, c.target, c.maxSize);
        EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, c.expected) << c.target;
    }
    Label* none = ttf("Hello", 40.0f);
    none->searchFittingFontSize(0, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(none->getTTFConfig().fontSize, 40.0f);
}

TEST_F(LabelLayoutTest, ABoxHeightClipsLettersBelowIt)
{
    FreeTypeFace face(kSansFont, kSize);
    // Three lines in a box with room for one: the lower lines get no quads.
    Label* label = ttf("A\nB\nC", kSize, Size(100.0f, static_cast<float>(face.lineHeight())));
    label->getContentSize();
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_GE(label->getLettersInfo()[0].atlasIndex, 0);
    EXPECT_EQ(label->getLettersInfo()[4].atlasIndex, -1);
}

TEST_F(LabelLayoutTest, LettersOfEveryAtlasPageGetQuadsInThatPagesBatch)
{
    // Glyphs this large fill more than one 512 x 512 page.
    Label* label = ttf("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200);
    label->getContentSize();
    const auto& batches = label->getBatchNodes();
    ASSERT_GE(batches.size(), 2u);
    int64_t total = 0;
    for (SpriteBatchNode* batch : batches)
        total += batch->getTextureAtlas()->getTotalQuads();
    EXPECT_EQ(total, 26);
    for (const Label::LetterInfo& info : label->getLettersInfo()) {
        FontLetterDefinition d;
        ASSERT_TRUE(label->getFontAtlas()->getLetterDefinition(info.utf32Char, d));
        ASSERT_LT(static_cast<std::size_t>(d.textureId), batches.size());
        EXPECT_LT(info.atlasIndex, batches[static_cast<std::size_t>(d.textureId)]->getTextureAtlas()->getTotalQuads());
        EXPECT_EQ(batches[static_cast<std::size_t>(d.textureId)]->getTexture(),
                  label->getFontAtlas()->getTexture(d.textureId));
    }
    // Every page's letters can be handed out.
    EXPECT_NE(label->getLetter(0), nullptr);
    EXPECT_NE(label->getLetter(25), nullptr);
}

}  // namespace
}  // namespace engine::test
