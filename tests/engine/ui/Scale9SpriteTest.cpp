/*
 * Checks how a nine-slice sprite turns a cap rect into four edge insets and a centre rect, and
 * which sprite frames its initialisers build. A cap rect goes in as x, y, width and height from
 * the top left of the untrimmed image, reads back as distances from the edges, and becomes a
 * centre rect within the trimmed picture. The first fixture uses untextured rects, so only
 * arithmetic is at work; the second loads small images and runs tables of lambdas through the
 * entry points. Frame cache and content scale are shared state, set before the sprites under test
 * are built.
 */
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/ImageFrameFixture.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using ui::Scale9Sprite;

// Insets are distances in from each edge, not a rect: a cap rect x, y, w, h in a W x H image is
// expected as x, y, W - x - w, H - y - h. Rect(12, 10, 20, 20) in 90 x 60 would read 12, 10, 58,
// 30.
void expectInsets(const Scale9Sprite* sprite, float left, float top, float right, float bottom)
{
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), left);
    EXPECT_FLOAT_EQ(sprite->getInsetTop(), top);
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), right);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), bottom);
}

class Scale9SpriteTest : public UiSceneFixture {
protected:
    // An untextured 90 x 60 image, optionally trimmed to a smaller texture rect.
    static Scale9Sprite* image(const Size& trimmed = Size(90, 60))
    {
        Scale9Sprite* sprite = Scale9Sprite::create();
        // The last size is the untrimmed one. It stays 90 x 60 whatever the trim, so cap insets
        // keep the same reference while the texture rect shrinks.
        sprite->setTextureRectRotated(Rect(Vec2(0, 0), trimmed), false, Size(90, 60));
        return sprite;
    }

    // The centre rect passes through normalised coordinates, so compare within rounding.
    static void expectCentre(const Scale9Sprite* sprite, const Rect& expected)
    {
        const Rect centre = sprite->getCenterRect();
        EXPECT_NEAR(centre.origin.x, expected.origin.x, 1e-4);
        EXPECT_NEAR(centre.origin.y, expected.origin.y, 1e-4);
        EXPECT_NEAR(centre.size.width, expected.size.width, 1e-4);
        EXPECT_NEAR(centre.size.height, expected.size.height, 1e-4);
    }

};

TEST_F(Scale9SpriteTest, ZeroInsetsCutIntoThirds)
{
    Scale9Sprite* sprite = image();
    // An all-zero cap rect counts as none chosen, so the image is split evenly: 90 / 3 = 30 across
    // and 60 / 3 = 20 down.
    sprite->setCapInsets(Rect());
    expectInsets(sprite, 30, 20, 30, 20);
    expectCentre(sprite, Rect(30, 20, 30, 20));
}

TEST_F(Scale9SpriteTest, OutOfRangeInsetsAreCorrectedNotRejected)
{
    Scale9Sprite* sprite = image();
    // An origin outside the image falls back to 0 and an oversized extent to 1, which leaves 90 -
    // 0 - 1 = 89 on the right and 60 - 0 - 1 = 59 at the bottom.
    sprite->setCapInsets(Rect(100, 70, 200, 200));
    expectInsets(sprite, 0, 0, 89, 59);
    // Each value is corrected by itself: the width of 200 becomes 1, giving 90 - 10 - 1 = 79,
    // while the fitting height of 20 is kept, giving 60 - 5 - 20 = 35.
    sprite->setCapInsets(Rect(10, 5, 200, 20));
    expectInsets(sprite, 10, 5, 79, 35);
}

TEST_F(Scale9SpriteTest, TrimmedFrameShiftsAndClampsTheCentre)
{
    Scale9Sprite* sprite = image(Size(60, 40));
    // Half the trimmed-away size comes off: (15, 10).
    sprite->setCapInsets(Rect());
    // The thirds are taken from the untrimmed image, (30, 20, 30, 20), and only then shifted; the
    // size still fits into 60 x 40 and is unchanged.
    expectCentre(sprite, Rect(15, 10, 30, 20));
    // A cap reaching past the trimmed picture is clamped to it.
    sprite->setCapInsets(Rect(5, 5, 80, 50));
    // Shifted by (15, 10), this cap spans -10 to 70 across and -5 to 45 down, so both ends are cut
    // on both axes.
    expectCentre(sprite, Rect(0, 0, 60, 40));
}

