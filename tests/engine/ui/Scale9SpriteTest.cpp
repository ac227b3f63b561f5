#include <gtest/gtest.h>

#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::Scale9Sprite;

class Scale9SpriteTest : public UiSceneFixture {
protected:
    // An untextured 90 x 60 image, optionally trimmed to a smaller texture rect.
    static Scale9Sprite* image(const Size& trimmed = Size(90, 60))
    {
        Scale9Sprite* sprite = Scale9Sprite::create();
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

    static void expectInsets(const Scale9Sprite* sprite, float left, float top, float right, float bottom)
    {
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), left);
        EXPECT_FLOAT_EQ(sprite->getInsetTop(), top);
        EXPECT_FLOAT_EQ(sprite->getInsetRight(), right);
        EXPECT_FLOAT_EQ(sprite->getInsetBottom(), bottom);
    }
};

TEST_F(Scale9SpriteTest, ZeroInsetsCutIntoThirds)
{
    Scale9Sprite* sprite = image();
    sprite->setCapInsets(Rect());
    expectInsets(sprite, 30, 20, 30, 20);
    expectCentre(sprite, Rect(30, 20, 30, 20));
}

TEST_F(Scale9SpriteTest, OutOfRangeInsetsAreCorrectedNotRejected)
{
    Scale9Sprite* sprite = image();
    sprite->setCapInsets(Rect(100, 70, 200, 200));
    expectInsets(sprite, 0, 0, 89, 59);
    sprite->setCapInsets(Rect(10, 5, 200, 20));
    expectInsets(sprite, 10, 5, 79, 35);
}

TEST_F(Scale9SpriteTest, TrimmedFrameShiftsAndClampsTheCentre)
{
    Scale9Sprite* sprite = image(Size(60, 40));
    // Half the trimmed-away size comes off: (15, 10).
    sprite->setCapInsets(Rect());
    expectCentre(sprite, Rect(15, 10, 30, 20));
    // A cap reaching past the trimmed picture is clamped to it.
    sprite->setCapInsets(Rect(5, 5, 80, 50));
    expectCentre(sprite, Rect(0, 0, 60, 40));
}

TEST_F(Scale9SpriteTest, SimpleStretchesWholeAndSliceRestoresInsets)
{
    Scale9Sprite* sprite = image();
    sprite->setCapInsets(Rect(10, 10, 20, 20));
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getCenterRectNormalized(), Rect(0, 0, 1, 1));
    // Insets given while simple are kept but not applied.
    sprite->setCapInsets(Rect(12, 10, 20, 20));
    EXPECT_EQ(sprite->getCenterRectNormalized(), Rect(0, 0, 1, 1));
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    expectCentre(sprite, Rect(12, 10, 20, 20));
}

} // namespace
} // namespace engine::test
