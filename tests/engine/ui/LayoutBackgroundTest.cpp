// Layout background colours drawn by the director's frames on the headless device.
#include <gtest/gtest.h>

#include "engine/base/Color4B.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

using ui::Layout;
using Background = Layout::BackgroundColorType;

const Pixel kRed{255, 0, 0, 255};

class LayoutBackgroundTest : public SceneFrameFixture {
protected:
    // A 32 x 32 layout at (16, 32) over black.
    Layout* showLayout()
    {
        scene = Scene::create();
        scene->addChild(LayerColor::createWithColor(Color4B(0, 0, 0, 255)));
        Layout* layout = Layout::create();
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

    layout->setContentSize(Size(16, 8));
    frame();
    EXPECT_EQ(readDrawable().count(kRed), 16 * 8) << "the layer takes the new size";

    layout->setBackgroundColorOpacity(0);
    frame();
    EXPECT_EQ(readDrawable().count(kRed), 0);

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
    const Pixel bottom = down.at(32, kTopRow + 31);
    EXPECT_GT(top[0], 220);
    EXPECT_LT(top[1], 35);
    EXPECT_LT(bottom[0], 35);
    EXPECT_GT(bottom[1], 220);
    EXPECT_EQ(down.at(8, kTopRow + 16), (Pixel{0, 0, 0, 255})) << "nothing beside the layout";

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

    layout->setBackgroundColorOpacity(255);
    copy->setBackgroundColorOpacity(255);
    copy->setPosition(Vec2(16, 0));
    scene->addChild(copy);
    EXPECT_EQ(show(scene).count(kRed), 2 * 32 * 32) << "the copy draws its own background";
}

} // namespace
} // namespace engine::test
