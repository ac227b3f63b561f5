/*
 * Checks the length, place, fade and settings of a scroll view's bars. A scroll report passes the
 * distance pulled past the edge to the bar, which works out its length and position from the view
 * and container and shows itself; update then counts the auto-hide time down and lowers the
 * opacity on screen. Some tests report scrolls and advance time by hand, others let the view drive
 * its bars. What a bar shows at a given moment depends on the order of scrolls, touches, updates
 * and auto-hide switches.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewBar.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::ScrollView;
using ui::ScrollViewBar;
using Direction = ScrollView::Direction;

// Separates the two opacities a bar has: the one set on it, which its own getter returns, and the
// node's, which the fade changes.
class ScrollViewBarTest : public UiSceneFixture {
protected:
    // A 200 x 100 view over the given container, its top shown.
    ScrollView* makeView(Direction direction, Size inner)
    {
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(200, 100));
        // The direction decides which bars the view has, so tests fetch their bar pointers after
        // this.
        view->setDirection(direction);
        view->setInnerContainerSize(inner);
        scene->addChild(view);
        return view;
    }

    // What is on screen, not the opacity the bar shows while visible.
    static int shown(const ScrollViewBar* bar) { return bar->Node::getOpacity(); }
};

TEST_F(ScrollViewBarTest, LengthAndPositionFollowContentScrollAndOverscroll)
{
    // With 20 kept free at each end, a vertical bar has a track of 100 - 40 = 60 and its length is
    // 60 x view / container. It then travels over what is left: at twice the height it is 30 long
    // and sits between 20 and 20 + 30 = 50. Being 10 past an edge halves that length to 15.
    struct Case {
        const char* what;
        Direction direction;
        Size inner;
        Vec2 container;
        Vec2 outOfBoundary;
        float length;
        Vec2 position;
    };
    const Case cases[] = {
        {"content the view's size", Direction::VERTICAL, Size(200, 100), Vec2(0, 0), Vec2(), 60.0f, Vec2(180, 20)},
        {"twice as high, top shown", Direction::VERTICAL, Size(200, 200), Vec2(0, -100), Vec2(), 30.0f,
         Vec2(180, 50)},
        {"twice as high, bottom shown", Direction::VERTICAL, Size(200, 200), Vec2(0, 0), Vec2(), 30.0f,
         Vec2(180, 20)},
        {"pulled 10 past the top", Direction::VERTICAL, Size(200, 200), Vec2(0, -100), Vec2(0, 10), 15.0f,
         Vec2(180, 45.0f * 100.0f / 110.0f + 20.0f)},
        {"pulled 10 below the bottom", Direction::VERTICAL, Size(200, 200), Vec2(0, 10), Vec2(0, -10), 15.0f,
         Vec2(180, 20)},
        {"horizontal at the left", Direction::HORIZONTAL, Size(400, 100), Vec2(0, 0), Vec2(), 80.0f, Vec2(20, 20)},
        {"horizontal at the right", Direction::HORIZONTAL, Size(400, 100), Vec2(-200, 0), Vec2(), 80.0f,
         Vec2(100, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollView* view = makeView(c.direction, c.inner);
        // The container is placed first because the bar reads its position during the scroll
        // report below.
        view->setInnerContainerPosition(c.container);
        ScrollViewBar* bar = c.direction == Direction::VERTICAL ? view->getVerticalScrollBar()
                                                                : view->getHorizontalScrollBar();
        ASSERT_NE(bar, nullptr);
        bar->onScrolled(c.outOfBoundary);
        EXPECT_NEAR(bar->getLength(), c.length, 1e-3f);
        EXPECT_NEAR(bar->getPosition().x, c.position.x, 1e-3f);
        EXPECT_NEAR(bar->getPosition().y, c.position.y, 1e-3f);
        // The horizontal bar is the vertical one turned a quarter, so its length still runs along
        // its own axis.
        EXPECT_EQ(bar->getRotation(), c.direction == Direction::HORIZONTAL ? 90.0f : 0.0f);
    }
}

TEST_F(ScrollViewBarTest, FadesOutOverAutoHideTimeAndHoldsWhileTouched)
{
    // A bar made directly, not the view's own, so no scroll has reached it yet.
    ScrollViewBar* bar = ScrollViewBar::create(makeView(Direction::VERTICAL, Size(200, 200)), Direction::VERTICAL);
    ASSERT_NE(bar, nullptr);
    bar->update(0.1f);
    EXPECT_EQ(shown(bar), 0) << "a fresh bar stays hidden until the first scroll";
    bar->onTouchEnded();
    bar->update(0.1f);
    EXPECT_EQ(shown(bar), 0) << "a touch ending does not show a hidden bar";

    bar->onScrolled(Vec2());
    EXPECT_EQ(shown(bar), 102);
    bar->update(0.05f);
    // The fade is linear over 0.2 seconds, and fractions are dropped: 76.5 shows as 76.
    EXPECT_EQ(shown(bar), 76);  // 102 x 0.15 / 0.2
    bar->update(0.1f);
    // 0.05 of the 0.2 seconds is left: 102 x 0.25 = 25.5, shown as 25.
    EXPECT_EQ(shown(bar), 25);
    bar->update(0.1f);
    EXPECT_EQ(shown(bar), 0);

    bar->onScrolled(Vec2());
    bar->onTouchBegan();
    // Far longer than the auto-hide time, so the bar would be gone if the touch did not stop the
    // countdown.
    bar->update(5.0f);
    EXPECT_EQ(shown(bar), 102) << "held while a touch is down";
    bar->update(0.1f);
    bar->onTouchEnded();
    bar->update(0.05f);
    EXPECT_EQ(shown(bar), 76) << "the fade restarts in full when the touch ends";
}

TEST_F(ScrollViewBarTest, WithoutAutoHideTheBarStaysAtItsOpacity)
{
    // The view's own bar has already been through the set-up in makeView, so its fade is running
    // here, unlike a bar fresh from create.
    ScrollViewBar* bar = makeView(Direction::VERTICAL, Size(200, 200))->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    bar->setOpacity(200);
    bar->setAutoHideEnabled(false);
    EXPECT_EQ(shown(bar), 0) << "switched off mid-fade: hidden";
    bar->setAutoHideEnabled(true);
    // Runs past the auto-hide time so that the fade is over; the same switch-off now has the
    // opposite result.
    bar->update(1.0f);
    bar->setAutoHideEnabled(false);
    EXPECT_EQ(shown(bar), 200) << "switched off while idle: shown for good";
    // A scroll must not start a fade while auto-hide is off.
    bar->onScrolled(Vec2(0, 5));
    bar->update(1.0f);
    EXPECT_EQ(shown(bar), 200);
    EXPECT_EQ(bar->getOpacity(), 200);

    bar->setAutoHideEnabled(true);
    // Switching auto-hide back on hides the bar at once, without waiting for a fade.
    EXPECT_EQ(shown(bar), 0);
}

TEST_F(ScrollViewBarTest, CornerMarginsAndWidth)
{
    ScrollView* view = makeView(Direction::BOTH, Size(400, 200));
    ScrollViewBar* vertical = view->getVerticalScrollBar();
    ScrollViewBar* horizontal = view->getHorizontalScrollBar();
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    // The x part is the margin on the x axis and the y part the margin on the y axis for both
    // bars. The one along the bar is kept free at both ends: the vertical track is 100 - 2 x 10 =
    // 80, the horizontal one 200 - 2 x 10 = 180.
    vertical->setPositionFromCorner(Vec2(5, 10));
    horizontal->setPositionFromCorner(Vec2(10, 5));
    EXPECT_EQ(vertical->getPositionFromCorner(), Vec2(5, 10));
    EXPECT_EQ(horizontal->getPositionFromCorner(), Vec2(10, 5));

    vertical->onScrolled(Vec2());
    horizontal->onScrolled(Vec2());
    // The 40-long bar has 40 of travel, so at the top it sits at 10 + 40 = 50; across, it is 200 -
    // 5 = 195.
    EXPECT_EQ(vertical->getPosition(), Vec2(195, 50));  // top shown: 80 x 0.5 long, at the top
    EXPECT_NEAR(horizontal->getLength(), 90.0f, 1e-3f);   // 180 x 200 / 400
    EXPECT_EQ(horizontal->getPosition(), Vec2(10, 5));
}

TEST_F(ScrollViewBarTest, ViewKeepsBarsForItsDirectionAndMovesThem)
{
    ScrollView* view = makeView(Direction::VERTICAL, Size(200, 200));
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    EXPECT_EQ(view->getVerticalScrollBar()->getZOrder(), 2);

    ScrollViewBar* bar = view->getVerticalScrollBar();
    // No scroll is reported by hand in this test: the positions follow from the view telling its
    // bar.
    EXPECT_NEAR(bar->getPositionY(), 50.0f, 1e-3f);
    view->jumpToBottom();
    EXPECT_NEAR(bar->getPositionY(), 20.0f, 1e-3f);
    EXPECT_EQ(shown(bar), 102);
    view->moveInnerContainer(Vec2(0, -50), false);
    // The container is halfway through its 100-point range, so the bar is halfway through its 30
    // of travel: 20 + 15 = 35.
    EXPECT_NEAR(bar->getPositionY(), 35.0f, 1e-3f);

    view->setDirection(Direction::HORIZONTAL);
    // The earlier bar pointer is not used from here on, as the view has given up that bar.
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);
    view->setDirection(Direction::BOTH);
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);

    view->setScrollBarEnabled(false);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    view->setDirection(Direction::VERTICAL);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr) << "no bars while they are off";
    view->setScrollBarEnabled(true);
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);

    // A page view starts without this bar, while a plain scroll view has its vertical one from
    // creation.
    EXPECT_EQ(ui::PageView::create()->getHorizontalScrollBar(), nullptr);
}

TEST_F(ScrollViewBarTest, AnEmptyViewGivesAZeroLengthBar)
{
    // No size is set, so lengths and travel would be divided by zero if the bar did not handle an
    // empty container itself.
    ScrollView* view = ScrollView::create();
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    bar->onScrolled(Vec2());
    EXPECT_EQ(bar->getLength(), 0.0f);
    EXPECT_FALSE(std::isnan(bar->getPosition().y));
}

TEST_F(ScrollViewBarTest, CloneCopiesBarSettings)
{
    ScrollView* view = makeView(Direction::VERTICAL, Size(200, 200));
    ScrollViewBar* bar = view->getVerticalScrollBar();
    // Margins, fade time and auto-hide are moved off the defaults of 20, 0.2 seconds and on, so a
    // copy with a newly made, unconfigured bar would fail.
    bar->setPositionFromCorner(Vec2(4, 8));
    bar->setColor(Color3B(1, 2, 3));
    bar->setAutoHideTime(0.5f);
    bar->setAutoHideEnabled(false);

    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    ScrollViewBar* copied = copy->getVerticalScrollBar();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getPositionFromCorner(), Vec2(4, 8));
    EXPECT_EQ(copied->getColor(), Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(copied->getAutoHideTime(), 0.5f);
    EXPECT_FALSE(copied->isAutoHideEnabled());
}

} // namespace
} // namespace engine::test
