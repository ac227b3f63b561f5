/*
 * Drives a real page view and its row of indicator dots through simulated touches and a hand-set
 * clock, then checks page indices, container offsets and dot positions. makePages builds the scene
 * that flick acts on: touch events move the content, the clock gives the gesture its speed, and
 * update calls play the snap animation to its end. The indicator tests add a sprite frame of known
 * size to the shared frame cache, so expected positions can be worked out by hand. They read dots
 * in index order through positions and hidden, while the marker is checked separately. Page sizes
 * and the current index settle in doLayout, so tests lay out before they read them.
 */
#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/ui/PageView.h"
#include "engine/ui/PageViewIndicator.h"
#include "tests/engine/renderer/gl/LogCapture.h"
#include "tests/engine/ui/ClockedView.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::PageView;
using ui::PageViewIndicator;
using ui::Widget;
using Code = EventTouch::EventCode;
using Direction = ui::ScrollView::Direction;
using TextureType = PageViewIndicator::TextureType;

using ClockedPageView = ClockedView<PageView>;

// Each test gets a fresh scene from the base fixture, which also supplies touchAt, moveTo and
// send.
class PageViewTest : public UiSceneFixture {
protected:
    // A 200 x 100 page view at the scene's origin with three pages of any size.
    ClockedPageView* makePages()
    {
        // The clocked view takes its time from the field now, in milliseconds, so a gesture's
        // speed depends on the test and not on the machine.
        ClockedPageView* view = ClockedPageView::create();
        view->setContentSize(Size(200, 100));
        scene->addChild(view);
        for (int i = 0; i < 3; ++i) {
            Widget* page = Widget::create();
            // Pages start at 10 x 10, far from the view's 200 x 100, so a later match with the
            // view can come only from its layout.
            page->setIgnoreSize(false);
            page->setContentSize(Size(10, 10));
            view->addChild(page);
        }
        // The layout gives the pages their size and the inner container its width before a test
        // touches or reads anything.
        view->doLayout();
        return view;
    }

    // Two 20-point steps 10 ms apart, then release: well over 500 points a second.
    void flick(ClockedPageView* view, float dx)
    {
        Touch* touch = touchAt(100, 50);
        send(touch, Code::BEGAN);
        for (int step = 1; step <= 2; ++step) {
            // Time moves before the event is sent, so each step covers 20 points in 10 ms. With no
            // time between the events there would be no speed to measure.
            view->now += 10;
            moveTo(touch, 100 + dx * static_cast<float>(step), 50);
            send(touch, Code::MOVED);
        }
        view->now += 10;
        send(touch, Code::ENDED);
        // The snap runs on update's own time step and not on now. The limit of 20 frames, two
        // seconds in all, ends the loop even if scrolling never stops, so a failure shows in the
        // expectations instead of as a hang.
        for (int frame = 0; frame < 20 && view->isAutoScrolling(); ++frame) {
            view->update(0.1f);
        }
    }
};

// Three pages of 200 side by side make the container 600 wide, while its height stays that of the
// view.
TEST_F(PageViewTest, PagesTakeTheViewSize)
{
    PageView* view = makePages();
    EXPECT_EQ(view->getItem(2)->getContentSize(), Size(200, 100));
    EXPECT_EQ(view->getInnerContainerSize(), Size(600, 100));
}

TEST_F(PageViewTest, FastFlickTurnsOnePageAndStopsAtTheLast)
{
    ClockedPageView* view = makePages();
    // The drag covers 40 points, less than half a page, so snapping to the nearest page would
    // return to 0. It is the speed that turns the page, and page 1 puts the container at -200.
    flick(view, -20);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -200);

    // Index 2 is the last of three pages and lies at -400. The same flick from there has no page
    // to turn to and must settle where it began.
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
    // The pause lies between the last move and the release, so 40 points over 600 ms is about 67
    // points a second, too slow for a flick. The 40 points are also under half the page width of
    // 200, which leaves page 0 the nearest.
    view->now += 600;
    send(touch, Code::ENDED);
    for (int frame = 0; frame < 20 && view->isAutoScrolling(); ++frame) {
        view->update(0.1f);
    }
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
}

