// Label kinds, defaults, font failures, effects and the program each state draws with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/FontAtlas.h"
#include "engine/core/EventDispatcher.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/TextureAtlas.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "tests/engine/content/LabelTestSupport.h"
#include "tests/support/ScratchRoot.h"

namespace engine::test {
namespace {

using backend::ProgramType;

// The constructor takes only the two alignments, so everything else checked before setString is a
// default, including the zero size of a label that has no text yet.
TEST_F(LabelTest, ANewLabelIsWhiteTwelvePointHelveticaOfTheSystemFont)
{
    auto* label = new Label(TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    // The reference taken by new goes to the autorelease pool, so the test needs no release of its
    // own.
    label->autorelease();
    EXPECT_EQ(label->getLabelType(), LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 12.0f);
    EXPECT_EQ(label->getTextColor(), Color4B::WHITE);
    EXPECT_EQ(label->getEffectColor(), Color4F(0, 0, 0, 1));
    EXPECT_EQ(label->getColor(), Color3B::WHITE);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getContentSize(), Size::ZERO);

    // "Helvetica" is not installed; the system text service finds a face for it anyway.
    label->setString("Hi");
    // Asking for the size comes before asking for the text sprite, because the size query is what
    // lays out the changed text. The last check ties the two together: the label is exactly as
    // large as the sprite that draws it.
    EXPECT_GT(label->getContentSize().width, 0.0f);
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_GE(label->getContentSize().height, 12.0f);
    EXPECT_EQ(label->getContentSize(), label->getTextSprite()->getContentSize());
}

// Two failures are told apart. A font that fails at creation keeps the text and alignment it was
// given, while one that fails on an existing label clears the text as well.
TEST_F(LabelTest, ATtfLabelNeedsAFontFileThatLoads)
{
    const std::string broken = tilvan::test::scratchRoot() + "/not-a-font.ttf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a label tries to load it.
    std::ofstream(broken) << "this is not a font";
    // A face that cannot be had still gives a label, its text drawn in a system font.
    for (const std::string& face : {std::string("/nonexistent/font.ttf"), broken}) {
        Label* fallback = Label::createWithTTF("wide", face, 12, Size(0, 0), TextHAlignment::CENTER);
        ASSERT_NE(fallback, nullptr) << face;
        EXPECT_EQ(fallback->getLabelType(), LabelType::SYSTEM_FONT) << face;
        // The path is kept as the system font name just as it was passed, although it names no
        // installed font.
        EXPECT_EQ(fallback->getSystemFontName(), face);
        EXPECT_EQ(fallback->getString(), "wide") << face;
        EXPECT_EQ(fallback->getHorizontalAlignment(), TextHAlignment::CENTER) << face;
        // Four letters at size 12 must come out wider than 12, so a label that kept its string but
        // drew next to nothing would not pass.
        EXPECT_GT(fallback->getContentSize().width, 12.0f) << face;
    }

    Label* label = ttf("x", 12);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), LabelType::TTF);
    EXPECT_EQ(label->getString(), "x");

    // A later font that fails leaves the label reset to the system font, without text.
    TTFConfig config;
    config.fontFilePath = broken;
    EXPECT_FALSE(label->setTTFConfig(config));
    EXPECT_EQ(label->getLabelType(), LabelType::SYSTEM_FONT);
    // The "x" set at creation is gone, unlike "wide" above. A caller that wants to go on with this
    // label has to set its text again.
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getFontAtlas(), nullptr);
}

