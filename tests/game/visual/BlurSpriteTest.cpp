/*
 * Checks a sprite that blurs its picture in a shader, by reading the uniforms held in its program
 * state and by comparing rendered 64 by 64 frames. The sprite's own fields and the program's
 * uniforms are compared side by side, because the two can differ. Other cases pass a sprite frame
 * name, an unknown name, a null name, or a real file while the shader is absent, and expect a
 * usable sprite object each time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/content/SpriteFrameCache.h"
#include "engine/renderer/backend/ProgramState.h"
#include "game/visual/BlurSprite.h"
#include "tests/engine/renderer/gl/LogCapture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

// The value the sprite's program state holds for a float uniform of the fragment stage; NaN
// where the program has no such uniform.
float fragmentUniform(Sprite* sprite, const char* name)
{
    backend::ProgramState* state = sprite->getProgramState();
    // Index 1 is the fragment stage's slot, and a negative offset means the program lacks the
    // uniform. The offset counts bytes into the fragment buffer, so it is added to a char pointer
    // and the float is copied out with memcpy.
    const int offset = state->getUniformLocation(name).location[1];
    if (offset < 0)
        return std::nanf("");
    char* buffer = nullptr;
    std::size_t size = 0;
    state->getFragmentUniformBuffer(&buffer, size);
    float value = 0.0f;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

// Pixels that are neither the backdrop nor the panel: the blurred edge.
int mixedPixels(const Frame& frame)
{
    const Pixel white{255, 255, 255, 255};
    const Pixel blue{0, 0, 255, 255};
    return frame.width * frame.height - frame.count(white) - frame.count(blue);
}

class BlurSpriteTest : public BuiltArtFrameTest<64, 64> {
protected:
    Frame drawCentred(Sprite* sprite)
    {
        sprite->setPosition(Vec2(32, 32));
        return draw({sprite});
    }
};

TEST_F(BlurSpriteTest, StartsWithSevenSamplesUntilTheyAreSet)
{
    BlurSprite* sprite = BlurSprite::create("RoundedCorner.png");
    ASSERT_NE(sprite, nullptr);
    // The field still reads 0 while the program already holds 7, so the two agree only once
    // setSampleNum has been called.
    EXPECT_EQ(sprite->sampleNum, 0.0f);
    EXPECT_EQ(sprite->blurRadius, 0.0f);
    EXPECT_EQ(fragmentUniform(sprite, "sampleNum"), 7.0f);
    EXPECT_EQ(fragmentUniform(sprite, "blurRadius"), 0.0f);
    EXPECT_EQ(fragmentUniform(sprite, "resolution"), 64.0f);
    sprite->setSampleNum(14);
    EXPECT_EQ(sprite->sampleNum, 14.0f);
    EXPECT_EQ(fragmentUniform(sprite, "sampleNum"), 14.0f);
    sprite->setBlurRadius(3.5f);
    EXPECT_EQ(sprite->blurRadius, 3.5f);
    EXPECT_EQ(fragmentUniform(sprite, "blurRadius"), 3.5f);
}

TEST_F(BlurSpriteTest, RadiusZeroIsThePlainPictureAndALargerRadiusWidensItsEdge)
{
    Sprite* plain = Sprite::createWithFile("RoundedCorner.png");
    ASSERT_NE(plain, nullptr);
    const Frame expected = drawCentred(plain);
    BlurSprite* sprite = BlurSprite::create("RoundedCorner.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setSampleNum(14);
    // At radius 0 the sample count must not matter: 14 samples give the plain sprite's frame byte
    // for byte.
    EXPECT_EQ(drawCentred(sprite).bytes, expected.bytes);
    sprite->setBlurRadius(4);
    const int slight = mixedPixels(drawCentred(sprite));
    sprite->setBlurRadius(16);
    const int strong = mixedPixels(drawCentred(sprite));
    EXPECT_GT(slight, mixedPixels(expected));
    EXPECT_GT(strong, slight);
}

// A frame name is no file, and is not said to be missing; a name that is neither is a missing
// picture, drawn as nothing.
TEST_F(BlurSpriteTest, AFrameNameGivesAPlainSpriteAndAnUnknownNameABlankOne)
{
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ResourcesX/ui.plist");
    // Capturing starts after the sheet has loaded, so the empty log checked below speaks for
    // create alone.
    const LogCapture log;
    BlurSprite* sprite = BlurSprite::create("ui_icon_play.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(log.getText(), "");
    EXPECT_TRUE(std::isnan(fragmentUniform(sprite, "sampleNum")));
    sprite->setBlurRadius(10);  // nothing to set: ignored
    EXPECT_EQ(sprite->blurRadius, 10.0f);
    for (const char* unknown : {"no-such-picture.png", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(unknown != nullptr ? unknown : "no name");
        BlurSprite* blank = BlurSprite::create(unknown);
        ASSERT_NE(blank, nullptr);
        // A red tint would show on whatever the blank sprite drew, so a frame with all 4096 pixels
        // still blue proves it drew nothing.
        blank->setColor(Color3B::RED);
        EXPECT_EQ(drawCentred(blank).count(kBlue), 64 * 64);
    }
    EXPECT_NE(log.getText().find("picture \"no-such-picture.png\" not found"), std::string::npos) << log.getText();
}

// A build without its shader files still draws the picture, unblurred.
TEST_F(BlurSpriteTest, WithoutTheShaderFileThePictureDrawsPlain)
{
    tilvan::test::TempDir empty;
    // Dropping the file utilities and pointing the default root at an empty directory hides the
    // shader, so the picture has to be named by its full path.
    FileUtils::destroyInstance();
    FileUtils::setDefaultResourceRootPath(empty.str());
    const std::string picture = std::string(TILVAN_RESOURCES_DIR) + "/RoundedCorner.png";
    BlurSprite* sprite = BlurSprite::create(picture.c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(std::isnan(fragmentUniform(sprite, "sampleNum")));
    Sprite* plain = Sprite::createWithFile(picture);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(drawCentred(sprite).bytes, drawCentred(plain).bytes);
}

}  // namespace
}  // namespace engine::test
