/*
 * Drives three timed effects by calling update by hand and checks the single child node that each
 * one moves, scales or animates. The curve fill is measured through its bar's bounding box, the
 * sweep through the sprite frame on display, and the pop through its square's scale. Two tests
 * also load sheets into the shared sprite frame cache, which has to happen before the sweep is
 * constructed, since without its sheet it makes no sprite. Rendered frames are compared only where
 * the texture format matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Image.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "game/visual/CurveFillEffect.h"
#include "game/visual/FourCurveEffectNode.h"
#include "game/visual/MiddlePopEffect.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class CurveAndPopEffectsTest : public BuiltArtFrameTest<64, 64> {
protected:
    // Hands the reference that new created to the autorelease pool, so a test never releases an
    // effect itself.
    template <class Effect>
    static Effect* adopt(Effect* effect)
    {
        effect->autorelease();
        return effect;
    }

    // A wrong child count is reported without stopping the test, and the first child is read
    // regardless, so the effect must have at least one.
    static Node* onlyChild(Node* effect)
    {
        EXPECT_EQ(effect->getChildCount(), 1u);
        return effect->getChildren().at(0);
    }
};

TEST_F(CurveAndPopEffectsTest, ALeftwardCurveFillGrowsFromItsStartAndRetractsTowardsItsFarEnd)
{
    auto* effect = adopt(new CurveFillEffect(1, Size(60, 20), Color3B(10, 20, 30), 100, 50, 0.2f));
    Node* bar = onlyChild(effect);
    EXPECT_EQ(bar->getColor(), Color3B(10, 20, 30));
    EXPECT_FALSE(effect->isFinished());
    for (int step = 1; step <= 7; ++step) {
        effect->update(0.05f);
        const Rect box = bar->getBoundingBox();
        SCOPED_TRACE("step " + std::to_string(step));
        // Each 0.05 s step is a quarter of the 0.2 s duration and the ease is quadratic: step 2
        // gives 60 * 0.5 * 0.5 = 15. The right edge stays at 100 while the bar grows leftwards.
        if (step < 4) {
            EXPECT_FLOAT_EQ(box.getMaxX(), 100.0f);
            EXPECT_NEAR(box.size.width, 60.0f * (0.25f * step) * (0.25f * step), 1e-3);
        } else {
            // The grow ends on step 4, and the shrink takes that update's time too: seven
            // updates for two durations.
            const float shrink = 0.25f * static_cast<float>(step - 3);
            // The fixed edge is now the left one, at 100 - 60 = 40. Step 4 already shrinks by 0.25
            // squared, leaving 60 * 0.9375 = 56.25, and step 7 leaves a width of 0.
            EXPECT_FLOAT_EQ(box.getMinX(), 40.0f);
            EXPECT_NEAR(box.size.width, 60.0f * (1.0f - shrink * shrink), 1e-3);
        }
        EXPECT_EQ(effect->isFinished(), step == 7);
        EXPECT_FLOAT_EQ(bar->getScaleY(), 1.0f);
    }
}

TEST_F(CurveAndPopEffectsTest, VerticalCurveFillsScaleTheirHeight)
{
    auto* up = adopt(new CurveFillEffect(2, Size(20, 60), Color3B(1, 2, 3), 0, 0, 0.1f));
    auto* down = adopt(new CurveFillEffect(7, Size(20, 60), Color3B(1, 2, 3), 0, 0, 0.1f));
    up->update(0.05f);
    down->update(0.05f);
    // Direction 2 keeps its bottom edge at 0 and direction 7 its top edge. Half of the 0.1 s
    // duration scales the height by 0.5 squared = 0.25.
    EXPECT_FLOAT_EQ(onlyChild(up)->getBoundingBox().getMinY(), 0.0f);
    EXPECT_FLOAT_EQ(onlyChild(down)->getBoundingBox().getMaxY(), 0.0f);
    EXPECT_FLOAT_EQ(onlyChild(up)->getScaleY(), 0.25f);
    // This update completes the grow, so the far edges reach 60 and -60 and stay there while the
    // shrink pulls the bars towards them.
    up->update(0.05f);
    down->update(0.05f);
    EXPECT_FLOAT_EQ(onlyChild(up)->getBoundingBox().getMaxY(), 60.0f);
    EXPECT_FLOAT_EQ(onlyChild(down)->getBoundingBox().getMinY(), -60.0f);
}

TEST_F(CurveAndPopEffectsTest, AThreeCellCurvePlaysItsThirtyTwoFramesAndEndsOnTheLast)
{
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("curve-3.plist");
    auto* effect = adopt(new FourCurveEffectNode(Color3B(200, 100, 0), 3, false, false, false, false));
    auto* sprite = dynamic_cast<Sprite*>(onlyChild(effect));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getColor(), Color3B(200, 100, 0));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(sprite->getZOrder(), 999999);
    EXPECT_EQ(effect->getContentSize(), Size(783, 261));

    // The run lasts 32 / 60 s, so 0.1 s is 0.1875 of it, and 0.1875 * 32 = 6 selects the frame
    // numbered 6.
    effect->update(0.1f);  // progress 0.1875 of 32 frames
    EXPECT_TRUE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("curve-3-000006.png")));
    // Stops 0.0001 s short of the end, so the next millisecond is what finishes the effect.
    effect->update(32.0f / 60.0f - 0.1f - 1e-4f);
    EXPECT_FALSE(effect->isFinished());
    effect->update(1e-3f);
    EXPECT_TRUE(effect->isFinished());
    EXPECT_TRUE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("curve-3-000031.png")));

    effect->setOpacity(77);
    EXPECT_EQ(sprite->getOpacity(), 77);
}

// The same texels as a grey sheet's, premultiplied as the texture cache holds them, widened to
// an RGBA texture.
Texture2D* rgbaCopyOf(const std::string& picture)
{
    engine::Image grey;
    EXPECT_TRUE(grey.initWithImageFile(picture));
    EXPECT_EQ(grey.getPixelFormat(), backend::PixelFormat::AI88);
    // Premultiplying comes before the copy, and the flag is passed on to the texture below, so
    // both textures hold the same colour values and blend alike.
    grey.premultiplyAlpha();
    std::vector<uint8_t> rgba;
    // Each texel is a grey byte followed by an alpha byte; the grey is repeated for red, green and
    // blue. The loop condition keeps the read of the second byte inside the data.
    for (int64_t i = 0; i + 1 < grey.getDataLen(); i += 2) {
        const uint8_t* texel = grey.getData() + i;
        rgba.insert(rgba.end(), {texel[0], texel[0], texel[0], texel[1]});
    }
    auto* texture = new Texture2D();
    texture->initWithData(rgba.data(), rgba.size(), backend::PixelFormat::RGBA8888, backend::PixelFormat::RGBA8888,
                          grey.getWidth(), grey.getHeight(),
                          Size(float(grey.getWidth()), float(grey.getHeight())), grey.hasPremultipliedAlpha());
    texture->autorelease();
    return texture;
}

// The sweep's sheets are built grey and held at two bytes a pixel: the effect, tinted or as the
// faint black soft curve, draws what the same texels held as RGBA draw.
TEST_F(CurveAndPopEffectsTest, TheSweepDrawsFromItsGreySheetAsFromRgba)
{
    for (const char* sheet : {"curve-1", "s-curve-1"}) {
        SCOPED_TRACE(sheet);
        const bool soft = sheet[0] == 's';
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist");
        auto* effect = adopt(new FourCurveEffectNode(Color3B(200, 100, 0), 1, false, false, false, soft));
        auto* sprite = dynamic_cast<Sprite*>(onlyChild(effect));
        ASSERT_NE(sprite, nullptr);
        effect->update(0.18f);  // the stroke in the middle of its run
        effect->setPosition(Vec2(3.3f, 2.6f));
        effect->setScale(0.22f);
        SpriteFrame* shown = sprite->getSpriteFrame();
        // The comparison means something only if the sheet really is held in the two-byte format.
        ASSERT_EQ(shown->getTexture()->getPixelFormat(), backend::PixelFormat::AI88);
        const Frame fromGrey = draw({effect});
        // Differing from an empty frame rules out two blank drawings passing as equal.
        EXPECT_NE(fromGrey.bytes, draw({}).bytes);

        // Rectangle, rotation, offset and original size are carried over from the shown frame, so
        // the texture is the only thing that changes.
        sprite->setSpriteFrame(SpriteFrame::createWithTextureInPixels(
            rgbaCopyOf(std::string(sheet) + ".png"), shown->getRectInPixels(), shown->isRotated(),
            shown->getOffsetInPixels(), shown->getOriginalSizeInPixels()));
        EXPECT_EQ(draw({effect}).bytes, fromGrey.bytes);
    }
}

TEST_F(CurveAndPopEffectsTest, TurnsMirrorAndTheSoftShadowCurve)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const char* sheet : {"curve-1.plist", "s-curve-2.plist"})
        cache->addSpriteFramesWithFile(sheet);
    struct Case {
        bool quarterTurn, reverse;
        float rotation;
    };
    // Reverse turns a quarter turn from 90 to -90 degrees, and without a quarter turn it gives
    // 180. The mirror is a separate horizontal scale of -1.
    for (const Case& c : {Case{true, true, -90.0f}, Case{true, false, 90.0f}, Case{false, true, 180.0f},
             Case{false, false, 0.0f}}) {
        auto* effect = adopt(new FourCurveEffectNode(Color3B(9, 9, 9), 1, c.quarterTurn, c.reverse, true, false));
        EXPECT_FLOAT_EQ(onlyChild(effect)->getRotation(), c.rotation) << c.quarterTurn << c.reverse;
        EXPECT_FLOAT_EQ(onlyChild(effect)->getScaleX(), -1.0f);
    }
    auto* soft = adopt(new FourCurveEffectNode(Color3B(9, 9, 9), 2, false, false, false, true));
    auto* sprite = dynamic_cast<Sprite*>(onlyChild(soft));
    ASSERT_NE(sprite, nullptr);
    // The soft curve ignores the colour it was given and is black at opacity 12.
    EXPECT_EQ(sprite->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(sprite->getOpacity(), 12);
    EXPECT_TRUE(sprite->isFrameDisplayed(cache->getSpriteFrameByName("s-curve-2-000000.png")));
    soft->update(28.0f / 60.0f);
    EXPECT_TRUE(soft->isFinished());

    // Without its sheet a curve makes no sprite and is finished at once.
    auto* missing = adopt(new FourCurveEffectNode(Color3B(9, 9, 9), 3, false, false, false, true));
    EXPECT_TRUE(missing->isFinished());
    EXPECT_EQ(missing->getChildCount(), 0u);
    // With no child to act on, both calls must simply do nothing.
    missing->update(0.1f);
    missing->setOpacity(3);
}

// Frames of 1/64 s, so every phase ends exactly on a frame.
constexpr float kPopFrame = 0.015625f;

// Tally of one run: frames that showed the full scale of 2, frames played, and the lowest scale
// seen, which starts at 10 so that the first real scale replaces it.
struct PopRun {
    int pops = 0;
    int frames = 0;
    float smallest = 10.0f;
};

PopRun runPops(MiddlePopEffect* effect)
{
    PopRun run;
    // The cap of 1000 frames ends the loop even if the effect never finishes.
    while (!effect->isFinished() && run.frames < 1000) {
        effect->update(kPopFrame);
        ++run.frames;
        const float scale = effect->getChildren().at(0)->getScale();
        // An exact comparison works because 1/64 s has an exact binary form, so the peak falls on
        // a frame and is not stepped over.
        if (scale == 2.0f)
            ++run.pops;
        run.smallest = std::min(run.smallest, scale);
    }
    return run;
}

TEST_F(CurveAndPopEffectsTest, AMiddlePopRepeatsUntilItsWindowHasPassed)
{
    struct Case {
        float window;
        int pops;
        int frames;
    };
    // One pop takes 16 frames of 1/64 s, the 0.25 s passed below. A window of 0 still plays one
    // pop, and a window of 0.6 gives 64 / 16 = 4.
    for (const Case& c : {Case{0.0f, 1, 16}, Case{0.6f, 4, 64}}) {
        auto* effect = adopt(new MiddlePopEffect(true, Size(10, 10), Color3B(5, 6, 7), true, 30, 40, 0.5f, 0.5f,
            0, 0, 0.25f, c.window));
        Node* square = onlyChild(effect);
        EXPECT_EQ(square->getPosition(), Vec2(30, 40));
        EXPECT_EQ(square->getAnchorPoint(), Vec2(0.5f, 0.5f));
        const PopRun run = runPops(effect);
        EXPECT_EQ(run.pops, c.pops) << "window " << c.window;
        EXPECT_EQ(run.frames, c.frames) << "window " << c.window;
        EXPECT_FLOAT_EQ(run.smallest, 0.5f);
        EXPECT_FLOAT_EQ(square->getScale(), 1.0f);
    }
}

}  // namespace
}  // namespace engine::test
