/*
 * Exercises the paging of HorizontalSelectPopUp by calls, finger swipes and controller presses,
 * along with its slides, pips, skin and backdrop. Turning a page changes the current index and the
 * page order at once, while the container starts off-centre and slides back to 0 over later
 * updates. Tests therefore check the index straight after a step and use slideFrames to reach the
 * resting position. Swipes are timed by the fixture's clock, which make hands to the carousel, so
 * their speed does not depend on how fast the test runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;

// Counts the calls of onShown, which tell when a page has come to rest, and leaves the behaviour
// of the base class as it is.
class Carousel : public HorizontalSelectPopUp {
public:
    void onShown() override
    {
        HorizontalSelectPopUp::onShown();
        ++shown;
    }
    int shown = 0;
};

class HorizontalSelectPopUpTest : public PopUpFixture {
protected:
    static constexpr float kSpacing = 600.0f;

    // Pages named "0", "1", ...; each page's colour is (10 x its number, 0, 0).
    Carousel* make(int count, int start, int pips = -1, std::vector<engine::Node*> pages = {})
    {
        // Pages passed in are kept and the rest are added up to count. The names have to be
        // numbers, because the colour callback parses them, and at 10 per page the red value fits
        // its byte up to page 25.
        for (int i = static_cast<int>(pages.size()); i < count; ++i) {
            engine::Node* page = engine::Node::create();
            page->setName(std::to_string(i));
            page->setContentSize(engine::Size(400, 300));
            pages.push_back(page);
        }
        auto* carousel = new Carousel();
        const bool made = carousel->init(
            kWidth, kHeight, [this](engine::Node* page) { log.push_back("page " + page->getName()); },
            [this](engine::Node* page) { log.push_back("release " + page->getName()); },
            [](engine::Node* page) {
                return engine::Color3B{static_cast<std::uint8_t>(10 * std::stoi(page->getName())), 0, 0};
            },
            pages, start, pips < 0 ? count : pips, kSpacing);
        // The pool owns the carousel from here on, so a test that needs it after the pool is
        // cleared must have something else hold it.
        carousel->autorelease();
        carousel->setClock([this] { return now; });
        EXPECT_TRUE(made);
        return carousel;
    }

    // The list starts with the current page and goes on in paging order, so the second name is the
    // next page and the last name the previous one.
    static Lines names(const Carousel* carousel)
    {
        Lines out;
        for (engine::Node* page : carousel->getPages())
            out.push_back(page->getName());
        return out;
    }

    // A sideways finger from the middle of the screen, dx pixels in ten moves over `duration`.
    void swipe(float dx, float duration)
    {
        const float x0 = kWidth / 2.0f;
        const float y0 = kHeight / 2.0f;
        finger(Code::BEGAN, x0, y0);
        for (int i = 1; i <= 10; ++i) {
            // Time advances before each move, a tenth of the duration at a time: a swipe of 0.5 s
            // takes ten steps of 50000 microseconds. The finger lifts at the time and place of the
            // last move.
            now += std::chrono::microseconds(static_cast<long long>(duration * 1e6f / 10.0f));
            finger(Code::MOVED, x0 + dx * static_cast<float>(i) / 10.0f, y0);
        }
        finger(Code::ENDED, x0 + dx, y0);
    }

    // Frames of the carousel alone, until its slide ends; the count of frames it took.
    int slideFrames(Carousel* carousel)
    {
        int count = 0;
        // The limit of 600 frames keeps a slide that never ends from hanging the test.
        while (!carousel->getSlideTimer().isDone() && count < 600) {
            carousel->update(kFrame);
            ++count;
        }
        return count;
    }

    static float playable() { return LayoutMetrics::getInstance()->getPlayableSize().width; }
    static float unit() { return LayoutMetrics::getInstance()->getUiUnit(); }
};

TEST_F(HorizontalSelectPopUpTest, StartingOnPageTwoOfThreeTakesTwoSoundedSteps)
{
    Carousel* carousel = make(3, 2);
    // The carousel starts on page 0 and steps forward to the one asked for, so the page callback
    // runs for each page on the way, with a sound between them.
    EXPECT_EQ(take(), (Lines{"page 0", "sound 6", "page 1", "sound 6", "page 2"}));
    // The list has been rotated twice, while the index keeps the page's original number.
    EXPECT_EQ(names(carousel), (Lines{"2", "0", "1"}));
    EXPECT_EQ(carousel->getCurrentIndex(), 2);
    EXPECT_EQ(carousel->getContainer()->getPositionX(), 0.0f) << "the start takes no slide";
    EXPECT_EQ(carousel->getBackdropColor(), (engine::Color3B{20, 0, 0}));
    ASSERT_EQ(carousel->getPipFills().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(carousel->getPipFills()[static_cast<std::size_t>(i)]->isVisible(), i == 2);
    // Laid out: the current page in the middle, the next to the right, the previous to the left.
    EXPECT_EQ(carousel->getPages()[1]->getPositionX(), kSpacing);
    EXPECT_EQ(carousel->getPages()[2]->getPositionX(), -kSpacing);

    carousel->showNextPage();
    EXPECT_EQ(names(carousel), (Lines{"0", "1", "2"})) << "after the last comes the first";
    EXPECT_EQ(carousel->getCurrentIndex(), 0);
}

TEST_F(HorizontalSelectPopUpTest, ACarouselWithoutPagesOrPipsIsRefused)
{
    for (int pips : {0, -1}) {
        // init is called directly here, since make would turn -1 into the page count.
        auto* carousel = new Carousel();
        std::vector<engine::Node*> pages{engine::Node::create()};
        EXPECT_FALSE(carousel->init(1, 1, nullptr, nullptr, nullptr, pages, 0, pips, 100)) << pips;
        // A carousel whose init was refused must still put up with these calls before it is
        // deleted.
        carousel->releaseButtons();
        carousel->setActive(true);
        // It was never given to the pool, so the test deletes it itself.
        delete carousel;
    }
    auto* empty = new Carousel();
    EXPECT_FALSE(empty->init(1, 1, nullptr, nullptr, nullptr, {}, 0, 3, 100));
    delete empty;
}

TEST_F(HorizontalSelectPopUpTest, SwipesPageOnDistanceOrSpeedAndShortOnesSlideBack)
{
    struct Case {
        float dx;
        float seconds;
        int index;
        const char* why;
    };
    // Two units in 0.1 s are 20 units a second and turn the page. The same distance in 0.3 s is
    // under 7 a second and does not. Half a unit in 0.05 s is 10 a second and slides back too.
    const Case cases[] = {
        {-0.2f * playable(), 0.5f, 1, "a slow drag past 15 % of the width"},
        {-2.0f * unit(), 0.1f, 1, "a quick flick of two units"},
        {-2.0f * unit(), 0.3f, 0, "two units, too slowly"},
        {-0.5f * unit(), 0.05f, 0, "half a unit"},
        {0.2f * playable(), 0.5f, 2, "rightwards goes to the previous page (the last)"},
    };
    for (const Case& c : cases) {
        Carousel* carousel = make(3, 0);
        take();
        swipe(c.dx, c.seconds);
        EXPECT_EQ(carousel->getCurrentIndex(), c.index) << c.why;
        EXPECT_FALSE(carousel->getSlideTimer().isDone()) << c.why;
        if (c.index == 0) {
            // Sliding back takes 0.125 s, half the time of a page step, with no page callback and
            // no sound.
            EXPECT_FLOAT_EQ(carousel->getSlideTimer().duration, 0.125f) << c.why;
            EXPECT_EQ(take(), Lines{}) << c.why;
        } else {
            // The new page continues from where the finger left it.
            EXPECT_NEAR(carousel->getContainer()->getPositionX(), c.dx < 0 ? kSpacing + c.dx : c.dx - kSpacing, 0.01f);
        }
        slideFrames(carousel);
        EXPECT_EQ(carousel->getContainer()->getPositionX(), 0.0f) << c.why;
        engine::PoolManager::getInstance()->getCurrentPool()->clear();  // this carousel goes
    }
}

TEST_F(HorizontalSelectPopUpTest, AProgrammaticSlideCannotBeGrabbedEarlyUntilADragWasAccepted)
{
    Carousel* carousel = make(3, 0);
    carousel->showNextPage();
    for (int i = 0; i < 8; ++i)
        carousel->update(kFrame);  // about half of 0.25 s
    // The slide is still running here, so an unchanged position further down means that the move
    // was ignored, not that the slide had ended.
    const float before = carousel->getContainer()->getPositionX();
    bool claimed = false;
    auto* behind = engine::EventListenerTouchOneByOne::create();
    behind->onTouchBegan = [&](engine::Touch*, engine::Event*) { return claimed = true; };
    // Stands behind the carousel in the dispatch order and would claim the touch if it were let
    // through.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 50);
    finger(Code::BEGAN, 300, 600);
    finger(Code::MOVED, 100, 600);
    EXPECT_FALSE(claimed) << "the carousel claims and swallows the touch";
    EXPECT_EQ(carousel->getContainer()->getPositionX(), before) << "no drag";
    finger(Code::ENDED, 100, 600);
    EXPECT_EQ(carousel->getCurrentIndex(), 1);

    slideFrames(carousel);
    swipe(-0.3f * playable(), 0.5f);  // accepted: touches may now grab the slide it started
    EXPECT_EQ(carousel->getCurrentIndex(), 2);
    // One frame leaves the slide started by the swipe still running, so that there is something to
    // grab.
    carousel->update(kFrame);
    ASSERT_FALSE(carousel->getSlideTimer().isDone());
    finger(Code::BEGAN, 300, 600);
    // Touching down is enough to end the slide, before the finger has moved.
    EXPECT_TRUE(carousel->getSlideTimer().isDone()) << "an armed touch grabs the slide at once";
    finger(Code::ENDED, 300, 600);
}

TEST_F(HorizontalSelectPopUpTest, StepsSlideAQuarterSecondOrFiveNinthsWhenSlowAndThenReportShown)
{
    Carousel* carousel = make(3, 0);
    carousel->showNextPage();
    EXPECT_FLOAT_EQ(carousel->getSlideTimer().duration, 0.25f);
    EXPECT_FLOAT_EQ(carousel->getContainer()->getPositionX(), kSpacing);
    const int quick = slideFrames(carousel);
    // A quarter second is 15 frames at 60 a second, and one more is allowed for rounding in the
    // summed times.
    EXPECT_GE(quick, 15);
    EXPECT_LE(quick, 16);
    EXPECT_EQ(carousel->shown, 1);

    carousel->setSlowSlide(true);
    carousel->showPreviousPage();
    // The speed is fixed when the step starts, so switching back at once does not shorten the
    // slide under way.
    carousel->setSlowSlide(false);
    EXPECT_NEAR(carousel->getSlideTimer().duration, 5.0f / 9.0f, 1e-5);
    // Stepping back starts the container on the left, at -600, and it moves right towards 0.
    EXPECT_FLOAT_EQ(carousel->getContainer()->getPositionX(), -kSpacing);
    carousel->update(kFrame);
    EXPECT_GT(carousel->getContainer()->getPositionX(), -kSpacing);
    slideFrames(carousel);
    EXPECT_EQ(carousel->shown, 2);
    EXPECT_EQ(carousel->getCurrentIndex(), 0);
}

TEST_F(HorizontalSelectPopUpTest, ControllerTouchesNeverDragButItsSidePressesPageAtOnce)
{
    Carousel* carousel = make(4, 0);
    // The last argument marks the touch as coming from a controller. The same 300 pixels from a
    // real finger could drag the page.
    finger(Code::BEGAN, 400, 600, true);
    finger(Code::MOVED, 100, 600, true);
    finger(Code::ENDED, 100, 600, true);
    EXPECT_EQ(carousel->getContainer()->getPositionX(), 0.0f);
    EXPECT_EQ(carousel->getCurrentIndex(), 0);

    carousel->showNextPage();
    carousel->update(kFrame);
    // The step to page 1 is one frame old, yet the press is neither ignored nor queued. From page
    // 0 the next left press wraps to page 3, the last of four.
    carousel->getTouchManager()->pressLeft(nullptr);
    EXPECT_EQ(carousel->getCurrentIndex(), 0) << "mid-slide, the left press pages at once";
    carousel->getTouchManager()->pressLeft(nullptr);
    EXPECT_EQ(carousel->getCurrentIndex(), 3);
    carousel->getTouchManager()->pressRight(nullptr);
    EXPECT_EQ(carousel->getCurrentIndex(), 0);
}

TEST_F(HorizontalSelectPopUpTest, WithoutWrapAroundTheEndsHold)
{
    Carousel* carousel = make(3, 0);
    carousel->setWrapAround(false);
    take();
    carousel->showPreviousPage();
    EXPECT_EQ(carousel->getCurrentIndex(), 0);
    EXPECT_EQ(take(), Lines{}) << "no sound, no page change";
    // The drag itself is allowed at the first page and long enough to turn it. It is the turn that
    // is refused, so the container has to slide back.
    swipe(0.3f * playable(), 0.5f);
    EXPECT_EQ(carousel->getCurrentIndex(), 0);
    slideFrames(carousel);
    EXPECT_EQ(carousel->getContainer()->getPositionX(), 0.0f) << "the drag past the end slid back";
    carousel->showNextPage();
    carousel->showNextPage();
    // The third step has nowhere to go from page 2. The list stays rotated for page 2, with pages
    // 0 and 1 behind it.
    carousel->showNextPage();
    EXPECT_EQ(carousel->getCurrentIndex(), 2);
    EXPECT_EQ(names(carousel), (Lines{"2", "0", "1"}));
}

// A carousel opened again on the page it showed turns straight there, either way, with or
// without wrap-around, without a slide; a page past the pips is ignored.
TEST_F(HorizontalSelectPopUpTest, ShowPageTurnsStraightToThePageWithoutASlide)
{
    struct Case {
        bool wrap;
        int start, wanted, reached;
    };
    // With four pages the valid numbers are 0 to 3, so 4 and -1 leave the page as it was. Without
    // wrap-around, 3 to 0 has to be reached by going back through 2 and 1.
    const Case cases[] = {{true, 0, 3, 3}, {true, 3, 1, 1}, {false, 0, 3, 3},
                          {false, 3, 0, 0}, {true, 2, 4, 2}, {false, 1, -1, 1}};
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.wanted));
        Carousel* carousel = make(4, c.start);
        carousel->setWrapAround(c.wrap);
        carousel->showPage(c.wanted);
        EXPECT_EQ(carousel->getCurrentIndex(), c.reached);
        EXPECT_EQ(carousel->getCurrentPage()->getName(), std::to_string(c.reached));
        EXPECT_TRUE(carousel->getSlideTimer().isDone());
        EXPECT_EQ(carousel->getContainer()->getPositionX(), 0.0f);
    }
}

TEST_F(HorizontalSelectPopUpTest, PipsFadeWithTheAlphaAndTakeTheCurrentPagesSkin)
{
    std::vector<engine::Node*> pages;
    for (SkinType skin : {SkinType::tilvan2, SkinType::figura1}) {
        // The names "0" and "1" are needed by the colour callback, which gives the backdrop a red
        // of 0 for the first page and 10 for the second.
        RecordingPopUp* page = RecordingPopUp::make(&log, std::to_string(pages.size()));
        page->setSkinType(skin);
        pages.push_back(page);
    }
    Carousel* carousel = make(2, 0, -1, pages);
    manager->pushPopUp(carousel, 0);
    seconds(1.0f);
    EXPECT_EQ(carousel->getSkinType(), SkinType::tilvan2);
    auto* first = static_cast<PopUp*>(pages[0]);
    auto* second = static_cast<PopUp*>(pages[1]);
    // Only the current page is active, although both belong to the carousel.
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(first->getManager(), manager);
    EXPECT_EQ(carousel->getPipOutlines()[1]->getColor(), getSkinBackgroundColor(SkinType::tilvan2));

    carousel->showNextPage();
    EXPECT_EQ(carousel->getSkinType(), SkinType::figura1);
    EXPECT_TRUE(second->isActive());
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(carousel->getPipFills()[0]->getColor(), getSkinBackgroundColor(SkinType::figura1));
    // While the carousel is open it sets the backdrop colour itself, so the manager must not
    // derive it from the stack.
    EXPECT_FALSE(manager->getBackdropFollowsStack());
    // The backdrop moves from the old page's colour to the new one's as the step slides in.
    carousel->update(kFrame);
    // Red goes from 0 to 10 over the 0.25 s slide. After one frame it is still at most 1, and with
    // 0.2 s more it is past the middle.
    EXPECT_LE(manager->getBackdrop()->getColor().r, 1);
    carousel->update(0.2f);
    EXPECT_GT(manager->getBackdrop()->getColor().r, 5);
    slideFrames(carousel);
    EXPECT_EQ(manager->getBackdrop()->getColor(), (engine::Color3B{10, 0, 0}));

    carousel->setAlpha(0.5f);
    for (engine::Sprite* pip : carousel->getPipFills())
        EXPECT_EQ(pip->getOpacity(), 127);
    for (engine::Node* pip : carousel->getPipOutlines())
        EXPECT_EQ(pip->getOpacity(), 127);
    EXPECT_FLOAT_EQ(carousel->getAlpha(), 0.5f);
}

TEST_F(HorizontalSelectPopUpTest, ThePipsAreDrawnAtTheFootOfTheScreenWithTheCurrentOneFilled)
{
    std::vector<engine::Node*> pages;
    for (int i = 0; i < 3; ++i) {
        RecordingPopUp* page = RecordingPopUp::make(&log, std::to_string(i));
        // The pages share one skin, so a single ink colour serves for each pip.
        page->setSkinType(SkinType::tilvan1);
        pages.push_back(page);
    }
    Carousel* carousel = make(3, 1, -1, pages);
    manager->pushPopUp(carousel, 0);
    seconds(1.0f);
    ASSERT_EQ(carousel->getPipOutlines().size(), 3u);
    const auto frame = draw({manager});
    const engine::Color3B ink = getSkinBackgroundColor(SkinType::tilvan1);
    auto pixelAt = [&](engine::Node* pip) {
        const engine::Vec2 centre = pip->getParent()->localToWorld(pip->getPosition());
        return frame.fromBottom(static_cast<int>(centre.x), static_cast<int>(centre.y));
    };
    for (int i = 0; i < 3; ++i) {
        engine::Node* outline = carousel->getPipOutlines()[static_cast<std::size_t>(i)];
        const engine::Vec2 centre = outline->getParent()->localToWorld(outline->getPosition());
        const float p = outline->getScale() * outline->getContentSize().width;
        // The pip width p is also the gap between pips, so their centres are 2p apart. For three
        // pips the offsets from the middle are -2p, 0 and 2p, which keeps the row centred.
        EXPECT_NEAR(centre.x, kWidth / 2 + p * (1 - 3) + 2 * p * static_cast<float>(i), 0.5f);
        EXPECT_NEAR(centre.y, p + LayoutMetrics::getInstance()->getTileSize(4) / 2, 0.5f);
        const engine::test::Pixel middle = pixelAt(outline);
        // The centre pixel tells the pips apart: a filled one has the ink there, an outline does
        // not.
        const bool inked = middle[0] == ink.r && middle[1] == ink.g && middle[2] == ink.b;
        EXPECT_EQ(inked, i == 1) << "pip " << i << ": only the current one is filled";
    }
}

TEST_F(HorizontalSelectPopUpTest, ScreenAnchoredPipsSitAtTheFootOfTheScreenWhereverTheCarouselIs)
{
    Carousel* carousel = make(4, 2);
    parent->addChild(carousel);
    // An arbitrary offset, so that pips placed relative to the carousel instead of the screen
    // would miss the expected points.
    carousel->setPosition(123.0f, 456.0f);
    carousel->rebuildPips(true);
    ASSERT_EQ(carousel->getPipFills().size(), 4u);
    const float tile = LayoutMetrics::getInstance()->getTileSize(4);
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* fill = carousel->getPipFills()[static_cast<std::size_t>(i)];
        // The width comes from the outline and the scale from the fill, so this also relies on
        // both being drawn at the same scale.
        const float p = fill->getScale() * carousel->getPipOutlines()[static_cast<std::size_t>(i)]->getContentSize().width;
        const engine::Vec2 world = carousel->localToWorld(fill->getPosition());
        // For four pips the offsets from the middle are -3p, -p, p and 3p, so no pip stands on the
        // centre line.
        EXPECT_NEAR(world.x, kWidth / 2 + p * (1 - 4) + 2 * p * static_cast<float>(i), 0.01f);
        EXPECT_NEAR(world.y, tile / 2 + p, 0.01f);
        EXPECT_EQ(fill->isVisible(), i == 2);
    }
}

}  // namespace
}  // namespace tilvan::test
