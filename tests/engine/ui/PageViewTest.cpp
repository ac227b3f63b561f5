#include <gtest/gtest.h>

#include "engine/ui/PageView.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::PageView;
using ui::Widget;
using Code = EventTouch::EventCode;

class ClockedPageView : public PageView {
public:
    static ClockedPageView* create()
    {
        auto* view = new ClockedPageView();
        view->init();
        view->autorelease();
        return view;
    }
    int64_t now = 1000;

protected:
    int64_t nowMilliseconds() const override { return now; }
};

class PageViewTest : public UiSceneFixture {
protected:
    // A 200 x 100 page view at the scene's origin with three pages of any size.
    ClockedPageView* makePages()
    {
        ClockedPageView* view = ClockedPageView::create();
        view->setContentSize(Size(200, 100));
        scene->addChild(view);
        for (int i = 0; i < 3; ++i) {
            Widget* page = Widget::create();
            page->setIgnoreSize(false);
            page->setContentSize(Size(10, 10));
            view->addChild(page);
        }
        view->doLayout();
        return view;
    }

    // Two 20-point steps 10 ms apart, then release: well over 500 points a second.
    void flick(ClockedPageView* view, float dx)
    {
        Touch* touch = touchAt(100, 50);
        send(touch, Code::BEGAN);
        for (int step = 1; step <= 2; ++step) {
            view->now += 10;
            moveTo(touch, 100 + dx * static_cast<float>(step), 50);
            send(touch, Code::MOVED);
        }
        view->now += 10;
        send(touch, Code::ENDED);
        for (int frame = 0; frame < 20 && view->isAutoScrolling(); ++frame) {
            view->update(0.1f);
        }
    }
};

TEST_F(PageViewTest, PagesTakeTheViewSize)
{
    PageView* view = makePages();
    EXPECT_EQ(view->getItem(2)->getContentSize(), Size(200, 100));
    EXPECT_EQ(view->getInnerContainerSize(), Size(600, 100));
}

TEST_F(PageViewTest, FastFlickTurnsOnePageAndStopsAtTheLast)
{
    ClockedPageView* view = makePages();
    flick(view, -20);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -200);

    view->jumpToRight();
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    flick(view, -20);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -400);
}

TEST_F(PageViewTest, SlowDragSnapsBackToTheNearestPage)
{
    ClockedPageView* view = makePages();
    Touch* touch = touchAt(100, 50);
    send(touch, Code::BEGAN);
    moveTo(touch, 60, 50);
    send(touch, Code::MOVED);
    view->now += 600;
    send(touch, Code::ENDED);
    for (int frame = 0; frame < 20 && view->isAutoScrolling(); ++frame) {
        view->update(0.1f);
    }
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
}

} // namespace
} // namespace engine::test