// Outline and glow change the font request as well as the effect type, and the program follows
// from both. That is why the request's outline size and distance-field flag are checked beside the
// program.
TEST_F(LabelTest, TheProgramFollowsTheAtlasKindAndTheEffect)
{
    Label* plain = ttf("Hi", 20);
    EXPECT_EQ(programOf(plain), ProgramType::LABEL_PLAIN);

    Label* outlined = ttf("Hi", 20);
    outlined->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(outlined->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(outlined->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(programOf(outlined), ProgramType::LABEL_EFFECTS);
    // Taking the outline off also puts the requested outline size back to 0, and with it the plain
    // program. The glow below is different: removing it does not bring the plain program back.
    outlined->disableEffect(LabelEffect::OUTLINE);
    EXPECT_EQ(outlined->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(programOf(outlined), ProgramType::LABEL_PLAIN);

    Label* glowing = ttf("Hi", 20);
    // The request never asked for a distance field; the glow turns the flag on by itself.
    glowing->enableGlow(Color4B::YELLOW);
    EXPECT_TRUE(glowing->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(programOf(glowing), ProgramType::LABEL_DISTANCE_FIELD_GLOW);
    // Without the glow the distance-field atlas stays and is drawn as such.
    glowing->disableEffect(LabelEffect::GLOW);
    EXPECT_EQ(programOf(glowing), ProgramType::LABEL_DISTANCE_FIELD);

    TTFConfig config;
    config.fontFilePath = kSansFont;
    config.fontSize = 20;
    config.distanceFieldEnabled = true;
    Label* field = Label::createWithTTF(config, "Hi");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(programOf(field), ProgramType::LABEL_DISTANCE_FIELD);

    // An outline wins over a distance field: the atlas is rendered with the outline instead.
    config.outlineSize = 1;
    // The request still carries the distance-field flag set for the label above, so both options
    // are on when it is passed in. The label's own configuration then reports the flag as off.
    Label* both = Label::createWithTTF(config, "Hi");
    EXPECT_FALSE(both->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(programOf(both), ProgramType::LABEL_EFFECTS);

    Texture2D* cells = texture(40, 20);
    Label* charMap = Label::createWithCharMap(cells, 10, 10, '0');
    ASSERT_NE(charMap, nullptr);
    EXPECT_EQ(charMap->getLabelType(), LabelType::CHAR_MAP);
    // The program is already settled although this label has been given no text.
    EXPECT_EQ(programOf(charMap), ProgramType::POSITION_TEXTURE_COLOR);
}

TEST_F(LabelTest, OutlineOnlyAppliesWithASizeOrToAnOutlinedLabel)
{
    Label* label = ttf("Hi", 20);
    // On a label without an outline, size 0 makes the whole call void: the red is not stored
    // either, and the effect colour stays at its default black.
    label->enableOutline(Color4B::RED, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getEffectColor(), Color4F(0, 0, 0, 1));

    label->enableOutline(Color4B::RED, 3);
    // The atlas is read after the size 3 outline is in place, so the comparison below covers the
    // recolouring alone.
    FontAtlas* atlas = label->getFontAtlas();
    // On an outlined label, size 0 means a change of colour only. The size stays 3 and the atlas
    // is the same object, so no new atlas is needed for green.
    label->enableOutline(Color4B::GREEN, 0);
    EXPECT_EQ(label->getEffectColor(), Color4F(Color4B::GREEN));
    EXPECT_EQ(label->getTTFConfig().outlineSize, 3);
    EXPECT_EQ(label->getFontAtlas(), atlas);
}

TEST_F(LabelTest, BoldIsAppliedOnceAndEverythingComesOffTogether)
{
    Label* label = ttf("Hi", 20);
    label->enableBold();
    label->enableBold();
    // Bold adds 1 to the kerning. A second call that was not ignored would make it 2.
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 1.0f);
    EXPECT_TRUE(label->isShadowEnabled());
    // Bold is drawn as a shadow 0.9 to the right, which is why turning it on also reports a
    // shadow.
    EXPECT_EQ(label->getShadowOffset(), Size(0.9f, 0.0f));

    // The system font is widened by its shadow only.
    Label* system = Label::createWithSystemFont("Hi", "DejaVu Sans", 20);
    system->enableBold();
    EXPECT_FLOAT_EQ(system->getAdditionalKerning(), 0.0f);
    EXPECT_TRUE(system->isShadowEnabled());

    label->enableItalics();
    label->enableUnderline();
    label->enableGlow(Color4B::RED);
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 12.0f);
    // Each style leaves its trace in a different place: bold in the shadow and kerning, italics in
    // the skew, glow in the effect type. ALL has to undo every one, so each is read back below.
    label->disableEffect(LabelEffect::ALL);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_FALSE(label->isBoldEnabled());
    EXPECT_FALSE(label->isUnderlineEnabled());
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 0.0f);
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 0.0f);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);

    // Styles asked for in the font request are applied with it, and only added.
    TTFConfig config;
    config.fontFilePath = kSansFont;
    config.bold = true;
    config.italics = true;
    Label* styled = Label::createWithTTF(config, "Hi");
    EXPECT_TRUE(styled->isBoldEnabled());
    EXPECT_FLOAT_EQ(styled->getRotationSkewX(), 12.0f);
    config.bold = false;
    styled->setTTFConfig(config);
    EXPECT_TRUE(styled->isBoldEnabled());
    // A false flag takes nothing away: the kerning is still the 1 added at creation. Bold has to
    // be removed with disableEffect.
    EXPECT_FLOAT_EQ(styled->getAdditionalKerning(), 1.0f);
}