// Dots from a 10 x 8 sprite frame, so width and height tell apart which one a formula used
// whether or not a device gives the built-in dot its size.
class PageViewIndicatorTest : public PageViewTest {
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        auto* texture = new Texture2D();
        // Both size and original size are 10 x 8 with no offset, so the sprite is neither trimmed
        // nor shifted and its content size equals the frame.
        const ValueMap dot{{"x", Value(0)},           {"y", Value(0)},           {"width", Value(10)},
                           {"height", Value(8)},      {"offsetX", Value(0)},     {"offsetY", Value(0)},
                           {"originalWidth", Value(10)}, {"originalHeight", Value(8)}};
        const ValueMap sheet{{"frames", Value(ValueMap{{"dot", Value(dot)}})},
                             {"metadata", Value(ValueMap{{"format", Value(0)}})}};
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture, "dots.plist");
        // Gives up the reference that new created. From here on the texture lives through the
        // frames made from it.
        texture->release();
    }

    void TearDown() override
    {
        // The cache is a singleton and would carry the frame named dot into later tests, so it
        // goes with each test.
        SpriteFrameCache::destroyInstance();
        PageViewTest::TearDown();
    }

    // Look, spacing and direction are set before reset creates the dots, so they are arranged once
    // with the final values. The marker is not placed on a dot until indicate is called.
    static PageViewIndicator* makeIndicator(Direction direction, long pages, float space = 5.0f)
    {
        PageViewIndicator* indicator = PageViewIndicator::create();
        indicator->setIndexNodesTexture("dot", TextureType::PLIST);
        indicator->setSpaceBetweenIndexNodes(space);
        indicator->setDirection(direction);
        indicator->reset(pages);
        return indicator;
    }

    // Positions come in index order, so comparing whole vectors checks the order of the dots as
    // well as their places.
    static std::vector<Vec2> positions(const PageViewIndicator* indicator)
    {
        std::vector<Vec2> result;
        for (Sprite* node : indicator->getIndexNodes()) {
            result.push_back(node->getPosition());
        }
        return result;
    }

    // Which dots are hidden, as a string of 0 (shown) and 1 (hidden).
    static std::string hidden(const PageViewIndicator* indicator)
    {
        std::string result;
        for (Sprite* node : indicator->getIndexNodes()) {
            result += node->isVisible() ? '0' : '1';
        }
        return result;
    }

    // The indicator is switched on first because getIndicator gives null while it is off.
    static PageViewIndicator* indicatorOf(PageView* view)
    {
        view->setIndicatorEnabled(true);
        view->setIndicatorIndexNodesTexture("dot", TextureType::PLIST);
        return view->getIndicator();
    }
};

// The whole run is centred on zero along its direction. Across it, each dot sits at half its own
// size: 4 for a row of height 8, 5 for a column of width 10.
TEST_F(PageViewIndicatorTest, DotsRunCentredOnThePosition)
{
    struct Case {
        const char* what;
        Direction direction;
        long pages;
        float space;
        std::vector<Vec2> expected;
    };
    // Horizontal steps are the width 10 plus the space, vertical ones the height 8 plus it.
    const Case cases[] = {
        {"one dot", Direction::HORIZONTAL, 1, 5, {Vec2(0, 4)}},
        {"two in a row", Direction::HORIZONTAL, 2, 5, {Vec2(-7.5f, 4), Vec2(7.5f, 4)}},
        {"three in a row", Direction::HORIZONTAL, 3, 5, {Vec2(-15, 4), Vec2(0, 4), Vec2(15, 4)}},
        {"three touching", Direction::HORIZONTAL, 3, 0, {Vec2(-10, 4), Vec2(0, 4), Vec2(10, 4)}},
        {"three in a column, downwards", Direction::VERTICAL, 3, 5, {Vec2(5, 13), Vec2(5, 0), Vec2(5, -13)}},
        {"four in a column", Direction::VERTICAL, 4, 2, {Vec2(5, 15), Vec2(5, 5), Vec2(5, -5), Vec2(5, -15)}},
        {"both directions count as a column", Direction::BOTH, 2, 5, {Vec2(5, 6.5f), Vec2(5, -6.5f)}},
    };
    // Four in a column with space 2 step by 8 + 2 = 10 and span 30, so the first stands at 15 and
    // the last at -15. Columns run from the top down, which is why the first dot has the largest
    // y.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(positions(makeIndicator(c.direction, c.pages, c.space)), c.expected);
    }
}

