// Layout backgrounds drawn by the director's frames on the headless device.
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Color4B.h"
#include "engine/content/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/ImageFrameFixture.h"

namespace engine::test {
namespace {

using ui::Layout;
using ui::Scale9Sprite;
using Background = Layout::BackgroundColorType;

const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kBlue{0, 0, 255, 255};

class LayoutBackgroundTest : public ImageFrameFixture {
protected:
    // The image is not among the ordinary children, so the protected ones are searched. Null means
    // that no image has been made; a plain colour background does not count as one.
    static Scale9Sprite* backgroundImage(const Layout* layout)
    {
        for (Node* child : layout->getProtectedChildren()) {
            if (auto* image = dynamic_cast<Scale9Sprite*>(child)) {
                return image;
            }
        }
        return nullptr;
    }

    // Red 4 x 4 corners at the four corners of a w x h layout at (16, 32), and nowhere else.
    static void expectCornersAt(const Image& frame, int w, int h)
    {
        // Nodes measure y upwards from the bottom, frames count rows from the top. For h = 32 this
        // is kHeight - 64, the same as kTopRow; for h = 16 it is kHeight - 48.
        const int top = kHeight - 32 - h;
        for (int x : {16, 16 + w - 4}) {
            for (int y : {top, top + h - 4}) {
                EXPECT_EQ(frame.countInside(kRed, x, y, 4, 4), 16) << "corner at " << x << ", " << y;
            }
        }
        // Four corners of 16 pixels make 64. More red anywhere would mean that a corner was
        // stretched or drawn twice.
        EXPECT_EQ(frame.count(kRed), 4 * 16);
    }

    // A 32 x 32 layout at (16, 32) over black.
    Layout* showLayout()
    {
        scene = Scene::create();
        scene->addChild(LayerColor::createWithColor(Color4B(0, 0, 0, 255)));
        Layout* layout = Layout::create();
        // With the anchor at the lower left, the position is the layout's lower left corner, which
        // the pixel positions in the tests count on.
        layout->setAnchorPoint(Vec2(0, 0));
        layout->setPosition(Vec2(16, 32));
        layout->setContentSize(Size(32, 32));
        scene->addChild(layout);
        return layout;
    }