TEST_F(LabelTest, AShadowOfASystemLabelIsASecondTextureAtTheOffset)
{
    Label* label = Label::createWithSystemFont("Hi", "DejaVu Sans", 20);
    // This lays out the text first, so that the text sprite exists when its texture is compared
    // below.
    label->getContentSize();
    label->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3), 7);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowSprite()->getPosition(), Vec2(3, -3));
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    // The same colour again only moves it.
    Sprite* shadow = label->getShadowSprite();
    // The third argument changes as well, from 7 to 0, and the shadow sprite is still the same
    // object.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(5, -5), 0);
    EXPECT_EQ(label->getShadowSprite(), shadow);
    EXPECT_EQ(shadow->getPosition(), Vec2(5, -5));
}

TEST_F(LabelTest, TheDescriptionEndsWithTheText)
{
    Label* label = ttf("Hi", 12);
    label->setTag(5);
    // The tag stands inside the brackets and the text after the closing one; the whole string is
    // compared, so any change of format shows here.
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >Hi");
}

TEST_F(LabelTest, TextColourAndNodeColourReachTheQuads)
{
    Label* label = ttf("Hi", 20);
    label->setColor(Color3B(10, 20, 30));
    label->setOpacity(128);
    label->getContentSize();
    TextureAtlas* atlas = label->getBatchNodes()[0]->getTextureAtlas();
    // One quad for each letter. The check stops the test before quads 0 and 1 are read if either
    // is missing.
    ASSERT_EQ(atlas->getTotalQuads(), 2);
    // TTF pages are straight alpha: colours are not multiplied by the opacity.
    EXPECT_EQ(atlas->getQuads()[1].tr.colors, Color4B(10, 20, 30, 128));

    // A premultiplied blend function makes the label multiply its colours by the opacity.
    label->setBlendFunc(BlendFunc::ADDITIVE);
    Renderer renderer;
    // The quads are read again only after a draw, which brings the new blend function's effect
    // into their colours.
    label->draw(&renderer, Mat4::IDENTITY, 0);
    EXPECT_TRUE(label->isOpacityModifyRGB());
    // Each channel is scaled by 128/255: 10 gives 5, 20 gives 10 and 30 gives 15. The alpha itself
    // stays 128.
    EXPECT_EQ(atlas->getQuads()[0].bl.colors, Color4B(5, 10, 15, 128));
}

TEST_F(LabelTest, AFontPurgeMovesTheLabelAndItsLettersToANewAtlas)
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher is shared through the Director, so its state is saved here and put back by
    // the last line; it has to be on while the purge runs.
    const bool enabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    Label* label = ttf("Hi", 20);
    // The letter is fetched before the purge, so there is a sprite still using the old page that
    // has to be moved along with the label.
    Sprite* h = label->getLetter(0);
    ASSERT_NE(h, nullptr);
    FontAtlas* before = label->getFontAtlas();

    // The old atlas lives on until the frame ends, so the new one cannot share its address.
    FontAtlasCache::purgeCachedData();
    FontAtlas* after = label->getFontAtlas();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The letter sprite is kept and given the new texture, not replaced, so a pointer a caller
    // holds stays good across a purge.
    EXPECT_EQ(label->getLetter(0), h);
    ASSERT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_EQ(label->getBatchNodes()[0]->getTexture(), after->getTexture(0));
    // The batch and the letter must both use the new page; one left behind would go on drawing
    // from the old atlas.
    EXPECT_EQ(h->getTexture(), after->getTexture(0));
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), 2);
    dispatcher->setEnabled(enabled);
}