TEST_F(PageViewIndicatorTest, ChangingDirectionOrSpacingRearrangesAndKeepsTheMarkerOnItsDot)
{
    PageViewIndicator* indicator = makeIndicator(Direction::HORIZONTAL, 3);
    indicator->indicate(2);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), Vec2(15, 4));

    // No second call to indicate follows: the marker has to move with dot 2 by itself. The
    // vertical step is 8 + 5 = 13, and with no space it shrinks to 8.
    indicator->setDirection(Direction::VERTICAL);
    EXPECT_EQ(positions(indicator), (std::vector<Vec2>{Vec2(5, 13), Vec2(5, 0), Vec2(5, -13)}));
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), Vec2(5, -13));

    indicator->setSpaceBetweenIndexNodes(0);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), Vec2(5, -8));
}

TEST_F(PageViewIndicatorTest, ResetAddsAndRemovesDotsAndShowsTheHiddenOneAgain)
{
    PageViewIndicator* indicator = makeIndicator(Direction::HORIZONTAL, 3);
    // The dot that indicate is about to hide is also the one that survives the next reset, so it
    // shows whether a reset leaves a dot invisible.
    Sprite* last = indicator->getIndexNodes().at(2);
    indicator->indicate(2);
    ASSERT_EQ(hidden(indicator), "001");

    // Going from three dots to one drops the first two. The survivor is centred again and no
    // longer counts as covered by the marker, which remains as a protected child beside it.
    indicator->reset(1);
    ASSERT_EQ(indicator->getIndexNodes().size(), 1u);
    EXPECT_EQ(indicator->getIndexNodes().at(0), last) << "the first dots go";
    EXPECT_EQ(hidden(indicator), "0");
    EXPECT_EQ(indicator->getCurrentOverlappingIndexNode(), nullptr);
    EXPECT_EQ(positions(indicator), std::vector<Vec2>{Vec2(0, 4)});
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
    EXPECT_EQ(indicator->getProtectedChildren().size(), 2u) << "one dot and the marker";

    // The single dot is hidden again so that the growing path is tested from the same state. Two
    // dots 15 apart then stand at -7.5 and 7.5.
    indicator->indicate(0);
    indicator->reset(2);
    EXPECT_EQ(hidden(indicator), "00") << "adding a dot shows the hidden one again";
    EXPECT_EQ(indicator->getCurrentOverlappingIndexNode(), nullptr);
    EXPECT_EQ(positions(indicator), (std::vector<Vec2>{Vec2(-7.5f, 4), Vec2(7.5f, 4)}));

    // Without dots the marker has nothing to stand on, so it is hidden, yet it remains a child for
    // later use.
    indicator->reset(0);
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    EXPECT_EQ(indicator->getProtectedChildren().size(), 1u);
}

TEST_F(PageViewIndicatorTest, IndicateHidesTheDotUnderTheMarkerAndIgnoresOtherIndices)
{
    PageViewIndicator* indicator = makeIndicator(Direction::HORIZONTAL, 3);
    struct Step {
        long index;
        const char* hidden;
        Vec2 marker;
    };
    // The steps build on each other: 2 is repeated to show that marking the same dot twice changes
    // nothing, and -1 and 3 lie just outside the valid range 0 to 2, so dot 2 stays marked.
    const Step steps[] = {
        {1, "010", Vec2(0, 4)},  {2, "001", Vec2(15, 4)}, {2, "001", Vec2(15, 4)},
        {-1, "001", Vec2(15, 4)}, {3, "001", Vec2(15, 4)}, {0, "100", Vec2(-15, 4)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        indicator->indicate(step.index);
        EXPECT_EQ(hidden(indicator), step.hidden);
        EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), step.marker);
    }
}

