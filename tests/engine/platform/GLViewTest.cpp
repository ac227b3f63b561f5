/*
 * Drives a GLView through a test subclass on a 1000 by 500 frame and checks how it fits a design
 * area onto that frame, converts viewport and scissor rectangles between points and pixels, and
 * turns platform touch ids into slot numbers. Touches go in through the handleTouches calls and
 * come back as entries in view->events. The touch slots are static and outlive a view, so the
 * fixture resets them before and after a test. One test also attaches the view to the Director
 * singleton, which has to let go of it before teardown releases it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "tests/engine/platform/TestGLView.h"

namespace engine {
namespace {

using test::TestGLView;
using Code = EventTouch::EventCode;

class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slot numbers the tests expect count from 0, so no finger may be left down from an
        // earlier test.
        GLView::resetTouchSlots();
        view = TestGLView::create(1000, 500);
        // This reference is the fixture's own, given back by the release in TearDown.
        view->retain();
    }

    void TearDown() override
    {
        Director::getInstance()->setGLView(nullptr);
        view->release();
        GLView::resetTouchSlots();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Puts one finger down for each id in a single call, all at the same point. The view takes
    // parallel arrays, so both coordinate vectors get their length from ids.
    void begin(const std::vector<intptr_t>& ids, float x = 0, float y = 0)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view->handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    void end(const std::vector<intptr_t>& ids, float x = 0, float y = 0)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view->handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    static std::vector<int> idsOf(const TestGLView::Event& event)
    {
        std::vector<int> ids;
        for (const auto& touch : event.touches)
            ids.push_back(touch.id);
        return ids;
    }

    TestGLView* view = nullptr;
};

TEST_F(GLViewTest, ResolutionPoliciesPlaceTheDesignAreaOnTheFrame)
{
    // The frame is 2 times the design's width and 1 times its height. COVER takes the larger
    // ratio: the viewport is 1000 by 1000, its y is (500 - 1000) / 2 = -250, and 250 of the 500
    // design units stay visible in height, from 125 up. CONTAIN takes the smaller and leaves 250
    // pixels on either side. The MATCH policies keep one ratio and change the other design side,
    // to 1000 / 1 = 1000 wide or 500 / 2 = 250 high.
    const struct {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Rect viewport;
        Size visibleSize;
        Vec2 visibleOrigin;
        Size design;
    } cases[] = {
        {ResolutionPolicy::COVER, 2, 2, {0, -250, 1000, 1000}, {500, 250}, {0, 125}, {500, 500}},
        {ResolutionPolicy::CONTAIN, 1, 1, {250, 0, 500, 500}, {500, 500}, {0, 0}, {500, 500}},
        {ResolutionPolicy::MATCH_HEIGHT, 1, 1, {0, 0, 1000, 500}, {1000, 500}, {0, 0},
         {1000, 500}},
        {ResolutionPolicy::MATCH_WIDTH, 2, 2, {0, 0, 1000, 500}, {500, 250}, {0, 0}, {500, 250}},
        {ResolutionPolicy::STRETCH, 2, 1, {0, 0, 1000, 500}, {500, 500}, {0, 0}, {500, 500}},
    };
    for (const auto& c : cases) {
        const auto name = static_cast<int>(c.policy);
        view->setDesignResolutionSize(500, 500, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX) << name;
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY) << name;
        EXPECT_EQ(view->getViewPortRect(), c.viewport) << name;
        EXPECT_EQ(view->getVisibleSize(), c.visibleSize) << name;
        EXPECT_EQ(view->getVisibleOrigin(), c.visibleOrigin) << name;
        EXPECT_EQ(view->getDesignResolutionSize(), c.design) << name;
    }
}

TEST_F(GLViewTest, SizesThatAreNotAboveZeroChangeNothing)
{
    TestGLView* fresh = TestGLView::create(320, 480);
    EXPECT_EQ(fresh->getDesignResolutionSize(), Size(320, 480));
    EXPECT_EQ(fresh->getResolutionPolicy(), ResolutionPolicy::UNSET);

    view->setDesignResolutionSize(500, 500, ResolutionPolicy::CONTAIN);
    // One zero side rejects the whole call, so the policy stays CONTAIN too.
    view->setDesignResolutionSize(0, 300, ResolutionPolicy::COVER);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::CONTAIN);
    view->setFrameSize(0, 500);
    view->setDesignResolutionSize(400, 400, ResolutionPolicy::COVER);
    // Stored, but the scales and the viewport wait for a usable frame.
    EXPECT_EQ(view->getDesignResolutionSize(), Size(400, 400));
    EXPECT_EQ(view->getViewPortRect(), Rect(250, 0, 500, 500));
}

TEST_F(GLViewTest, ViewportAndScissorGoToPixelsTruncatedAndBack)
{
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    view->setDesignResolutionSize(500, 500, ResolutionPolicy::COVER);
    director->setGLView(view);
    // The director lays out in the design size and resets the viewport over all of it.
    EXPECT_EQ(director->getWinSize(), Size(500, 500));
    EXPECT_EQ(renderer->getViewport(), (Viewport{0, -250, 1000, 1000}));
    EXPECT_EQ(Camera::getDefaultViewport(), (Viewport{0, -250, 1000, 1000}));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2(0, 125));

    // Pixels are points times the scale plus the viewport's origin: 10.7 * 2 = 21.4 gives 21, and
    // 20.3 * 2 - 250 = -209.4 gives -209, where rounding down would give -210. The negative width
    // ends as 0.
    view->setViewPortInPoints(10.7f, 20.3f, -5, 100.4f);
    EXPECT_EQ(renderer->getViewport(), (Viewport{21, -209, 0, 200}));

    view->setScissorInPoints(10.7f, 20.3f, 100, 50);
    const auto& scissor = renderer->getScissorRect();
    EXPECT_EQ((std::vector<float>{scissor.x, scissor.y, scissor.width, scissor.height}),
              (std::vector<float>{21, -209, 200, 100}));
    // Reading back starts from the truncated pixels: 21 / 2 = 10.5 and (-209 + 250) / 2 = 20.5.
    EXPECT_EQ(view->getScissorRect(), Rect(10.5f, 20.5f, 100, 50));
    EXPECT_FALSE(view->isScissorEnabled());

    // With the view attached, a new design size reaches the director and the renderer without
    // another setGLView call.
    view->setDesignResolutionSize(250, 250, ResolutionPolicy::CONTAIN);
    EXPECT_EQ(director->getWinSize(), Size(250, 250));
    EXPECT_EQ(renderer->getViewport(), (Viewport{250, 0, 500, 500}));
}

TEST_F(GLViewTest, SixteenTouchesFillFifteenSlotsAndTheSixteenthIsIgnored)
{
    std::vector<intptr_t> ids;
    for (intptr_t i = 0; i < 16; ++i)
        ids.push_back(0x1000 + i * 8);
    begin(ids);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->events[0].code, Code::BEGAN);
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i)
        expected.push_back(i);
    EXPECT_EQ(idsOf(view->events[0]), expected);
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 15);

    // This finger never got a slot, so its move and its end have nothing to report.
    const intptr_t sixteenth = ids.back();
    const float x = 1, y = 1;
    view->handleTouchesMove(1, &sixteenth, &x, &y);
    end({sixteenth});
    EXPECT_EQ(view->events.size(), 1u);

    // Known ids begin nothing new.
    begin({ids[0], ids[3]});
    EXPECT_EQ(view->events.size(), 1u);
}

TEST_F(GLViewTest, FreedSlotsAreReusedLowestFirst)
{
    begin({11, 12, 13, 14});
    end({13, 12});
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[1].code, Code::ENDED);
    // Ended touches come in the order passed, not in slot order: 13 held slot 2 and 12 held slot
    // 1.
    EXPECT_EQ(idsOf(view->events[1]), (std::vector<int>{2, 1}));
    EXPECT_EQ(GLView::getTouchInSlot(1), nullptr);

    // Ids 11 and 14 still hold slots 0 and 3, so the new ones take 1, 2 and then 4.
    begin({15, 16, 17});
    EXPECT_EQ(idsOf(view->events[2]), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 5);
}

TEST_F(GLViewTest, TouchPointsFollowTheFingerInDesignUnits)
{
    view->setDesignResolutionSize(500, 500, ResolutionPolicy::COVER);
    const intptr_t id = 42;
    // With scale 2 and the viewport's y at -250, this is 500 / 2 = 250 and (250 + 250) / 2 = 250.
    begin({id}, 500, 250);
    const float xs[] = {600}, ys[] = {350}, forces[] = {0.5f}, maxForces[] = {6.0f};
    view->handleTouchesMove(1, &id, xs, ys, forces, maxForces);
    view->handleTouchesCancel(1, &id, xs, ys);

    ASSERT_EQ(view->events.size(), 3u);
    const auto& began = view->events[0].touches[0];
    EXPECT_EQ(began.point, Vec2(250, 250));
    EXPECT_EQ(began.startPoint, Vec2(250, 250));
    const auto& moved = view->events[1].touches[0];
    EXPECT_EQ(moved.point, Vec2(300, 300));
    EXPECT_EQ(moved.previousPoint, Vec2(250, 250));
    EXPECT_EQ(moved.startPoint, Vec2(250, 250));
    EXPECT_FLOAT_EQ(moved.force, 0.5f);
    EXPECT_FLOAT_EQ(moved.maxForce, 6.0f);
    EXPECT_EQ(view->events[2].code, Code::CANCELLED);
    // The cancel passes no forces, and the 0.5 of the move is not carried over.
    EXPECT_FLOAT_EQ(view->events[2].touches[0].force, 0.0f);
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);
}

}  // namespace
}  // namespace engine
