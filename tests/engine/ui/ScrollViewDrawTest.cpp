// A clipped scroll view drawn by the director's frames on the headless device and read back.
#include <gtest/gtest.h>

#include <functional>

#include "engine/content/DrawNode.h"
#include "engine/base/Color4B.h"
#include "engine/core/FrameChanges.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewBar.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

using ui::Layout;
using ui::ScrollView;
using ui::ScrollViewBar;

const Pixel kUpperHalf{255, 0, 0, 255};
const Pixel kLowerHalf{0, 255, 0, 255};

DrawNode* solid(float x0, float y0, float x1, float y1, const Color4F& color)
{
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), color);
    return node;
}

class ScrollViewDrawTest : public SceneFrameFixture,
                           public ::testing::WithParamInterface<Layout::ClippingType> {
protected:
    // A 32 x 32 window at (16, 32) onto a 32 x 64 container whose upper half is red and lower
    // half green; both colours spill far past the container, so only the clipping keeps them in.
    ScrollView* addView(Scene* scene)
    {
        scene->addChild(LayerColor::createWithColor(Color4B(0, 0, 0, 255)));
        ScrollView* view = ScrollView::create();
        view->setScrollBarEnabled(false);
        view->setClippingType(GetParam());
        view->setAnchorPoint(Vec2(0, 0));
        view->setPosition(Vec2(16, 32));
        view->setContentSize(Size(32, 32));
        view->setInnerContainerSize(Size(32, 64));
        view->addChild(solid(-100, 32, 132, 300, Color4F(1, 0, 0, 1)));
        view->addChild(solid(-100, -300, 132, 32, Color4F(0, 1, 0, 1)));
        scene->addChild(view);
        return view;
    }
};

TEST_P(ScrollViewDrawTest, ShowsOnlyTheScrolledWindowOfTheContent)
{
    Scene* scene = Scene::create();
    ScrollView* view = addView(scene);

    const Image top = show(scene);
    ASSERT_EQ(top.width, kWidth);
    constexpr int kTopRow = kHeight - 64;  // the window's top edge, counted from the top
    EXPECT_EQ(top.countInside(kUpperHalf, 16, kTopRow, 32, 32), 32 * 32) << "the top of the content shows";
    EXPECT_EQ(top.count(kUpperHalf), 32 * 32) << "nothing drawn outside the window";
    EXPECT_EQ(top.count(kLowerHalf), 0);

    view->jumpToBottom();
    frame();
    const Image bottom = readDrawable();
    EXPECT_EQ(bottom.countInside(kLowerHalf, 16, kTopRow, 32, 32), 32 * 32);
    EXPECT_EQ(bottom.count(kLowerHalf), 32 * 32);
    EXPECT_EQ(bottom.count(kUpperHalf), 0);

    view->jumpToPercentVertical(50.0f);
    frame();
    const Image middle = readDrawable();
    EXPECT_EQ(middle.countInside(kUpperHalf, 16, kTopRow, 32, 16), 32 * 16);
    EXPECT_EQ(middle.countInside(kLowerHalf, 16, kTopRow + 16, 32, 16), 32 * 16);
    EXPECT_EQ(middle.count(kUpperHalf) + middle.count(kLowerHalf), 32 * 32);
}

// A scroll view at rest leaves its frames undrawn, as every still screen does: the code its
// clip runs while drawing tells the frame's record what it depends on. A scroll, and a move of
// the whole view (a new clip), are drawn on their frame and show what drawing every frame shows.
TEST_P(ScrollViewDrawTest, AViewAtRestIsLeftUndrawnAndEachScrollIsDrawn)
{
    FrameChanges& changes = FrameChanges::getInstance();
    Scene* scene = Scene::create();
    ScrollView* view = addView(scene);
    show(scene);
    frame();
    EXPECT_FALSE(changes.wasLastFrameDrawn()) << "nothing moved";

    constexpr int kTopRow = kHeight - 64;
    struct Change {
        const char* what;
        std::function<void()> apply;
        int left;
        int top;
        Pixel shown;
    };
    const Change cases[] = {
        {"scrolled to the bottom", [view] { view->jumpToBottom(); }, 16, kTopRow, kLowerHalf},
        {"the view moved", [view] { view->setPosition(Vec2(24, 40)); }, 24, kTopRow - 8, kLowerHalf},
        {"scrolled to the top", [view] { view->jumpToTop(); }, 24, kTopRow - 8, kUpperHalf},
    };
    for (const Change& change : cases) {
        change.apply();
        frame();
        EXPECT_TRUE(changes.wasLastFrameDrawn()) << change.what;
        const Image shown = readDrawable();
        EXPECT_EQ(shown.countInside(change.shown, change.left, change.top, 32, 32), 32 * 32) << change.what;
        EXPECT_EQ(shown.count(change.shown), 32 * 32) << change.what << ": drawn outside the window";
        frame();
        EXPECT_FALSE(changes.wasLastFrameDrawn()) << change.what << ": nothing moved since";
        EXPECT_EQ(readDrawable().bytes, shown.bytes) << change.what;
    }
}

class ScrollBarDrawTest : public SceneFrameFixture {};

// A 64 x 96 view over a container twice as high, its top shown: the bar is 28 long, from y 48
// to 76, centred 20 in from the right edge, with half-disc caps 6 high at both ends.
TEST_F(ScrollBarDrawTest, BarIsDrawnTwelveWideAtItsPlace)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::createWithColor(Color4B(0, 0, 0, 255)));
    ScrollView* view = ScrollView::create();
    view->setAnchorPoint(Vec2(0, 0));
    view->setContentSize(Size(kWidth, kHeight));
    view->setInnerContainerSize(Size(kWidth, 2 * kHeight));
    scene->addChild(view);
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getWidth(), 12.0f);
    bar->setColor(Color3B(255, 255, 255));
    bar->setOpacity(255);
    bar->update(1.0f);
    bar->setAutoHideEnabled(false);

    const Image image = show(scene);
    const Pixel kWhite{255, 255, 255, 255};
    const int middleRow = kHeight - 1 - 62;
    EXPECT_EQ(image.countInside(kWhite, 0, middleRow, kWidth, 1), 12);
    EXPECT_EQ(image.countInside(kWhite, 38, middleRow, 12, 1), 12);
    EXPECT_EQ(image.countInside(kWhite, 38, kHeight - 76, 12, 28), 12 * 28) << "the body";
    EXPECT_GT(image.countInside(kWhite, 38, kHeight - 82, 12, 6), 0) << "the upper cap";
    EXPECT_GT(image.countInside(kWhite, 38, kHeight - 48, 12, 6), 0) << "the lower cap";
    EXPECT_EQ(image.countInside(kWhite, 0, kHeight - 40, kWidth, 40), 0) << "nothing below the lower cap";

    bar->setAutoHideEnabled(true);
    frame();
    EXPECT_EQ(readDrawable().count(kWhite), 0) << "hidden again";
}

INSTANTIATE_TEST_SUITE_P(ClippingTypes, ScrollViewDrawTest,
                         ::testing::Values(Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR));

} // namespace
} // namespace engine::test
