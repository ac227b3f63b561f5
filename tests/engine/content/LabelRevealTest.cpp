// Letter sprites and the typewriter reveal.
#include <gtest/gtest.h>

#include "engine/content/LabelLetter.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/TextureAtlas.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/content/LabelTestSupport.h"

namespace engine::test {
namespace {

using LabelRevealTest = LabelTest;

int64_t quadsOf(Label* label)
{
    return label->getBatchNodes().empty() ? 0 : label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads();
}

TEST_F(LabelRevealTest, EachCharacterClassHasItsPause)
{
    const struct {
        char32_t c;
        float pause;
    } cases[] = {
        {U'\u0645', 0.0125f}, {U'\uD55C', 0.05f}, {U'\u3131', 0.05f}, {U'\u65E5', 0.1f}, {U' ', 0.04f},
        {U'!', 0.1f},         {U',', 0.1f},       {U'.', 0.1f},       {U'a', 0.016f},   {U'\u00A0', 0.016f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Label::getRevealDelay(c.c), c.pause) << static_cast<uint32_t>(c.c);
}

TEST_F(LabelRevealTest, CharactersAppearOneAtATimeAfterThePauseOfThePreviousOne)
{
    Label* label = ttf("Hi, y.", 20);
    label->beginLetterReveal();
    EXPECT_EQ(quadsOf(label), 0);
    EXPECT_FALSE(label->isRevealComplete());

    // Time since the reveal began, then the characters shown by then: H at once, i 0.016 s
    // later, the comma 0.016 s after i, the space 0.1 s after the comma, y 0.04 s after the
    // space and the full stop 0.016 s after y.
    const struct {
        float time;
        int shown;
    } steps[] = {
        {0.0f, 1},   {0.014f, 1}, {0.018f, 2}, {0.030f, 2}, {0.034f, 3}, {0.130f, 3},
        {0.134f, 4}, {0.170f, 4}, {0.174f, 5}, {0.186f, 5}, {0.190f, 6},
    };
    float now = 0.0f;
    for (const auto& step : steps) {
        label->update(step.time - now);
        now = step.time;
        EXPECT_EQ(label->getRevealedCount(), step.shown) << step.time;
    }
    // The space has no quad; every other shown character has one.
    EXPECT_EQ(quadsOf(label), 5);
    EXPECT_TRUE(label->isRevealComplete());
    EXPECT_FALSE(label->isAllLettersShown());
    // The full stop's own pause runs before the reveal counts as over.
    label->update(0.286f - now);
    EXPECT_FALSE(label->isAllLettersShown());
    label->update(0.004f);
    EXPECT_TRUE(label->isAllLettersShown());
}

TEST_F(LabelRevealTest, ALongFrameShowsExactlyOneMoreCharacter)
{
    Label* label = ttf("abcdef", 20);
    label->beginLetterReveal();
    for (int i = 1; i <= 6; ++i) {
        label->update(5.0f);
        EXPECT_EQ(label->getRevealedCount(), i);
        EXPECT_EQ(quadsOf(label), i);
    }
}

TEST_F(LabelRevealTest, LettersExistOnlyForShownCharacters)
{
    Label* label = ttf("ab c", 20);
    label->beginLetterReveal();
    label->update(0.0f);
    EXPECT_NE(label->getLetter(0), nullptr);
    EXPECT_EQ(label->getLetter(1), nullptr);
    EXPECT_EQ(label->getLetter(9), nullptr);
    label->showAllLetters();
    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_EQ(b->getParent(), label);

    // Hiding a letter clears its quad's alpha; the quad stays.
    const int index = label->getLettersInfo()[1].atlasIndex;
    TextureAtlas* atlas = label->getBatchNodes()[0]->getTextureAtlas();
    b->setVisible(false);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(atlas->getQuads()[index].tl.colors.a, 0);
    EXPECT_EQ(quadsOf(label), 3);
    b->setVisible(true);
    EXPECT_EQ(atlas->getQuads()[index].tl.colors.a, 255);

    // Moving the letter moves its quad.
    const float before = atlas->getQuads()[index].tl.vertices.x;
    b->setPosition(b->getPosition() + Vec2(10, 0));
    Renderer renderer;
    label->draw(&renderer, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(atlas->getQuads()[index].tl.vertices.x, before + 10.0f);

    // Letters past a shortened text go.
    Sprite* c = label->getLetter(3);
    ASSERT_NE(c, nullptr);
    c->retain();
    label->setString("ab");
    label->getContentSize();
    EXPECT_EQ(label->getChildCount(), 2u);  // the letters of a and b
    EXPECT_EQ(c->getParent(), nullptr);
    c->release();
    EXPECT_EQ(label->getLetter(1), b);
}

TEST_F(LabelRevealTest, ASystemFontLabelRendersOnlyTheShownCharacters)
{
    Label* whole = Label::createWithSystemFont("abc", "DejaVu Sans", 20);
    const float full = whole->getContentSize().width;
    Label* label = Label::createWithSystemFont("abc", "DejaVu Sans", 20);
    label->beginLetterReveal();
    EXPECT_EQ(label->getTextSprite(), nullptr);
    label->update(0.0f);
    ASSERT_NE(label->getTextSprite(), nullptr);
    const float one = label->getContentSize().width;
    EXPECT_GT(one, 0.0f);
    EXPECT_LT(one, full);
    label->update(1.0f);
    label->update(1.0f);
    // All characters are shown while the last pause still runs.
    EXPECT_FALSE(label->isAllLettersShown());
    EXPECT_FLOAT_EQ(label->getContentSize().width, full);

    Label* skipped = Label::createWithSystemFont("abc", "DejaVu Sans", 20);
    skipped->beginLetterReveal();
    skipped->showAllLetters();
    EXPECT_FLOAT_EQ(skipped->getContentSize().width, full);
}

// A system-font label draws its shown characters alone: an Arabic word cut short keeps the
// joined forms of the whole word, so no letter changes its shape, or sits lower, as the next
// one comes (a lone ba drops its dot below where the joined one has it).
TEST_F(LabelRevealTest, ArabicLettersKeepTheirJoinedFormsAsTheyCome)
{
    const std::string word = "\u0628\u0645\u0637\u0627\u0628\u0642\u062A\u0647\u0627";
    Label* whole = Label::createWithSystemFont(word, "Ubuntu-Light.ttf", 24);
    const Rect full = whole->getDrawnBox();
    ASSERT_GT(full.size.height, 0.0f);
    Label* label = Label::createWithSystemFont(word, "Ubuntu-Light.ttf", 24);
    label->beginLetterReveal();
    while (!label->isRevealComplete()) {
        label->update(1.0f);
        SCOPED_TRACE(label->getRevealedCount());
        const Rect shown = label->getDrawnBox();
        ASSERT_GT(shown.size.height, 0.0f);
        EXPECT_FLOAT_EQ(label->getContentSize().height, whole->getContentSize().height);
        EXPECT_GE(shown.getMinY(), full.getMinY());
        EXPECT_LE(shown.size.width, full.size.width);
    }
}

}  // namespace
}  // namespace engine::test