TEST_F(Scale9SpriteTest, SimpleStretchesWholeAndSliceRestoresInsets)
{
    Scale9Sprite* sprite = image();
    sprite->setCapInsets(Rect(10, 10, 20, 20));
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // A centre covering the full 0 to 1 range leaves no fixed borders, so the whole picture
    // stretches.
    EXPECT_EQ(sprite->getCenterRectNormalized(), Rect(0, 0, 1, 1));
    // Insets given while simple are kept but not applied.
    sprite->setCapInsets(Rect(12, 10, 20, 20));
    EXPECT_EQ(sprite->getCenterRectNormalized(), Rect(0, 0, 1, 1));
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    // The left edge of 12 rather than 10 shows that the latest insets were remembered, not those
    // in force when slicing was switched off.
    expectCentre(sprite, Rect(12, 10, 20, 20));
}

using Scale9SpriteImageTest = ImageFrameFixture;

// Both ways of loading a nine-patch must take the insets marked in the picture over the ones
// passed in, and the sprite must hold on to them through a later initialiser.
TEST_F(Scale9SpriteImageTest, NinePatchFramesUseTheirParsedInsetsForGood)
{
    const std::string& panel = kPanelImage;
    const std::string& corners = kCornersImage;
    // A sheet whose frame name, not its file, marks the nine-patch: the insets are the frame's.
    const tilvan::test::TempDir folder;
    // The copy's name lacks the nine-patch suffix, so detection in the sheet case can rest only on
    // the frame name.
    const std::string sheetImage = folder / "nine_patch_sheet.png";
    std::filesystem::copy_file(panel, sheetImage, std::filesystem::copy_options::overwrite_existing);
    Texture2D* sheet = director->getTextureCache()->addImage(sheetImage);
    ASSERT_NE(sheet, nullptr);
    // The 14 x 14 frame still includes the marker border; the usable picture is 12 x 12.
    ValueMap entry{{"x", Value(0)},          {"y", Value(0)},
                   {"width", Value(14)},     {"height", Value(14)},
                   {"originalWidth", Value(14)}, {"originalHeight", Value(14)}};
    // The frame has to be registered before the loop, since the second case looks it up by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
        {{"frames", Value(ValueMap{{"knob.9.png", Value(entry)}})}, {"metadata", Value(ValueMap{{"format", Value(0)}})}},
        sheet, "sheet.plist");

    const Rect given(2, 2, 8, 8);
    const struct {
        const char* what;
        std::function<bool(Scale9Sprite*)> load;
    } cases[] = {
        {"image file", [&](Scale9Sprite* s) { return s->initWithFile(given, panel); }},
        {"sheet frame", [&](Scale9Sprite* s) { return s->initWithSpriteFrameName("knob.9.png", given); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Scale9Sprite* sprite = Scale9Sprite::create();
        ASSERT_TRUE(each.load(sprite));
        EXPECT_TRUE(sprite->isNinePatchImage());
        // The marker border is left out: in by 1.3, two smaller.
        const Rect rect = sprite->getTextureRect();
        EXPECT_FLOAT_EQ(rect.origin.x, 1.3f);
        EXPECT_FLOAT_EQ(rect.origin.y, 1.3f);
        EXPECT_EQ(rect.size, Size(12, 12));
        // The given cap would read 2, 2, 2, 2 in a 12 x 12 picture, so these uneven values can
        // only come from the markers.
        expectInsets(sprite, 5, 5, 3, 3);

        // Once parsed, insets handed to a later initialiser do not replace them.
        ASSERT_TRUE(sprite->initWithFile(given, corners));
        // The texture rect does follow the new file, starting at 0 because that picture has no
        // marker border; only the flag and the insets carry over.
        EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 12, 12));
        EXPECT_TRUE(sprite->isNinePatchImage());
        expectInsets(sprite, 5, 5, 3, 3);
    }

    Scale9Sprite* plain = Scale9Sprite::create();
    // The control case: on a sprite that never held a nine-patch, the same call applies the given
    // cap, 12 - 2 - 8 = 2 on the far sides.
    ASSERT_TRUE(plain->initWithFile(given, corners));
    EXPECT_FALSE(plain->isNinePatchImage());
    expectInsets(plain, 2, 2, 2, 2);
}

