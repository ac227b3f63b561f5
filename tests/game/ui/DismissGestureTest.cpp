/*
 * Checks the ways a player can leave a pop-up, by an upward drag, the back button or a controller
 * key, and what the backdrop, the back button and the pop-up itself do meanwhile. The tests push
 * recording pop-ups onto the manager, let them slide in, feed finger or key events, then step time
 * on and read positions and the closing state. Positions are shares of the window height, with y
 * growing upwards and a settled pop-up centred at 0.45. Rows of a table share one manager, so each
 * has to leave the stack empty for the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Controller.h"
#include "engine/platform/FramePacer.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

class DismissGestureTest : public PopUpFixture {
protected:
    RecordingPopUp* pushAndSettle(const std::string& name, bool modal = false)
    {
        RecordingPopUp* popUp = push(name, modal);
        // Lets the slide-in finish, so that the gesture starts from a pop-up at rest.
        seconds(1.0f);
        return popUp;
    }
};

TEST_F(DismissGestureTest, AnUpwardDragPopsWhenFarOrFastEnoughAndSpringsBackOtherwise)
{
    // dx and dy are shares of the window size, and a positive dy goes upwards.
    struct Case {
        float dx;
        float dy;
        float seconds;
        bool pops;
        const char* why;
    };
    // The rows sit close on both sides of the limits. A slow drag needs more than 20 % and pops at
    // 23 %; a flick gets by with 8 % if it takes less than 0.15 s, and exactly 0.15 s is already
    // too long.
    const Case cases[] = {
        {0.0f, 0.20f, 0.5f, false, "a slow 20 % springs back"},
        {0.0f, 0.23f, 0.5f, true, "a slow 23 % pops"},
        {0.0f, 0.08f, 0.149f, true, "8 % within 0.149 s is a flick"},
        {0.0f, 0.08f, 0.15f, false, "8 % after 0.15 s is not"},
        {0.0f, 0.07f, 0.05f, false, "7 % never pops"},
        {0.0f, -0.3f, 0.2f, false, "downwards never"},
    };
    for (const Case& c : cases) {
        RecordingPopUp* popUp = pushAndSettle(c.why);
        drag(c.dx, c.dy, c.seconds);
        EXPECT_EQ(popUp->isClosing(), c.pops) << c.why;
        seconds(1.0f);
        if (c.pops) {
            EXPECT_FALSE(manager->hasPopUps()) << c.why;
            continue;
        }
        EXPECT_FLOAT_EQ(centreY(popUp), 0.45f * kHeight) << c.why;
        EXPECT_TRUE(popUp->onTop) << c.why;
        EXPECT_EQ(backdropOpacity(), 255) << c.why;
        // A pop-up that sprang back is still on the stack; left there, it would make hasPopUps()
        // true in a later row that expects an empty stack.
        manager->popAllPopUps();
        seconds(1.0f);
    }
}

// In a fixed-step run (headless, scripted) a flick is timed in the run's own frames, so a
// machine too slow for real time still sees the flick the script made: five frames of 1/60 s.
TEST_F(DismissGestureTest, AFixedStepRunTimesAFlickInItsOwnFrames)
{
    // The pacer is a singleton, so the mode, step and callback set here last until it is destroyed
    // at the end of the test.
    engine::FramePacer* pacer = engine::FramePacer::getInstance();
    pacer->setMode(engine::FramePacer::Mode::FIXED_STEP);
    pacer->setFixedStep(1.0 / 60.0);
    pacer->setFrameCallback([this](float dt) { manager->update(dt); });
    pacer->appDidBecomeActive();
    // Without a clock handed in, the manager has to time the flick from the run itself. Five ticks
    // of 1/60 s are about 0.083 s, inside the 0.15 s limit, although the wall clock shows at least
    // 0.25 s.
    manager->setClock({});
    RecordingPopUp* popUp = push("slow machine");
    // Sixty ticks are one second of the run's time, in which the pop-up slides in without any real
    // waiting.
    for (int i = 0; i < 60; ++i)
        pacer->tick(Clock::now());
    const float x = kWidth / 2;
    const float y = kHeight / 2;
    finger(Code::BEGAN, x, y);
    for (int i = 1; i <= 5; ++i) {
        // Each frame takes 50 ms of the wall clock: 0.25 s in all, where the flick has 0.15 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pacer->tick(Clock::now());
        // Five moves of 0.016 add up to 0.08 of the height, the distance that pops as a flick but
        // not as a slow drag.
        finger(Code::MOVED, x, y + 0.016f * kHeight * static_cast<float>(i));
    }
    finger(Code::ENDED, x, y + 0.08f * kHeight);
    EXPECT_TRUE(popUp->isClosing());
    // Also drops the callback, which holds this test's pointer and must not be called after the
    // test has gone.
    engine::FramePacer::destroyInstance();
}

TEST_F(DismissGestureTest, ADragThatWentSidewaysFirstNeverMovesTheStack)
{
    RecordingPopUp* popUp = pushAndSettle("carousel page");
    const float x0 = kWidth / 2;
    const float y0 = kHeight / 2;
    finger(Code::BEGAN, x0, y0);
    finger(Code::MOVED, x0 + 40, y0 + 2);  // sideways, past the slop
    // The direction was settled by the sideways move. Going up afterwards, even by 400 points,
    // does not turn the gesture into a dismissal.
    for (float dy : {50.0f, 200.0f, 400.0f}) {
        finger(Code::MOVED, x0 + 40, y0 + dy);
        EXPECT_FLOAT_EQ(centreY(popUp), 0.45f * kHeight) << dy;
    }
    finger(Code::ENDED, x0 + 40, y0 + 400);
    EXPECT_FALSE(popUp->isClosing());
    EXPECT_EQ(popUp->timesCovered, 0) << "its buttons were never released by a drag";
}

TEST_F(DismissGestureTest, AModalPopUpFollowsOnlyAnEighthAndSpringsBack)
{
    RecordingPopUp* popUp = pushAndSettle("modal", true);
    const float alphaBefore = manager->getBackButton()->getAlpha();
    const float x0 = kWidth / 2;
    const float y0 = kHeight / 2;
    finger(Code::BEGAN, x0, y0);
    // A tenth of the height is below the limit of an eighth, so the pop-up follows in full: 0.45 +
    // 0.1 = 0.55.
    finger(Code::MOVED, x0, y0 + 0.1f * kHeight);
    EXPECT_NEAR(centreY(popUp), 0.55f * kHeight, 0.5f) << "follows the finger";
    finger(Code::MOVED, x0, y0 + 0.4f * kHeight);
    EXPECT_NEAR(centreY(popUp), (0.45f + 0.125f) * kHeight, 0.5f) << "held at an eighth";
    // Half the height is far beyond the 23 % that pops an ordinary pop-up, yet a modal one stays.
    finger(Code::MOVED, x0, y0 + 0.5f * kHeight);
    finger(Code::ENDED, x0, y0 + 0.5f * kHeight);
    EXPECT_FALSE(popUp->isClosing());
    seconds(1.0f);
    EXPECT_FLOAT_EQ(centreY(popUp), 0.45f * kHeight);
    EXPECT_TRUE(popUp->onTop);
    EXPECT_FLOAT_EQ(manager->getBackButton()->getAlpha(), alphaBefore);
}

TEST_F(DismissGestureTest, DraggingTheOnlyPopUpFadesTheBackdropAndTheBackButton)
{
    RecordingPopUp* popUp = pushAndSettle("only");
    // The last argument leaves the finger down, so the state can be read in the middle of the
    // drag. At half the height the backdrop is at half of 255, while the back button has already
    // gone.
    drag(0.0f, 0.5f, 1.0f, false);
    EXPECT_NEAR(backdropOpacity(), 127, 1);
    EXPECT_FLOAT_EQ(manager->getBackButton()->getAlpha(), 0.0f);
    EXPECT_FALSE(popUp->onTop);
    EXPECT_GT(popUp->releases, 0) << "held buttons are let go once the drag passes 2.5 %";
    // The drag started at mid-height and rose by half the height, so the finger lifts at the top
    // edge.
    finger(Code::ENDED, kWidth / 2, kHeight);
    EXPECT_TRUE(popUp->isClosing());
    seconds(1.0f);
    EXPECT_EQ(backdropOpacity(), 0);
}

TEST_F(DismissGestureTest, BackKeysPopANonModalTopOnceTheSlideHasSettled)
{
    struct Case {
        int key;
        bool modal;
        int framesAfterPush;
        bool pops;
    };
    // The same two keys are refused 30 frames after the push and accepted after 60. The last two
    // rows wait long enough but fail for other reasons: a modal pop-up, and a key that does not
    // mean back.
    const Case cases[] = {
        {engine::Controller::Key::BUTTON_B, false, 30, false},
        {engine::Controller::Key::PAUSE, false, 30, false},
        {engine::Controller::Key::BUTTON_B, false, 60, true},
        {engine::Controller::Key::PAUSE, false, 60, true},
        {engine::Controller::Key::BUTTON_B, true, 60, false},
        {engine::Controller::Key::BUTTON_A, false, 60, false},
    };
    for (const Case& c : cases) {
        RecordingPopUp* popUp = push("keys", c.modal);
        frames(c.framesAfterPush);
        padKey(c.key);
        EXPECT_EQ(popUp->isClosing(), c.pops) << c.key << " after " << c.framesAfterPush << " frames";
        // Removes the pop-up of a row whose key was refused, so that the next push meets an empty
        // stack.
        manager->popAllPopUps();
        seconds(1.0f);
    }
}

// A scene may keep its backdrop opaque from the first push on (the puzzle scene shows its own
// colour there); whichever way the player closes the last pop-up, the backdrop goes with it.
TEST_F(DismissGestureTest, EveryWayOutOfTheLastPopUpClearsAnOpaqueBackdrop)
{
    // With both limits at 1 the dimming has no range to move in, so the zero expected below has to
    // come from the closing itself.
    manager->setDimMinOpacity(1.0f);
    manager->setDimMaxOpacity(1.0f);
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"back button",
         [this] {
             // Read when the step runs, not when the table is built, so it is the button's place
             // with the pop-up already settled.
             const engine::Vec2 at = manager->getBackButton()->getPosition();
             finger(Code::BEGAN, at.x, at.y);
             finger(Code::ENDED, at.x, at.y);
         }},
        {"B key", [this] { padKey(engine::Controller::Key::BUTTON_B); }},
        {"swipe", [this] { drag(0.0f, 0.3f, 0.5f); }},
    };
    for (const auto& [way, close] : ways) {
        RecordingPopUp* popUp = pushAndSettle(way);
        // Shows that the backdrop really was opaque; otherwise the zero at the end would prove
        // nothing.
        ASSERT_EQ(backdropOpacity(), 255) << way;
        close();
        ASSERT_TRUE(popUp->isClosing()) << way;
        seconds(1.0f);
        EXPECT_FALSE(manager->hasPopUps()) << way;
        EXPECT_EQ(backdropOpacity(), 0) << way;
        EXPECT_FALSE(manager->getBackdrop()->isVisible()) << way;
        EXPECT_FALSE(manager->getPattern()->isVisible()) << way;
    }
}

TEST_F(DismissGestureTest, ACancelledDragSpringsBackAndSwallowingClaimsEveryTouch)
{
    RecordingPopUp* popUp = pushAndSettle("cancelled");
    drag(0.0f, 0.4f, 0.5f, false);
    // The finger is at 0.5 + 0.4 = 0.9 of the height. Lifted there it would pop, as 40 % is well
    // past the limit; the cancel makes the difference.
    finger(Code::CANCELLED, kWidth / 2, 0.9f * kHeight);
    EXPECT_FALSE(popUp->isClosing()) << "a cancel never pops";
    seconds(1.0f);
    EXPECT_FLOAT_EQ(centreY(popUp), 0.45f * kHeight);
    EXPECT_TRUE(popUp->onTop);
    manager->popAllPopUps();
    seconds(1.0f);

    bool reachedBelow = false;
    auto* below = engine::EventListenerTouchOneByOne::create();
    // Returns true as well as noting the touch, so this listener claims what reaches it.
    below->onTouchBegan = [&](engine::Touch*, engine::Event*) { return reachedBelow = true; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(below, 50);
    finger(Code::BEGAN, 100, 100);
    EXPECT_TRUE(reachedBelow) << "an empty stack lets touches through";
    reachedBelow = false;
    manager->setSwallowTouches(true);
    finger(Code::BEGAN, 100, 100);
    EXPECT_FALSE(reachedBelow);
    RecordingPopUp* swallowed = pushAndSettle("swallowed");
    // The same distance would pop if the drag were tracked.
    drag(0.0f, 0.4f, 0.5f);
    EXPECT_FALSE(swallowed->isClosing()) << "no drag is tracked while every touch is swallowed";
}

}  // namespace
}  // namespace tilvan::test
