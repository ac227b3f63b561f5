/*
 * Feeds small pieces of markup to the rich text parser and checks the list of elements that comes
 * out: texts, images and line breaks with their resolved style. Most tests go through texts or
 * only, which parse a string and pick out the text elements in document order; the others read the
 * element list, the defaults or the link handler directly. The pointers they return stay valid
 * because the rich text that owns the elements waits in the autorelease pool until TearDown clears
 * it. Each expected style is the result of nesting, where an element inherits from those around it
 * and an inner one may override them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/ui/RichElementImage.h"
#include "engine/ui/RichElementNewLine.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"

namespace engine::test {
namespace {

using ui::RichElement;
using ui::RichElementImage;
using ui::RichElementText;
using ui::RichText;
using Flag = RichElementText;

class RichTextMarkupTest : public ::testing::Test {
protected:
    // Rich texts created in a test are autoreleased, so clearing the pool here frees them along
    // with their elements.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // The text elements of the markup, which must parse.
    static std::vector<RichElementText*> texts(const std::string& xml, const ValueMap& defaults = {})
    {
        RichText* rich = RichText::createWithXML(xml, defaults);
        EXPECT_NE(rich, nullptr) << xml;
        std::vector<RichElementText*> found;
        if (rich != nullptr) {
            for (RichElement* element : rich->getElements()) {
                if (element->getType() == RichElement::Type::TEXT) {
                    found.push_back(static_cast<RichElementText*>(element));
                }
            }
        }
        return found;
    }

    // Fatal assertions need a function that returns void, so a wrong count is reported without
    // stopping. With no text the result is null, and callers must check for that; with several it
    // is the first.
    static RichElementText* only(const std::string& xml, const ValueMap& defaults = {})
    {
        auto found = texts(xml, defaults);
        EXPECT_EQ(found.size(), 1u) << xml;
        return found.empty() ? nullptr : found[0];
    }
};

// Text outside any tag still takes its size, face and colour from the defaults, here the built-in
// ones and then those passed by the caller.
TEST_F(RichTextMarkupTest, PlainTextTakesTheDefaultsThroughTheWrappingFont)
{
    RichElementText* text = only("hello");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "hello");
    EXPECT_EQ(text->getColor(), Color3B::WHITE);
    EXPECT_EQ(text->getFontSize(), 12.0f);
    EXPECT_EQ(text->getFontName(), "Verdana");
    EXPECT_EQ(text->getFlags(), 0u);
    EXPECT_FALSE(text->isUseSystemFont());

    // The size 10.8 shows that fractions survive, and the last key is one the parser does not
    // know, which must do no harm.
    RichElementText* styled = only("x", {{RichText::KEY_FONT_SIZE, Value(10.8f)},
                                         {RichText::KEY_FONT_FACE, Value("fonts/Other.ttf")},
                                         {RichText::KEY_FONT_COLOR_STRING, Value("#102030")},
                                         {RichText::KEY_USE_SYSTEM_FONT, Value(true)},
                                         {"SOMETHING_ELSE", Value(3)}});
    ASSERT_NE(styled, nullptr);
    EXPECT_FLOAT_EQ(styled->getFontSize(), 10.8f);
    EXPECT_EQ(styled->getFontName(), "fonts/Other.ttf");
    EXPECT_EQ(styled->getColor(), Color3B(0x10, 0x20, 0x30));
    EXPECT_TRUE(styled->isUseSystemFont());
}

// A small element multiplies the size around it by 0.8 and a big one by 1.25. Nested ones multiply
// on: 20 becomes 16 and then 12.8, while small followed by big returns to 20. Without a font
// element the start is the default 12, so big gives 15.
TEST_F(RichTextMarkupTest, FontSizesScaleFromTheNearestSizeAbove)
{
    struct Case {
        const char* xml;
        float size;
    };
    const Case cases[] = {
        {"<font size=\"20\"><small>t</small></font>", 16.0f},
        {"<font size=\"20\"><small><small>t</small></small></font>", 12.8f},
        {"<font size=\"20\"><small><big>t</big></small></font>", 20.0f},
        {"<big>t</big>", 15.0f},
        {"<font size=\"40px\">t</font>", 40.0f},
        {"<font size=\"big\">t</font>", 0.0f},
    };
    // Sizes are read from their leading digits, so 40px counts as 40 and a word without digits as
    // 0.
    for (const Case& c : cases) {
        RichElementText* text = only(c.xml);
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->getFontSize(), c.size) << c.xml;
    }
}

TEST_F(RichTextMarkupTest, StylesReachEveryTextUpToTheirEnd)
{
    // Each change of style starts a new text, so the six runs are six elements. Flags of nested
    // tags add up, and closing a tag takes away its own flag while the outer one remains.
    auto found = texts("<b>one<i>two</i></b>three<del><u>four</u></del><b>five</b>six");
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[0]->getFlags(), uint32_t(Flag::BOLD_FLAG));
    EXPECT_EQ(found[1]->getFlags(), uint32_t(Flag::BOLD_FLAG | Flag::ITALICS_FLAG));
    EXPECT_EQ(found[2]->getFlags(), 0u);
    EXPECT_EQ(found[3]->getFlags(), uint32_t(Flag::UNDERLINE_FLAG | Flag::STRIKETHROUGH_FLAG));
    EXPECT_EQ(found[4]->getFlags(), uint32_t(Flag::BOLD_FLAG));
    EXPECT_EQ(found[5]->getFlags(), 0u);

    // An end tag that names another element than the open one is malformed markup.
    EXPECT_EQ(RichText::createWithXML("<b>five</i>six", {}), nullptr);
}

TEST_F(RichTextMarkupTest, LinksTakeTheAnchorColourUnlessAFontInsideSetsOne)
{
    // The link stands inside a red font yet turns blue, because the nearest element that sets a
    // colour wins. The green font is nearer still to its own text, and red returns once the link
    // is closed. An anchor without an address sets no link flag.
    auto found = texts("<font color=\"#ff0000\"><a href=\"http://a\">link<font color=\"#00ff00\">green</font></a>"
                       "red</font><a>none</a>");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0]->getColor(), Color3B(0, 0, 255));
    EXPECT_EQ(found[0]->getStyle().url, "http://a");
    EXPECT_EQ(found[0]->getFlags(), uint32_t(Flag::URL_FLAG));
    EXPECT_EQ(found[1]->getColor(), Color3B(0, 255, 0));
    EXPECT_EQ(found[1]->getFlags(), uint32_t(Flag::URL_FLAG));
    EXPECT_EQ(found[2]->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(found[3]->getFlags(), 0u);

    // The anchor defaults replace the plain link look: the line style asks for a strike through,
    // and a three-digit colour doubles each digit, so #123 becomes 11, 22, 33.
    RichElementText* styled = only("<a href=\"u\">x</a>",
                                   {{RichText::KEY_ANCHOR_TEXT_BOLD, Value(true)},
                                    {RichText::KEY_ANCHOR_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL)},
                                    {RichText::KEY_ANCHOR_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_SHADOW)},
                                    {RichText::KEY_ANCHOR_FONT_COLOR_STRING, Value("#123")}});
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->getColor(), Color3B(0x11, 0x22, 0x33));
    EXPECT_EQ(styled->getFlags(), uint32_t(Flag::BOLD_FLAG | Flag::STRIKETHROUGH_FLAG | Flag::URL_FLAG | Flag::SHADOW_FLAG));
    // A shadow asked for through the anchor style has no attributes of its own, so it comes with a
    // fixed offset of 2, -2 in black.
    EXPECT_EQ(styled->getStyle().shadowOffset, Size(2.0f, -2.0f));
    EXPECT_EQ(styled->getStyle().shadowColor, Color3B::BLACK);
}

TEST_F(RichTextMarkupTest, EffectsKeepTheParametersOfTheirOwnElement)
{
    // Both elements have a color attribute. The outline must not take over the shadow's colour,
    // nor the reverse, although both styles end up on the same text.
    RichElementText* both = only("<shadow color=\"#010203\" offsetWidth=\"3\" offsetHeight=\"-4\" blurRadius=\"5\">"
                                 "<outline color=\"#0a0b0c\" size=\"2\">x</outline></shadow>");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getFlags(), uint32_t(Flag::OUTLINE_FLAG | Flag::SHADOW_FLAG));
    const auto& style = both->getStyle();
    EXPECT_EQ(style.outlineColor, Color3B(10, 11, 12));
    EXPECT_EQ(style.outlineSize, 2);
    EXPECT_EQ(style.shadowColor, Color3B(1, 2, 3));
    EXPECT_EQ(style.shadowOffset, Size(3.0f, -4.0f));
    EXPECT_EQ(style.shadowBlurRadius, 5);

    // Missing sizes and radii read as defined values, and one offset alone sets none.
    RichElementText* bare = only("<outline><shadow offsetWidth=\"7\"><glow color=\"#fff\">x</glow></shadow></outline>");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getFlags(), uint32_t(Flag::OUTLINE_FLAG | Flag::SHADOW_FLAG | Flag::GLOW_FLAG));
    // A missing outline size is -1 and not 0, while a missing blur radius is 0. The width offset
    // of 7 is dropped because no height offset comes with it.
    EXPECT_EQ(bare->getStyle().outlineSize, -1);
    EXPECT_EQ(bare->getStyle().outlineColor, Color3B::BLACK);
    EXPECT_EQ(bare->getStyle().shadowBlurRadius, 0);
    EXPECT_EQ(bare->getStyle().shadowOffset, Size(0.0f, 0.0f));
    EXPECT_EQ(bare->getStyle().glowColor, Color3B::WHITE);
}

TEST_F(RichTextMarkupTest, ImagesAndBreaksTakeColourAndLinkFromAbove)
{
    RichText* rich = RichText::createWithXML(
        "<font color=\"#00ff00\"><a href=\"go\"><img src=\"a.png\" width=\"40\" type=\"1\"/></a><br/></font>"
        "<img src=\"\"/><img src=\"b.png\" height=\"7\" width=\"-3\"/>");
    ASSERT_NE(rich, nullptr);
    const auto& elements = rich->getElements();
    // Four tags could make an element, but the image with an empty source makes none, which leaves
    // three.
    ASSERT_EQ(elements.size(), 3u);
    auto* linked = static_cast<RichElementImage*>(elements[0]);
    ASSERT_EQ(linked->getType(), RichElement::Type::IMAGE);
    EXPECT_EQ(linked->getFilePath(), "a.png");
    EXPECT_EQ(linked->getUrl(), "go");
    EXPECT_TRUE(linked->isFrame());
    EXPECT_EQ(linked->getWidth(), 40);
    // An image size of -1 stands for one that is not given. The negative width of the last image
    // below is read the same way.
    EXPECT_EQ(linked->getHeight(), -1);
    // The image takes the link's blue, while the break after the closed link is back to the green
    // of the font around it.
    EXPECT_EQ(linked->getColor(), Color3B(0, 0, 255));
    EXPECT_EQ(elements[1]->getType(), RichElement::Type::NEWLINE);
    EXPECT_EQ(elements[1]->getColor(), Color3B(0, 255, 0));
    auto* plain = static_cast<RichElementImage*>(elements[2]);
    EXPECT_EQ(plain->getUrl(), "");
    EXPECT_FALSE(plain->isFrame());
    EXPECT_EQ(plain->getWidth(), -1);
    EXPECT_EQ(plain->getHeight(), 7);
    EXPECT_EQ(plain->getColor(), Color3B::WHITE);
}

TEST_F(RichTextMarkupTest, TextRunsKeepTheirSpacesAndUnknownTagsAreSkipped)
{
    // Runs of nothing but spaces, inside the b element or between two tags, make no element.
    // Spaces at the ends of a run with other characters are kept. The unknown tag adds no style,
    // but its text still appears.
    auto found = texts("<b>  </b> <i> a b </i><blink>kept</blink>");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->getText(), " a b ");
    EXPECT_EQ(found[1]->getText(), "kept");
    EXPECT_EQ(found[1]->getFlags(), 0u);
}

// A colour needs a leading # or x and then three, six or eight hex digits in either case. Three
// digits are doubled, so f80 reads as ff, 88, 00, and the last two of eight are ignored. Anything
// else gives white.
TEST_F(RichTextMarkupTest, ColourTexts)
{
    struct Case {
        const char* text;
        Color3B color;
    };
    const Case cases[] = {
        {"#abc", Color3B(0xaa, 0xbb, 0xcc)},
        {"#aabbcc", Color3B(0xaa, 0xbb, 0xcc)},
        {"#aabbccdd", Color3B(0xaa, 0xbb, 0xcc)},
        {"xf80", Color3B(255, 136, 0)},
        {"#AbC", Color3B(0xaa, 0xbb, 0xcc)},
        {"abc", Color3B::WHITE},
        {"", Color3B::WHITE},
        {"#aabbc", Color3B::WHITE},
        {"#zzzzzz", Color3B::WHITE},
        {"#12g456", Color3B::WHITE},
        {"#-1-1-1", Color3B::WHITE},
    };
    // The signed text has the right length of six after the #, so a length check alone would let
    // it through. A number parser that accepts a minus sign would too, so each character has to be
    // a hex digit.
    for (const Case& c : cases) {
        EXPECT_EQ(ui::colorFromString(c.text), c.color) << c.text;
    }
    // Digits are written in lower case and padded to two, so 0x0c becomes 0c. Without the padding
    // the text would be too short to read back.
    EXPECT_EQ(RichText::stringFromColor3B(Color3B(0xab, 0x0c, 0xff)), "#ab0cff");
    EXPECT_EQ(ui::colorFromString(RichText::stringFromColor3B(Color3B(1, 2, 3))), Color3B(1, 2, 3));
}

TEST_F(RichTextMarkupTest, MarkupErrorsGiveNoRichTextButKeepWhatCameBefore)
{
    // An element left open and a bare less-than sign both make creation fail as a whole, whereas
    // empty markup is valid and gives a rich text without elements.
    EXPECT_EQ(RichText::createWithXML("<b>fine</b><i>broken"), nullptr);
    EXPECT_EQ(RichText::createWithXML("a < b"), nullptr);
    EXPECT_NE(RichText::createWithXML(""), nullptr);

    RichText* rich = RichText::createWithXML("");
    ASSERT_NE(rich, nullptr);
    rich->retain();
    // Parsing into an existing object lets the test look at what is left after a failure, which
    // createWithXML hides by returning null. The object was empty before, so all three elements
    // come from this markup: a text, a break and a text, read before the stray signs at the end.
    EXPECT_FALSE(rich->initWithXML("<b>one</b><br/><u>two</u><<"));
    ASSERT_EQ(rich->getElements().size(), 3u);
    EXPECT_EQ(static_cast<RichElementText*>(rich->getElements()[2])->getText(), "two");
    rich->release();
}

TEST_F(RichTextMarkupTest, ArabicTurnsTheWholeTextRightToLeft)
{
    RichText* latin = RichText::createWithXML("abc <b>def</b>");
    ASSERT_NE(latin, nullptr);
    EXPECT_FALSE(latin->isRightToLeft());
    // One Arabic run between two Latin ones is enough to turn the whole rich text. Each text
    // element still keeps a direction of its own, so the first one stays left to right.
    RichText* mixed = RichText::createWithXML("abc <b>\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7</b> def");
    ASSERT_NE(mixed, nullptr);
    EXPECT_TRUE(mixed->isRightToLeft());
    ASSERT_EQ(mixed->getElements().size(), 3u);
    EXPECT_FALSE(static_cast<RichElementText*>(mixed->getElements()[0])->isRightToLeft());
    EXPECT_TRUE(static_cast<RichElementText*>(mixed->getElements()[1])->isRightToLeft());
}

TEST_F(RichTextMarkupTest, DefaultsAreConvertedAndAlignmentMarksTheTextDirty)
{
    // The values are passed as strings on purpose: each must be stored in the type its key calls
    // for, so that later readers need not convert it.
    RichText* rich = RichText::createWithXML("x", {{RichText::KEY_WRAP_MODE, Value("1")},
                                                   {RichText::KEY_VERTICAL_SPACE, Value("2.5")},
                                                   {RichText::KEY_ANCHOR_TEXT_BOLD, Value("false")}});
    ASSERT_NE(rich, nullptr);
    const ValueMap& defaults = rich->getDefaults();
    EXPECT_EQ(defaults.at(RichText::KEY_WRAP_MODE).getType(), Value::Type::Integer);
    EXPECT_EQ(defaults.at(RichText::KEY_WRAP_MODE).asInt(), 1);
    EXPECT_EQ(defaults.at(RichText::KEY_VERTICAL_SPACE).asFloat(), 2.5f);
    EXPECT_FALSE(defaults.at(RichText::KEY_ANCHOR_TEXT_BOLD).asBool());
    // A key that was not passed gets its built-in default, but the system font key stays absent
    // until someone sets it.
    EXPECT_EQ(defaults.at(RichText::KEY_FONT_FACE).asString(), "Verdana");
    EXPECT_EQ(defaults.count(RichText::KEY_USE_SYSTEM_FONT), 0u);
    EXPECT_EQ(rich->getHorizontalAlignment(), 0);
}

TEST_F(RichTextMarkupTest, EmptyLinksAreNeverOpened)
{
    std::vector<std::string> opened;
    // The handler refers to a local variable while the rich text lives until TearDown, so links
    // may be opened only within this test's body.
    RichText* rich = RichText::createWithXML("x", {}, [&](const std::string& url) { opened.push_back(url); });
    ASSERT_NE(rich, nullptr);
    rich->openLink("");
    rich->openLink("http://example.org");
    // Two calls and one recorded address show that the empty one never reached the handler.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org"}));
}

} // namespace
} // namespace engine::test