// Rects, offsets and untrimmed sizes are given in points and reach the frame in pixels.
TEST_F(Scale9SpriteImageTest, SpriteEntryPointsMakeFramesInPixels)
{
    Sprite* source = Sprite::createWithFile(kCornersImage);
    ASSERT_NE(source, nullptr);
    // With two pixels to a point, a value that skipped the conversion, or went through it twice,
    // shows up as a mismatch.
    director->setContentScaleFactor(2.0f);
    const Rect rect(1, 2, 4, 3);
    const Vec2 offset(1, -0.5f);
    const Size untrimmed(6, 5);
    const struct {
        const char* what;
        std::function<bool(Scale9Sprite*)> build;
        bool rotated;
        Vec2 offset;
        Size untrimmed;
    } cases[] = {
        {"init", [&](Scale9Sprite* s) { return s->init(source, rect, Rect()); }, false, Vec2::ZERO, rect.size},
        {"init rotated", [&](Scale9Sprite* s) { return s->init(source, rect, true, Rect()); }, true, Vec2::ZERO,
         rect.size},
        {"init trimmed", [&](Scale9Sprite* s) { return s->init(source, rect, false, offset, untrimmed, Rect()); },
         false, offset, untrimmed},
        {"update rotated", [&](Scale9Sprite* s) { return s->updateWithSprite(source, rect, true, Rect()); }, true,
         Vec2::ZERO, rect.size},
        {"update trimmed",
         [&](Scale9Sprite* s) { return s->updateWithSprite(source, rect, false, offset, untrimmed, Rect()); },
         false, offset, untrimmed},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Scale9Sprite* sprite = Scale9Sprite::create();
        ASSERT_TRUE(each.build(sprite));
        const SpriteFrame* frame = sprite->getSpriteFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getTexture(), source->getTexture());
        // Rect (1, 2, 4, 3) doubles to (2, 4, 8, 6), and a rotated frame is expected to hold the
        // same unswapped width and height.
        EXPECT_EQ(frame->getRectInPixels(), Rect(2, 4, 8, 6));
        EXPECT_EQ(frame->isRotated(), each.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), each.offset * 2);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(each.untrimmed.width * 2, each.untrimmed.height * 2));
        // The content size stays in points and is the untrimmed size, not the trimmed rect's.
        EXPECT_EQ(sprite->getContentSize(), each.untrimmed);
    }
    // Back to one pixel per point, so that the checks below can read the same numbers in points
    // and pixels.
    director->setContentScaleFactor(1.0f);

    // A zero rect is the whole texture; without a sprite the image is untextured.
    Scale9Sprite* whole = Scale9Sprite::create();
    ASSERT_TRUE(whole->init(source, Rect(), Rect()));
    EXPECT_EQ(whole->getSpriteFrame()->getRectInPixels(), Rect(0, 0, 12, 12));
    // No cap was given, so the 12 x 12 texture is cut into thirds of 4.
    expectInsets(whole, 4, 4, 4, 4);
    Scale9Sprite* bare = Scale9Sprite::create();
    ASSERT_TRUE(bare->init(nullptr, Rect(0, 0, 9, 6), false, Rect(3, 2, 3, 2)));
    EXPECT_EQ(bare->getTextureRect(), Rect(0, 0, 9, 6));
    expectInsets(bare, 3, 2, 3, 2);
}

// The trimmed picture sits off centre by the frame's offset (y up), while cap insets count
// from the top: +ox moves the centre left within the trimmed picture, +oy moves it down.
TEST_F(Scale9SpriteImageTest, TrimOffsetsShiftTheCentreByTheirSigns)
{
    Sprite* source = Sprite::createWithFile(kCornersImage);
    ASSERT_NE(source, nullptr);
    const struct {
        Vec2 offset;
        Rect centre;
    } cases[] = {
        {Vec2(0, 0), Rect(15, 10, 30, 20)},
        {Vec2(3, 2), Rect(12, 12, 30, 20)},
        {Vec2(-3, -2), Rect(18, 8, 30, 20)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.offset.x << ", " << each.offset.y);
        Scale9Sprite* sprite = Scale9Sprite::create();
        // Only geometry is checked here, so the rect may exceed the small source picture. The
        // thirds centre (30, 20) less half the trim (15, 10) gives (15, 10); offset (3, 2) then
        // makes it 15 - 3 = 12 and 10 + 2 = 12.
        ASSERT_TRUE(sprite->init(source, Rect(0, 0, 60, 40), false, each.offset, Size(90, 60), Rect()));
        // Insets refer to the untrimmed 90 x 60, so the offset leaves them alone and moves only
        // the centre rect.
        expectInsets(sprite, 30, 20, 30, 20);
        const Rect centre = sprite->getCenterRect();
        EXPECT_NEAR(centre.origin.x, each.centre.origin.x, 1e-4);
        EXPECT_NEAR(centre.origin.y, each.centre.origin.y, 1e-4);
        EXPECT_NEAR(centre.size.width, each.centre.size.width, 1e-4);
        EXPECT_NEAR(centre.size.height, each.centre.size.height, 1e-4);
    }
}

} // namespace
} // namespace engine::test
