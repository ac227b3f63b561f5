/*
 * Builds rich texts from XML with one image each and checks the resulting sprite: its size, scale,
 * place and whether it reacts to touch. SetUp writes a small image file, img wraps its path in a
 * tag, and onlyImage picks the sprite out of the formatted text's protected children. Sizes are
 * checked with and without wrapping, since the two modes reach them differently. The last test
 * checks that labels lose their touch listeners once the text drops them.
 */
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Configuration.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/ui/ListenerComponent.h"
#include "tests/engine/ui/gl/RichTextTestSupport.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using ui::ListenerComponent;
using ui::RichText;

// A 20 x 10 uncompressed true-colour image.
std::string writeImage(const tilvan::test::TempDir& folder)
{
    const std::string path = folder / "rich_text_image.tga";
    // Both dimensions go into single bytes below, so neither may exceed 255. The pixels then add
    // 20 * 10 * 4 = 800 bytes.
    const int width = 20;
    const int height = 10;
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, height, 0, 32, 8};
    bytes.resize(bytes.size() + width * height * 4, 0xff);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is used.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return path;
}

class RichTextImageTest : public RichTextGLTest {
protected:
    void SetUp() override
    {
        RichTextGLTest::SetUp();
        // Textures from files check their size against the device's limit.
        Configuration::getInstance()->gatherDeviceInfo();
        image = writeImage(folder);
    }
    void TearDown() override
    {
        // The caches are emptied before the base fixture goes down; otherwise this test's frames
        // and textures could outlast it.
        SpriteFrameCache::destroyInstance();
        Director::getInstance()->getTextureCache()->removeAllTextures();
        Configuration::destroyInstance();
        RichTextGLTest::TearDown();
    }

    std::string img(const std::string& attributes) const
    {
        return "<img src=\"" + image + "\" " + attributes + "/>";
    }

    static Node* onlyImage(RichText* text)
    {
        Node* found = nullptr;
        for (Node* child : text->getProtectedChildren()) {
            if (dynamic_cast<Sprite*>(child) != nullptr) {
                // EXPECT and not ASSERT, because fatal assertions need a function returning void.
                // A second sprite fails the test but the search goes on; with no sprite the result
                // is null, which callers must check.
                EXPECT_EQ(found, nullptr);
                found = child;
            }
        }
        return found;
    }

    tilvan::test::TempDir folder;
    std::string image;
};

TEST_F(RichTextImageTest, AskedWidthIsReachedByScalingUnwrappedAndByStretchingWrapped)
{
    ASSERT_NE(Sprite::createWithFile(image), nullptr) << "the test image does not load";
    RichText* unwrapped = rich(img("width=\"40\""));
    ASSERT_NE(unwrapped, nullptr);
    Node* scaled = onlyImage(unwrapped);
    ASSERT_NE(scaled, nullptr);
    // The image is 20 wide, so asking for 40 gives an x scale of 2 and leaves y at 1. Both modes
    // report 40 as the content width, so only the scale tells them apart.
    EXPECT_FLOAT_EQ(scaled->getContentSize().width, 40.0f);
    EXPECT_FLOAT_EQ(scaled->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(scaled->getScaleY(), 1.0f);

    RichText* wrapped = rich(img("width=\"40\""), 300.0f);
    ASSERT_NE(wrapped, nullptr);
    Node* stretched = onlyImage(wrapped);
    ASSERT_NE(stretched, nullptr);
    EXPECT_FLOAT_EQ(stretched->getContentSize().width, 40.0f);
    EXPECT_FLOAT_EQ(stretched->getScaleX(), 1.0f);
}

TEST_F(RichTextImageTest, AnImageWiderThanTheLineStartsANewOneEvenFromAnEmptyLine)
{
    RichText* text = rich(img("width=\"100\""), 50.0f);
    ASSERT_NE(text, nullptr);
    Node* sprite = onlyImage(text);
    ASSERT_NE(sprite, nullptr);
    // A width of 100 does not fit into 50, so the image lands on a second line at the bottom,
    // still 10 high because only its width was asked for.
    EXPECT_FLOAT_EQ(sprite->getPositionY(), 0.0f);
    // The empty first line is as tall as the default font size.
    EXPECT_FLOAT_EQ(text->getContentSize().height, 20.0f + 10.0f);
}

TEST_F(RichTextImageTest, OnlyImagesInsideALinkBecomeTouchActive)
{
    RichText* linked = rich("<a href=\"http://x\">" + img("") + "</a>", 300.0f);
    ASSERT_NE(linked, nullptr);
    ASSERT_NE(onlyImage(linked), nullptr);
    EXPECT_NE(onlyImage(linked)->getComponent(ListenerComponent::COMPONENT_NAME), nullptr);

    RichText* plain = rich(img(""), 300.0f);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(onlyImage(plain), nullptr);
    EXPECT_EQ(onlyImage(plain)->getComponent(ListenerComponent::COMPONENT_NAME), nullptr);

    // A missing picture takes no room and draws nothing.
    RichText* missing = rich("<img src=\"no/such/image.png\"/>text", 300.0f);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(onlyImage(missing), nullptr);
    // The missing file still yields a sprite, but one of size zero, so the text after it stays on
    // a single line.
    EXPECT_EQ(onlyImage(missing)->getContentSize(), Size::ZERO);
    EXPECT_EQ(missing->getLineLabels().size(), 1u);
}

TEST_F(RichTextImageTest, SpriteFrameImagesShowInBothModes)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image);
    ASSERT_NE(texture, nullptr);
    ValueMap entry{{"x", Value(0)},           {"y", Value(0)},
                   {"width", Value(10)},      {"height", Value(10)},
                   {"originalWidth", Value(10)}, {"originalHeight", Value(10)}};
    ValueMap sheet{{"frames", Value(ValueMap{{"square.png", Value(entry)}})},
                   {"metadata", Value(ValueMap{{"format", Value(0)}})}};
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture, "sheet.plist");
    ASSERT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("square.png"), nullptr);

    for (float width : {0.0f, 300.0f}) {
        RichText* text = rich("<img src=\"square.png\" type=\"1\"/>", width);
        ASSERT_NE(text, nullptr);
        Node* sprite = onlyImage(text);
        ASSERT_NE(sprite, nullptr) << (width > 0.0f ? "wrapped" : "unwrapped");
        // The frame is 10 wide and the whole texture 20, so this width shows that the frame was
        // used and not the full image.
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, 10.0f);
    }
}

TEST_F(RichTextImageTest, RenderersLetGoByTheTextNoLongerCallIt)
{
    RichText* text = RichText::createWithXML("<a href=\"http://x\">" + img("") + "link</a>", defaults(),
                                             [](const std::string&) {});
    ASSERT_NE(text, nullptr);
    text->retain();
    text->formatText();
    Label* label = text->getLineLabels()[0][0];
    label->retain();
    ASSERT_NE(label->getComponent(ListenerComponent::COMPONENT_NAME), nullptr);
    // Changing the alignment makes the next formatText lay the text out again. The old label, kept
    // alive by the test, must then have lost the listener that calls into the text.
    text->setHorizontalAlignment(2);
    text->formatText();
    EXPECT_EQ(label->getComponent(ListenerComponent::COMPONENT_NAME), nullptr);
    Label* second = text->getLineLabels()[0][0];
    second->retain();
    // This and the pool clearing drop the references to the text, so it is destroyed while the
    // test still holds second, whose listener must not outlive it.
    text->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(second->getComponent(ListenerComponent::COMPONENT_NAME), nullptr);
    second->release();
    label->release();
}

} // namespace
} // namespace engine::test