    static constexpr int kTopRow = kHeight - 64;  // the layout's top edge, counted from the top
    Scene* scene = nullptr;
};

TEST_F(LayoutBackgroundTest, SolidColourFillsTheLayoutAndFollowsItsSize)
{
    Layout* layout = showLayout();
    layout->setBackgroundColor(Color3B(255, 0, 0));
    layout->setBackgroundColorType(Background::SOLID);
    const Image filled = show(scene);
    EXPECT_EQ(filled.countInside(kRed, 16, kTopRow, 32, 32), 32 * 32);
    EXPECT_EQ(filled.count(kRed), 32 * 32);

    // Only the size changes, with no background setter called again: the red must shrink from 1024
    // pixels to 128 by itself.
    layout->setContentSize(Size(16, 8));
    frame();
    EXPECT_EQ(readDrawable().count(kRed), 16 * 8) << "the layer takes the new size";

    layout->setBackgroundColorOpacity(0);
    frame();
    EXPECT_EQ(readDrawable().count(kRed), 0);

    // Opacity goes back to full first. Otherwise the missing red would come from the opacity of
    // zero and say nothing about NONE.
    layout->setBackgroundColorOpacity(255);
    layout->setBackgroundColorType(Background::NONE);
    frame();
    EXPECT_EQ(readDrawable().count(kRed), 0) << "no background left behind";
}

TEST_F(LayoutBackgroundTest, GradientRunsAlongItsVector)
{
    Layout* layout = showLayout();
    layout->setBackgroundColor(Color3B(255, 0, 0), Color3B(0, 255, 0));
    layout->setBackgroundColorType(Background::GRADIENT);
    const Image down = show(scene);
    // The default vector points down: the start colour at the top, the end colour at the bottom.
    const Pixel top = down.at(32, kTopRow);
    // Over 32 rows the colour moves about 8 levels a row, so the first and last rows are close to
    // the pure colours but need not equal them. The limits of 220 and 35 leave room for that.
    const Pixel bottom = down.at(32, kTopRow + 31);
    EXPECT_GT(top[0], 220);
    EXPECT_LT(top[1], 35);
    EXPECT_LT(bottom[0], 35);
    EXPECT_GT(bottom[1], 220);
    EXPECT_EQ(down.at(8, kTopRow + 16), (Pixel{0, 0, 0, 255})) << "nothing beside the layout";

    // Turning the vector round swaps the ends: the end colour is now at the top and the start
    // colour at the bottom.
    layout->setBackgroundColorVector(Vec2(0, 1));
    frame();
    const Image up = readDrawable();
    EXPECT_LT(up.at(32, kTopRow)[0], 35);
    EXPECT_GT(up.at(32, kTopRow + 31)[0], 220);
}

TEST_F(LayoutBackgroundTest, CloneKeepsTheBackground)
{
    Layout* layout = showLayout();
    layout->setBackgroundColor(Color3B(255, 0, 0));
    // The single colour and the gradient pair are kept apart. The pair must not overwrite the red
    // set before it, and the clone has to carry all three colours even though SOLID uses only one.
    layout->setBackgroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    layout->setBackgroundColorVector(Vec2(1, 0));
    layout->setBackgroundColorOpacity(128);
    layout->setBackgroundColorType(Background::SOLID);
    auto* copy = dynamic_cast<Layout*>(layout->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBackgroundColorType(), Background::SOLID);
    EXPECT_EQ(copy->getBackgroundColor(), Color3B(255, 0, 0));
    EXPECT_EQ(copy->getBackgroundStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackgroundEndColor(), Color3B(4, 5, 6));
    EXPECT_EQ(copy->getBackgroundColorVector(), Vec2(1, 0));
    EXPECT_EQ(copy->getBackgroundColorOpacity(), 128);

    // At opacity 128 the red would blend with the black below and no pixel would equal kRed, so
    // both are made opaque before counting.
    layout->setBackgroundColorOpacity(255);
    copy->setBackgroundColorOpacity(255);
    // The copy fills y 0 to 32 and the original y 32 to 64. They touch without overlapping, so the
    // red areas add up to 2 * 1024.
    copy->setPosition(Vec2(16, 0));
    scene->addChild(copy);
    EXPECT_EQ(show(scene).count(kRed), 2 * 32 * 32) << "the copy draws its own background";
}

TEST_F(LayoutBackgroundTest, NineSliceImageStretchesOverTheLayoutKeepingItsCorners)
{
    Layout* layout = showLayout();
    // Insets given before the image are the ones it is cut by.
    layout->setBackgroundImageNineSlice(true);
    // The rectangle is the middle part of the 12 x 12 image: 4 pixels in from the left and top and
    // 4 wide and high, which leaves 4 on the far sides too. The cuts fall on the borders between
    // the image's colours.
    layout->setBackgroundImageCapInsets(Rect(4, 4, 4, 4));
    layout->setBackgroundImage(kCornersImage);
    const Image stretched = show(scene);
    expectCornersAt(stretched, 32, 32);
    EXPECT_EQ(stretched.at(16 + 1, kTopRow + 16), kGreen) << "left edge";
    EXPECT_EQ(stretched.at(16 + 16, kTopRow + 1), kGreen) << "top edge";
    // The blue centre spans 24 x 24 pixels here. Only the inner 16 x 16 is counted, which stays 4
    // pixels clear of the edges, where colours may mix.
    EXPECT_EQ(stretched.countInside(kBlue, 16 + 8, kTopRow + 8, 16, 16), 16 * 16) << "centre";

    // The layout is made smaller without touching the image: the edges and the centre give way and
    // the corners stay 4 x 4.
    layout->setContentSize(Size(24, 16));
    frame();
    expectCornersAt(readDrawable(), 24, 16);
}

TEST_F(LayoutBackgroundTest, ImageTakesTheLayoutSizeOnlyWhenNineSlice)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(32, 32));
    layout->setBackgroundImage("");
    EXPECT_EQ(backgroundImage(layout), nullptr) << "an empty name makes no image";

