/*
 * Draws clip sprites into a 64 by 64 frame and judges them by which pixels differ from the blue
 * backdrop. Each frame becomes a mask, which is counted or compared pixel by pixel with the mask
 * of the step before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "game/ui/ClipSprite.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

const Pixel kWhite{255, 255, 255, 255};

class ClipSpriteTest : public BuiltArtFrameTest<64, 64> {
protected:
    // The picture's shown pixels (not the backdrop) as a mask, top row first.
    std::vector<bool> shown(ClipSprite* sprite)
    {
        // A picture pixel of exactly the backdrop's blue would count as not shown.
        const Frame frame = draw({sprite});
        std::vector<bool> mask;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                mask.push_back(frame.at(x, y) != Pixel{0, 0, 255, 255});
        return mask;
    }

    static int count(const std::vector<bool>& mask) { return static_cast<int>(std::count(mask.begin(), mask.end(), true)); }
};

TEST_F(ClipSpriteTest, AFreshSpriteShowsItAllAndZeroNothing)
{
    ClipSprite* sprite = ClipSprite::create("textures/1x1.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->clipPct, 1.0f);
    EXPECT_EQ(sprite->texCoordRange, 1.0f);
    sprite->setPosition(32, 32);
    // At this scale the picture fills the frame, so a full count is 64 * 64 = 4096.
    sprite->setScale(64);
    EXPECT_EQ(count(shown(sprite)), 64 * 64);
    sprite->setClipPct(0);
    EXPECT_EQ(sprite->clipPct, 0.0f);
    EXPECT_EQ(count(shown(sprite)), 0);
    sprite->setClipPct(0.5f);
    const Frame half = draw({sprite});
    // At one half the edge lies at height 32. The rows on either side are sampled, and the one at
    // the edge is left out.
    EXPECT_EQ(half.fromBottom(32, 31), kWhite);  // filled from the bottom
    EXPECT_NE(half.fromBottom(32, 33), kWhite);
}

TEST_F(ClipSpriteTest, RaisingTheFractionNeverHidesAShownPixel)
{
    ClipSprite* sprite = ClipSprite::create("tempo-heart-fill.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(32, 32);
    sprite->setScale(0.5f);
    // Taken at the default range and fraction. Every range tried below must show this same number
    // at fraction 1.
    const int whole = count(shown(sprite));
    ASSERT_GT(whole, 0);
    for (float range : {0.76f, 0.94f, 0.98f, 1.0f}) {
        SCOPED_TRACE(range);
        sprite->setTexCoordRange(range);
        std::vector<bool> before(64 * 64, false);
        // Counting in whole steps makes the last fraction exactly 1, where adding 0.1f repeatedly
        // could miss it.
        for (int step = 0; step <= 10; ++step) {
            sprite->setClipPct(step / 10.0f);
            const std::vector<bool> now = shown(sprite);
            // Fails only for a pixel that was shown a step earlier and is hidden now.
            for (std::size_t i = 0; i < now.size(); ++i)
                ASSERT_TRUE(now[i] || !before[i]) << "pixel " << i << " hidden at " << step / 10.0f;
            if (step == 0) {
                EXPECT_EQ(count(now), 0);
            }
            if (step == 10) {
                EXPECT_EQ(count(now), whole);
            }
            before = now;
        }
    }
}

// A clip sprite is drawn from an image file: a frame's name is no file, and gives a blank one.
TEST_F(ClipSpriteTest, OnlyImageFilesMakeClipSpritesThatDraw)
{
    // Loaded first, so that a blank sprite cannot be put down to an empty frame cache.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ResourcesX/ui.plist");
    for (const char* name : {"ui_icon_play.png", "no-such-picture.png"}) {
        SCOPED_TRACE(name);
        ClipSprite* sprite = ClipSprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        // The sprite still has a texture object, only with nothing behind it, so the call through
        // the pointer is valid.
        EXPECT_EQ(sprite->getTexture()->getBackendTexture(), nullptr);
    }
}

}  // namespace
}  // namespace engine::test
