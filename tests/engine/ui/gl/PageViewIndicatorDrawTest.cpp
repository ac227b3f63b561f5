// A page view's dots drawn by the director's frames on the headless device and read back.
#include <gtest/gtest.h>

#include "engine/base/Color4B.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

using ui::PageView;

class PageViewIndicatorDrawTest : public SceneFrameFixture {
protected:
    // The frame's window size would otherwise outlive the test and move later tests' touches.
    void TearDown() override
    {
        SceneFrameFixture::TearDown();
        Director::getInstance()->setWinSizeInPoints(Size(0.0f, 0.0f));
    }
};

// Two pages of a view the frame's size, their dots unscaled and touching along the bottom edge:
// the first dot is under the blue marker from x 0 to 32, the second a plain white disc from
// 32 to 64, each 32 high with a smoothed rim and clear corners.
TEST_F(PageViewIndicatorDrawTest, DotsShowAsDiscsWithTheCurrentPageMarked)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::createWithColor(Color4B(0, 0, 0, 255)));
    PageView* view = PageView::create();
    view->setAnchorPoint(Vec2(0, 0));
    view->setContentSize(Size(kWidth, kHeight));
    for (int i = 0; i < 2; ++i) {
        view->addChild(ui::Widget::create());
    }
    view->setIndicatorEnabled(true);
    view->setIndicatorIndexNodesScale(1.0f);
    view->setIndicatorSpaceBetweenIndexNodes(0.0f);
    view->setIndicatorPositionAsAnchorPoint(Vec2(0.5f, 0.0f));
    scene->addChild(view);

    const Image image = show(scene);
    const Pixel kWhite{255, 255, 255, 255};
    const Pixel kMarker{100, 100, 255, 255};
    const Pixel kBlack{0, 0, 0, 255};
    constexpr int kTop = kHeight - 32;
    EXPECT_EQ(image.at(48, kTop + 16), kWhite);
    EXPECT_EQ(image.at(16, kTop + 16), kMarker);
    EXPECT_EQ(image.count(kWhite), image.countInside(kWhite, 32, kTop, 32, 32)) << "white only in the second dot";
    EXPECT_EQ(image.count(kMarker), image.countInside(kMarker, 0, kTop, 32, 32));
    // A radius-15 disc covers about 707 pixels; its rim is neither full nor empty.
    EXPECT_GT(image.count(kWhite), 600);
    EXPECT_LT(image.count(kWhite), 707);
    EXPECT_GT(image.count(kMarker), 600);
    for (const auto& [x, y] : {std::pair{32, kTop}, std::pair{63, kTop}, std::pair{32, kHeight - 1}}) {
        EXPECT_EQ(image.at(x, y), kBlack) << x << ", " << y;
    }
    const Pixel rim = image.at(32 + 12, kTop + 1);
    EXPECT_GT(rim[0], 0);
    EXPECT_LT(rim[0], 255) << "a smoothed edge";

    view->jumpToRight();
    frame();
    const Image turned = readDrawable();
    EXPECT_EQ(turned.at(16, kTop + 16), kWhite);
    EXPECT_EQ(turned.at(48, kTop + 16), kMarker) << "the marker follows the page";
}

} // namespace
} // namespace engine::test