    // There is no image yet to take these, so the layout has to remember them and apply them when
    // it makes one.
    layout->setBackgroundImageColor(Color3B(10, 20, 30));
    layout->setBackgroundImageOpacity(40);
    layout->setBackgroundImage(kCornersImage);
    Scale9Sprite* image = backgroundImage(layout);
    ASSERT_NE(image, nullptr);
    // A negative order draws the image behind the layout's ordinary children.
    EXPECT_EQ(image->getZOrder(), -1);
    EXPECT_EQ(image->getTag(), -1);
    EXPECT_EQ(image->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(image->getOpacity(), 40);
    EXPECT_EQ(layout->getBackgroundImageTextureSize(), Size(12, 12));
    // Without nine-slice the image keeps its own size and is centred: half of 32 x 32 is (16, 16).
    // After the resize to 40 x 20 below, only the position follows.
    EXPECT_EQ(image->getContentSize(), Size(12, 12));
    EXPECT_EQ(image->getPosition(), Vec2(16, 16));

    layout->setBackgroundImage("");
    EXPECT_EQ(backgroundImage(layout), image);
    EXPECT_EQ(image->getTexture()->getPixelsWide(), 12) << "an empty name keeps the image";

    layout->setContentSize(Size(40, 20));
    EXPECT_EQ(image->getContentSize(), Size(12, 12));
    EXPECT_EQ(image->getPosition(), Vec2(20, 10));
    // The switch acts at once in both directions. Turning it on gives the image the layout's
    // current size, and turning it off brings back the 12 x 12 of the picture.
    layout->setBackgroundImageNineSlice(true);
    EXPECT_EQ(image->getContentSize(), Size(40, 20));
    layout->setContentSize(Size(50, 30));
    EXPECT_EQ(image->getContentSize(), Size(50, 30));
    EXPECT_EQ(image->getPosition(), Vec2(25, 15));
    layout->setBackgroundImageNineSlice(false);
    EXPECT_EQ(image->getContentSize(), Size(12, 12));
}

TEST_F(LayoutBackgroundTest, NinePatchImageKeepsItsOwnInsets)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(32, 32));
    layout->setBackgroundImage(kPanelImage);
    layout->setBackgroundImageNineSlice(true);
    layout->setBackgroundImageCapInsets(Rect(1, 1, 2, 2));
    Scale9Sprite* image = backgroundImage(layout);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isNinePatchImage());
    EXPECT_EQ(layout->getBackgroundImageTextureSize(), Size(12, 12)) << "the border is not part of the picture";
    // The marks start at image pixel 5, so five pixels lie to the left of them and five above. The
    // cap insets set on the layout would have given 1 for both.
    EXPECT_FLOAT_EQ(image->getInsetLeft(), 5);
    EXPECT_FLOAT_EQ(image->getInsetTop(), 5);
}

TEST_F(LayoutBackgroundTest, CloneKeepsTheBackgroundImage)
{
    Layout* layout = showLayout();
    layout->setBackgroundImageNineSlice(true);
    layout->setBackgroundImage(kCornersImage);
    // Here the insets come after the image, the other order from the stretching test, and the
    // clone must still get them.
    layout->setBackgroundImageCapInsets(Rect(4, 4, 4, 4));
    auto* copy = dynamic_cast<Layout*>(layout->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBackgroundImageNineSlice());
    EXPECT_EQ(copy->getBackgroundImageCapInsets(), Rect(4, 4, 4, 4));
    EXPECT_EQ(copy->getBackgroundImageTextureSize(), Size(12, 12));
    ASSERT_NE(backgroundImage(copy), nullptr);
    // Each layout needs a sprite of its own, since a node can have only one parent.
    EXPECT_NE(backgroundImage(copy), backgroundImage(layout));

    copy->setPosition(Vec2(16, 0));
    scene->addChild(copy);
    const Image both = show(scene);
    EXPECT_EQ(both.count(kRed), 2 * 4 * 16) << "the copy draws its own corners";
    // The copy stands at y = 0, so its lower left corner takes up the last four rows of the frame.
    // This ties half of the red counted above to the copy.
    EXPECT_EQ(both.countInside(kRed, 16, kHeight - 4, 4, 4), 16);
}

} // namespace
} // namespace engine::test