TEST_F(PageViewIndicatorTest, DotsAndMarkerTakeTheirLookNowAndLater)
{
    // Built without makeIndicator so that the untouched default look can be read first.
    PageViewIndicator* indicator = PageViewIndicator::create();
    indicator->reset(1);
    Sprite* marker = indicator->getCurrentIndexNode();
    EXPECT_TRUE(indicator->isUsingDefaultTexture());
    EXPECT_EQ(indicator->getIndexNodes().at(0)->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(marker->getColor(), Color3B(100, 100, 255));
    EXPECT_FLOAT_EQ(marker->getScale(), 0.15f);

    indicator->setIndexNodesColor(Color3B(1, 2, 3));
    indicator->setIndexNodesOpacity(40);
    indicator->setIndexNodesScale(0.5f);
    indicator->setSelectedIndexColor(Color3B(4, 5, 6));
    indicator->setSelectedIndexOpacity(50);
    // One dot exists when the look is set and this reset adds a second, so the loop below checks
    // both an existing dot and a new one.
    indicator->reset(2);
    for (Sprite* node : indicator->getIndexNodes()) {
        EXPECT_EQ(node->getColor(), Color3B(1, 2, 3));
        EXPECT_EQ(node->getOpacity(), 40);
        EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    }
    EXPECT_EQ(marker->getColor(), Color3B(4, 5, 6));
    EXPECT_EQ(marker->getOpacity(), 50);
    // The scale is shared by dots and marker, unlike colour and opacity, which have separate
    // setters for the marker.
    EXPECT_FLOAT_EQ(marker->getScale(), 0.5f);

    indicator->indicate(1);
    // A new image must keep everything else: the number of dots, the marked index and the marker's
    // colour.
    indicator->setIndexNodesTexture("dot", TextureType::PLIST);
    EXPECT_EQ(indicator->getIndexNodes().size(), 2u);
    EXPECT_EQ(hidden(indicator), "01") << "the same page stays marked";
    EXPECT_EQ(indicator->getCurrentIndexNode()->getContentSize(), Size(10, 8));
    EXPECT_EQ(indicator->getCurrentIndexNode()->getColor(), Color3B(4, 5, 6));
    // The default space of 23 plus the width of 10 makes a step of 33, and the second of two dots
    // stands at half of that. The scale of 0.5 does not shorten the step, which uses the unscaled
    // width.
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), Vec2(16.5f, 4)) << "23 apart";
}

TEST_F(PageViewIndicatorTest, AnImageThatCannotLoadIsReportedAndTheBuiltInDotShows)
{
    PageViewIndicator* indicator = makeIndicator(Direction::HORIZONTAL, 2);
    // Capture starts after the indicator is built, so the text searched below comes from the
    // failing call alone.
    LogCapture log;
    indicator->setIndexNodesTexture("no such frame", TextureType::PLIST);
    EXPECT_EQ(indicator->getIndexNodes().size(), 2u);
    EXPECT_NE(log.getText().find("'no such frame'"), std::string::npos);
    // A size other than 10 x 8 proves that the earlier frame was replaced and not just left in
    // place.
    EXPECT_NE(indicator->getIndexNodes().at(0)->getContentSize(), Size(10, 8));
}

TEST_F(PageViewIndicatorTest, ViewKeepsTheDotsInStepWithPagesAndTurns)
{
    ClockedPageView* view = makePages();
    PageViewIndicator* indicator = indicatorOf(view);
    EXPECT_EQ(indicator->getParent(), view);
    EXPECT_EQ(hidden(indicator), "100");

    flick(view, -20);
    ASSERT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(hidden(indicator), "010");

    view->jumpToRight();
    EXPECT_EQ(hidden(indicator), "001");

    // Adding a page brings a fourth dot at once, but its size and the current index wait for the
    // layout. The container then grows from 600 to 800 and the view returns to page 0.
    Widget* added = Widget::create();
    view->addChild(added);
    EXPECT_EQ(hidden(indicator), "0000") << "a new page shows every dot until the next layout";
    view->doLayout();
    EXPECT_EQ(added->getContentSize(), Size(200, 100)) << "a page added late is still sized";
    EXPECT_EQ(view->getCurrentPageIndex(), 0) << "the wider container starts over at the left";
    EXPECT_EQ(hidden(indicator), "1000");

    view->jumpToRight();
    // Removal follows the same two stages: one dot fewer with none hidden, then page 0 marked
    // again after the layout.
    view->removeChild(view->getItem(0));
    EXPECT_EQ(hidden(indicator), "000");
    view->doLayout();
    EXPECT_EQ(hidden(indicator), "100");
    view->setIndicatorEnabled(false);
    EXPECT_FALSE(view->getIndicatorEnabled());
    EXPECT_EQ(view->getIndicator(), nullptr);
    view->jumpToLeft();
    EXPECT_EQ(view->getCurrentPageIndex(), 0) << "the page still follows without dots";
}