// A bitmap font of size 20 with two letters on a 32 x 16 page, written where the test can
// read it.
std::string writeBitmapFont()
{
    const std::string dir = tilvan::test::scratchRoot() + "/label-fonts";
    std::filesystem::create_directories(dir);
    // Four bytes for each of 32 x 16 pixels make 2048 bytes, all 0xFF, so both glyph boxes are
    // solid.
    const Bytes pixels(32 * 16 * 4, 0xFF);
    const Bytes png = encodePng(32, 16, 6, 8, pixels);
    // Binary mode keeps the image bytes unchanged, and the temporary stream closes the file at the
    // end of the statement.
    std::ofstream(dir + "/bm.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                            static_cast<std::streamsize>(png.size()));
    // The page is named without a directory, so the image has to lie beside this file. Ids 65 and
    // 66 are A and B, in neighbouring boxes at x 0 and 10. The space is left out on purpose: the
    // label test relies on it having no glyph.
    std::ofstream(dir + "/bm.fnt") << "info face=\"Bm\" size=20\n"
                                      "common lineHeight=24 base=20 scaleW=32 scaleH=16 pages=1\n"
                                      "page id=0 file=\"bm.png\"\n"
                                      "chars count=2\n"
                                      "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=12 page=0\n"
                                      "char id=66 x=10 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=12 page=0\n";
    return dir + "/bm.fnt";
}

TEST_F(LabelTest, ABitmapFontLabelTakesItsSizeAndScalesItsLetters)
{
    const std::string path = writeBitmapFont();
    Label* label = Label::createWithBMFont(path, "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), LabelType::BITMAP_FONT);
    EXPECT_EQ(programOf(label), ProgramType::POSITION_TEXTURE_COLOR);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 20.0f);

    // At twice the font's size every advance and every quad doubles.
    label->setBMFontFilePath(path, Vec2::ZERO, 40.0f);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 40.0f);
    label->setString("AB ");
    label->getContentSize();
    const auto& info = label->getLettersInfo();
    // A character without a glyph still has its entry, so indices into the letter info match those
    // of the text. Only the quad count leaves it out.
    ASSERT_EQ(info.size(), 3u);
    EXPECT_FLOAT_EQ(info[0].positionX, 2.0f);
    EXPECT_FLOAT_EQ(info[1].positionX, 24.0f + 2.0f);
    EXPECT_FLOAT_EQ(info[0].positionY, -4.0f);
    EXPECT_FALSE(info[2].valid);  // the font has no space
    EXPECT_FLOAT_EQ(label->getContentSize().height, 48.0f);
    TextureAtlas* atlas = label->getBatchNodes()[0]->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 2);
    const V3F_C4B_T2F_Quad& b = atlas->getQuads()[1];
    EXPECT_FLOAT_EQ(b.br.vertices.x - b.bl.vertices.x, 20.0f);
    EXPECT_FLOAT_EQ(b.tl.vertices.y - b.bl.vertices.y, 24.0f);

    // Size 0 asks for the font's own size in points; a negative size keeps the one there is.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The font was loaded at the old scale factor. Purging it before the factor changes makes the
    // next label load it afresh.
    FontAtlasCache::purgeCachedData();
    Director::getInstance()->setContentScaleFactor(2.0f);
    Label* sharp = Label::createWithBMFont(path, "AB");
    ASSERT_NE(sharp, nullptr);
    // The font's 20 pixels at a scale factor of 2 are 10 points.
    EXPECT_FLOAT_EQ(sharp->getBMFontSize(), 10.0f);
    sharp->setBMFontFilePath(path, Vec2::ZERO, -3.0f);
    EXPECT_FLOAT_EQ(sharp->getBMFontSize(), 10.0f);
}

TEST_F(LabelTest, ACharMapLabelShowsOneCellPerCharacter)
{
    // Cells of 10 x 10 from '0': "0123" on the top row, "4567" below.
    Label* label = Label::createWithCharMap(texture(40, 20), 10, 10, '0');
    ASSERT_NE(label, nullptr);
    label->setString("05");
    EXPECT_EQ(label->getContentSize(), Size(20, 10));
    TextureAtlas* atlas = label->getBatchNodes()[0]->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 2);
    // '5' is five cells after '0'. With four cells in a row that is column 1 of row 1, so u runs
    // from 10/40 to 20/40 and v from 10/20 to 20/20.
    const V3F_C4B_T2F_Quad& five = atlas->getQuads()[1];
    EXPECT_FLOAT_EQ(five.tl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(five.br.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(five.tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(five.br.texCoords.v, 1.0f);
    // The second character starts one cell width, 10, from the left edge.
    EXPECT_FLOAT_EQ(five.bl.vertices.x, 10.0f);
    // Asking twice gives the same sprite, so the letter is made once and kept. Index 2 is past the
    // two characters of the text and gives null.
    EXPECT_EQ(label->getLetter(1), label->getLetter(1));
    EXPECT_EQ(label->getLetter(2), nullptr);
}

}  // namespace
}  // namespace engine::test
