#include <gtest/gtest.h>

#include "engine/base/Color4B.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

class LetterboxTest : public SceneFrameFixture {};

// A picture kept whole in a frame of another shape: the design area shrinks to fit and bars
// are left beside it, which no camera draws. The frame held white before (a stale picture);
// the bars come out opaque black and the picture exactly as the scene draws it, in every
// frame. Read-backs come top row first.
TEST_F(LetterboxTest, BarsBesideAContainedPictureAreOpaqueBlackAndThePictureIsUntouched)
{
    const Pixel white = {255, 255, 255, 255};
    const Pixel red = {255, 0, 0, 255};
    const Pixel black = {0, 0, 0, 255};
    const struct {
        float designWidth, designHeight;
        int left, top, width, height;  // the picture in the 64 x 96 frame
    } cases[] = {
        {64, 64, 0, 16, 64, 64},  // bars above and below
        {32, 96, 16, 0, 32, 96},  // bars left and right
        {16, 12, 0, 24, 64, 48},  // scaled up
    };
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.designWidth << "x" << c.designHeight);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::STRETCH);
        scene->removeAllChildren();
        scene->addChild(LayerColor::createWithColor(Color4B(255, 255, 255, 255)));
        frame();
        ASSERT_EQ(readDrawable().count(white), kWidth * kHeight);

        view->setDesignResolutionSize(c.designWidth, c.designHeight, ResolutionPolicy::CONTAIN);
        scene->removeAllChildren();
        scene->addChild(LayerColor::createWithColor(Color4B(255, 0, 0, 255)));
        for (int repeat = 0; repeat < 2; ++repeat) {
            frame();
            const Image image = readDrawable();
            const int picture = c.width * c.height;
            EXPECT_EQ(image.countInside(red, c.left, c.top, c.width, c.height), picture);
            EXPECT_EQ(image.count(black), kWidth * kHeight - picture);
        }
    }
}

}  // namespace
}  // namespace engine::test
