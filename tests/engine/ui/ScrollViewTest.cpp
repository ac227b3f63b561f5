/*
 * Drives a scroll view by touches, jumps and timed scrolls, and checks where the inner container
 * ends up and which events are reported. With y up, the container's position runs from view height
 * minus container height, where the top shows, to 0, where the bottom shows. A drag moves the
 * container directly; on release, its distance and duration give an inertial scroll, which update
 * then plays. The touch clock is the view's own counter in milliseconds, advanced by hand apart
 * from update's seconds, so speeds are exact.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/ObjectFactory.h"
#include "engine/platform/Device.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewBar.h"
#include "tests/engine/ui/ClockedView.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::ScrollView;
using ui::Widget;
using Event = ScrollView::EventType;
using Code = EventTouch::EventCode;

using ClockedScrollView = ClockedView<ScrollView>;

// Collects the events of views made by makeView in one list, so a test clears it before the step
// it wants to look at.
class ScrollViewTest : public UiSceneFixture {
protected:
    // A 200 x 100 vertical view at the scene's origin over a 200 x 400 container.
    ClockedScrollView* makeView(ScrollView::Direction direction = ScrollView::Direction::VERTICAL,
                                Size inner = Size(200, 400))
    {
        ClockedScrollView* view = ClockedScrollView::create();
        view->setContentSize(Size(200, 100));
        view->setDirection(direction);
        view->setInnerContainerSize(inner);
        // Added after the sizing, so the list holds nothing from the set-up; the drag test
        // compares the whole list without clearing it first.
        view->addEventListener([this](Ref*, Event type) { events.push_back(type); });
        scene->addChild(view);
        return view;
    }

    std::vector<Event> events;
};

TEST_F(ScrollViewTest, ContainerStartsAtTheTopAndIsNeverSmallerThanTheView)
{
    // The width of 50 asked for is raised to the view's 200, while the height of 400 is already
    // larger and stays.
    ScrollView* view = makeView(ScrollView::Direction::VERTICAL, Size(50, 400));
    EXPECT_EQ(view->getInnerContainerSize(), Size(200, 400));
    // Top edges line up when the container's origin lies 100 - 400 = -300 below the view's.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
    EXPECT_EQ(view->getDescription(), "ScrollView");
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_FALSE(view->isBounceEnabled());
    // The factory must know both classes by name and build objects of the matching type.
    EXPECT_NE(dynamic_cast<ScrollView*>(ObjectFactory::getInstance()->createObject("ScrollView")), nullptr);
    EXPECT_NE(dynamic_cast<ui::Layout*>(ObjectFactory::getInstance()->createObject("Layout")), nullptr);
}

TEST_F(ScrollViewTest, ContentIsFoundCountedAndRemovedByTagAndName)
{
    ScrollView* view = makeView();
    Node* tagged = Node::create();
    Node* named = Node::create();
    view->addChild(tagged, 0, 7);
    view->addChild(named, 0, "row");
    // Children go into the inner container, yet the view's own lookups and counts treat them as
    // its direct children and leave out the container itself.
    EXPECT_EQ(view->getChildCount(), 2u);
    EXPECT_EQ(view->getChildByTag(7), tagged);
    EXPECT_EQ(view->getChildByName("row"), named);
    EXPECT_EQ(view->getChildByTag(1), nullptr) << "the container itself is not content";

    view->removeChildByTag(7);
    view->removeChildByName("row");
    EXPECT_EQ(view->getChildCount(), 0u);
    // Checked on the container too, so that removal through the view is seen to reach the place
    // where the children live.
    EXPECT_EQ(view->getInnerContainer()->getChildCount(), 0u);
    EXPECT_EQ(view->getChildByTag(7), nullptr);
}

TEST_F(ScrollViewTest, JumpDestinations)
{
    const struct {
        const char* name;
        void (ScrollView::*jump)();
        Vec2 expected;
    } cases[] = {
        {"bottom", &ScrollView::jumpToBottom, Vec2(0, 0)},
        {"top", &ScrollView::jumpToTop, Vec2(0, -300)},
        {"right", &ScrollView::jumpToRight, Vec2(-100, -300)},
        {"left", &ScrollView::jumpToLeft, Vec2(0, -300)},
        {"bottom right", &ScrollView::jumpToBottomRight, Vec2(-100, 0)},
        {"top right", &ScrollView::jumpToTopRight, Vec2(-100, -300)},
        {"bottom left", &ScrollView::jumpToBottomLeft, Vec2(0, 0)},
        {"top left", &ScrollView::jumpToTopLeft, Vec2(0, -300)},
    };
    // The container is 100 wider and 300 higher than the view, so x runs from -100 to 0 and y from
    // -300 to 0.
    ScrollView* view = makeView(ScrollView::Direction::BOTH, Size(300, 400));
    for (const auto& c : cases) {
        // Each jump starts from the same corner, so a jump along one axis can be seen to leave the
        // other alone: right ends at (-100, -300).
        view->jumpToTopLeft();
        (view->*c.jump)();
        EXPECT_EQ(view->getInnerContainerPosition(), c.expected) << c.name;
    }
    view->jumpToPercentBothDirection(Vec2(50, 25));
    // Percentages count from the left and from the top: half of 100 gives x -50, and a quarter of
    // 300 down from -300 gives y -225.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-50, -225));

    ScrollView* vertical = makeView();
    vertical->jumpToPercentVertical(50);
    EXPECT_EQ(vertical->getInnerContainerPosition(), Vec2(0, -150));
    vertical->jumpToBottomRight();
    EXPECT_EQ(vertical->getInnerContainerPosition(), Vec2(0, -150)) << "corners need both directions";
}

TEST_F(ScrollViewTest, AnimatedScrollEasesOutQuinticallyAndEndsOnce)
{
    ScrollView* view = makeView();
    view->scrollToPercentVertical(50, 1.0f, true);
    // Drops whatever starting the scroll reported, so only events raised by the updates are
    // counted.
    events.clear();
    view->update(0.5f);
    // 1 - (1 - 0.5)^5 of the 150-point way.
    EXPECT_NEAR(view->getInnerContainerPosition().y, -300 + 150 * 0.96875f, 1e-3);
    view->update(0.5f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -150);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(std::count(events.begin(), events.end(), Event::AUTOSCROLL_ENDED), 1);

    view->scrollToTop(1.0f, false);
    view->update(0.25f);
    // A quarter of the way from -150 to -300 is 37.5 points.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -187.5f) << "unattenuated is linear";
}

TEST_F(ScrollViewTest, DragReportsInOrderAndReleaseCarriesCappedInertia)
{
    ClockedScrollView* view = makeView();
    Touch* touch = touchAt(50, 50);
    send(touch, Code::BEGAN);
    // Time passes between the touch events because the release divides the distance by it.
    view->now += 10;
    moveTo(touch, 50, 60);
    send(touch, Code::MOVED);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -290));
    // The container's own move is reported before the scrolling events, and the beginning comes
    // once per drag: the second move below has no SCROLLING_BEGAN.
    EXPECT_EQ(events, (std::vector<Event>{Event::CONTAINER_MOVED, Event::SCROLLING_BEGAN, Event::SCROLLING}));

    events.clear();
    view->now += 10;
    moveTo(touch, 50, 70);
    send(touch, Code::MOVED);
    EXPECT_EQ(events, (std::vector<Event>{Event::CONTAINER_MOVED, Event::SCROLLING}));

    events.clear();
    view->now += 10;
    send(touch, Code::ENDED);
    EXPECT_EQ(events, (std::vector<Event>{Event::SCROLLING_ENDED}));
    ASSERT_TRUE(view->isAutoScrolling());

    // 20 points in 30 ms is over 5 view heights a second: capped at 500, scaled by 0.85,
    // over sqrt(sqrt(500 / 5)) seconds.
    view->update(0.1f);
    // The release sends the container 500 x 0.85 = 425 points over about 3.162 seconds, eased like
    // an animated scroll. After 0.1 seconds it has covered 1 - (1 - 0.0316)^5 = 0.1484 of that,
    // some 63.08 points on from -280.
    EXPECT_NEAR(view->getInnerContainerPosition().y, -216.9193f, 1e-2);
    // The frame limit turns a scroll that never ends into a failure instead of a hang; 100 steps
    // are 10 seconds, well beyond the scroll's duration.
    for (int frame = 0; frame < 100 && view->isAutoScrolling(); ++frame) {
        view->update(0.1f);
    }
    // Only 280 points were left of the 425, so the edge cuts the scroll short.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0)) << "without bounce it stops at the edge";
    EXPECT_EQ(std::count(events.begin(), events.end(), Event::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewTest, BarStaysWhileTheFingerIsDownAndFadesAfterRelease)
{
    ClockedScrollView* view = makeView();
    ui::ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    auto shown = [bar] { return static_cast<int>(bar->Node::getOpacity()); };
    Touch* touch = touchAt(50, 50);
    send(touch, Code::BEGAN);
    view->now += 10;
    moveTo(touch, 50, 60);
    send(touch, Code::MOVED);
    // The container moved 10 of its 300: the bar (60 x 100 / 400 = 15 long) left the top.
    EXPECT_NEAR(bar->getPositionY(), 20.0f + 45.0f * 290.0f / 300.0f, 1e-3f);
    // Five times the auto-hide time, so the touch alone keeps the bar up.
    bar->update(1.0f);
    EXPECT_EQ(shown(), 102) << "held while the finger is down";

    view->now += 1000;  // a slow release: no inertia to speak of
    send(touch, Code::ENDED);
    // Lets the view finish the scroll begun by the release before the bar's fade is measured.
    view->update(0.0f);
    bar->update(0.1f);
    // Half of the 0.2 seconds has gone since the release: 102 x 0.5 = 51.
    EXPECT_EQ(shown(), 51);
    bar->update(0.1f);
    EXPECT_EQ(shown(), 0);
}

TEST_F(ScrollViewTest, BounceResistsAndSpringsBackInOneSecond)
{
    ClockedScrollView* view = makeView();
    view->setBounceEnabled(true);
    Touch* touch = touchAt(50, 50);
    send(touch, Code::BEGAN);
    // The container is still at its edge when this move arrives, so all 15 points count and it
    // goes to -315.
    moveTo(touch, 50, 35);
    send(touch, Code::MOVED);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -315);
    events.clear();
    // 15 out of a 30-point span halves the pull, and being out halves it again.
    moveTo(touch, 50, 5);
    send(touch, Code::MOVED);
    // The 30-point pull shrinks to 30 x 0.5 x 0.5 = 7.5, taking -315 to -322.5.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -322.5f);
    // The bounce is reported ahead of the move that caused it.
    EXPECT_EQ(events.front(), Event::BOUNCE_TOP);
    EXPECT_EQ(events.at(1), Event::CONTAINER_MOVED);

    view->now += 600; // too slow for inertia
    send(touch, Code::ENDED);
    view->update(0.0f); // the empty inertial scroll ends and hands over to the bounce-back
    ASSERT_TRUE(view->isAutoScrolling());
    view->update(0.5f);
    // The way back is the 22.5 points to -300, eased with the same curve as an animated scroll.
    EXPECT_NEAR(view->getInnerContainerPosition().y, -322.5f + 22.5f * 0.96875f, 1e-3);
    view->update(0.5f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -300);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, WithoutBounceDragStopsAtTheEdgeAndReportsIt)
{
    ScrollView* view = makeView();
    Touch* touch = touchAt(50, 50);
    send(touch, Code::BEGAN);
    // The view already shows the top, so pulling further down has nowhere to go.
    moveTo(touch, 50, 40);
    send(touch, Code::MOVED);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
    // Only the second move is examined; whatever the first one reported is dropped.
    events.clear();
    moveTo(touch, 50, 30);
    send(touch, Code::MOVED);
    EXPECT_TRUE(events.empty()) << "a move clamped to nothing reports nothing";
}

TEST_F(ScrollViewTest, TapStopsAnAutoScrollWhereItIs)
{
    ScrollView* view = makeView();
    view->scrollToBottom(1.0f, true);
    // Stops partway, so that both a scroll carrying on and a jump to its end would change the
    // position.
    view->update(0.1f);
    const Vec2 stopped = view->getInnerContainerPosition();
    Touch* touch = touchAt(50, 50);
    send(touch, Code::BEGAN);
    EXPECT_FALSE(view->isAutoScrolling());
    send(touch, Code::ENDED);
    // Neither the rest of the old scroll nor inertia from a touch that never moved may shift the
    // container afterwards.
    view->update(0.1f);
    view->update(0.1f);
    EXPECT_EQ(view->getInnerContainerPosition(), stopped);
}

TEST_F(ScrollViewTest, ChildTouchIsTakenOverOnlyAfterTheCancelDistance)
{
    ScrollView* view = makeView();
    Widget* button = Widget::create();
    button->setIgnoreSize(false);
    // As large as the container, so the touch lands on the child and not on the bare view.
    button->setContentSize(Size(200, 400));
    button->setAnchorPoint(Vec2(0, 0));
    button->setTouchEnabled(true);
    view->addChild(button);

    // The threshold is a physical distance, so it is converted through the screen density; the
    // moves below end one point short of it and one point past it.
    const float points = view->getChildFocusCancelOffsetInInches() * static_cast<float>(Device::getDPI());
    Touch* touch = touchAt(50, 50);
    send(touch, Code::BEGAN);
    moveTo(touch, 50, 50 + points - 1);
    send(touch, Code::MOVED);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
    moveTo(touch, 50, 50 + points + 1);
    send(touch, Code::MOVED);
    // The view scrolls from the last touch position, not from where the touch began: the step from
    // one short to one past is 2 points, so -300 becomes -298 without a jump.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -298);
    EXPECT_FALSE(button->isHighlighted()) << "the view took the touch over";
    send(touch, Code::ENDED);
}

} // namespace
} // namespace engine::test