// The position is the view's size times a fraction, (0.5, 0.1) for a horizontal view by default.
// For 200 x 100 that is (100, 10).
TEST_F(PageViewIndicatorTest, IndicatorSitsAtItsFractionOfTheView)
{
    ClockedPageView* view = makePages();
    view->setIndicatorEnabled(true);
    PageViewIndicator* indicator = view->getIndicator();
    EXPECT_EQ(indicator->getPosition(), Vec2(100, 10));
    EXPECT_EQ(indicator->getDirection(), Direction::HORIZONTAL);

    // Turning the view swaps the fraction to (0.1, 0.5), which gives (20, 50), and turns the dots
    // along with it.
    view->setDirection(Direction::VERTICAL);
    EXPECT_EQ(view->getIndicatorPositionAsAnchorPoint(), Vec2(0.1f, 0.5f));
    EXPECT_EQ(indicator->getPosition(), Vec2(20, 50));
    EXPECT_EQ(indicator->getDirection(), Direction::VERTICAL);

    // The fraction is kept and applied to the new size: 300 x 0.1 = 30 and 200 x 0.5 = 100.
    view->setContentSize(Size(300, 200));
    EXPECT_EQ(indicator->getPosition(), Vec2(30, 100));

    view->setIndicatorPositionAsAnchorPoint(Vec2(1, 1));
    EXPECT_EQ(indicator->getPosition(), Vec2(300, 200));

    // A change of direction puts the default fraction back, so the (1, 1) set above is lost. Code
    // that wants its own place has to set it after the direction.
    view->setDirection(Direction::HORIZONTAL);
    EXPECT_EQ(indicator->getPosition(), Vec2(150, 20));
}

// The reverse order of the test above: the indicator does not exist when the direction is set, so
// it has to take it from the view when it is created.
TEST_F(PageViewIndicatorTest, DirectionChosenBeforeTheDotsPlacesThem)
{
    ClockedPageView* view = makePages();
    view->setDirection(Direction::VERTICAL);
    view->setIndicatorEnabled(true);
    EXPECT_EQ(view->getIndicator()->getPosition(), Vec2(20, 50));
    EXPECT_EQ(view->getIndicator()->getDirection(), Direction::VERTICAL);
}

TEST_F(PageViewIndicatorTest, CloneHasItsOwnDotsOfTheSameLook)
{
    ClockedPageView* view = makePages();
    PageViewIndicator* indicator = indicatorOf(view);
    view->setIndicatorPositionAsAnchorPoint(Vec2(0.5f, 0.9f));
    view->setIndicatorSelectedIndexColor(Color3B(9, 9, 9));

    // clone returns a more general type, and the cast also checks that the copy is really a page
    // view.
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->getIndicatorEnabled());
    PageViewIndicator* copied = copy->getIndicator();
    EXPECT_NE(copied, indicator);
    EXPECT_EQ(copied->getIndexNodes().size(), 3u);
    EXPECT_EQ(copied->getIndexNodesTextureFile(), "dot");
    EXPECT_EQ(copied->getSelectedIndexColor(), Color3B(9, 9, 9));
    // The copied fraction (0.5, 0.9) applied to the copied size of 200 x 100.
    EXPECT_EQ(copied->getPosition(), Vec2(100, 90));
}

} // namespace
} // namespace engine::test
