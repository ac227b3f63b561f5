/*
 * Drives pop-ups and the manager's stack frame by frame through a fixture and checks positions,
 * opacities, activity flags and callbacks. A push puts a pop-up above the screen and slides the
 * strip down. A pop marks the top as closing at once, but its entry stays listed until the slide
 * has carried it out. Many checks therefore come in pairs, one right after the call and one after
 * enough frames. The fixture's log collects sounds and shown events, and take() hands them over
 * and empties it, so each comparison covers what happened since the previous one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Controller.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;

class PopUpTest : public PopUpFixture {};
class PopUpManagerTest : public PopUpFixture {};

TEST_F(PopUpTest, TasksRunUntilTheySayDoneAndPendingOnesFinishWithThePopUp)
{
    RecordingPopUp* popUp = RecordingPopUp::make(&log, "tasks");
    // The extra reference keeps the pop-up alive until the release below, so the test decides when
    // its unfinished tasks are finished.
    popUp->retain();
    int onceCalls = 0;
    int firstOfTwo = 0;
    int secondOfTwo = 0;
    // The pre-incremented counter is above zero on the first call, so each of these tasks reports
    // done at once. A second call in the second update would show as a count of 2.
    popUp->addTask([&](float, bool) { return ++onceCalls > 0; });
    popUp->addTask([&](float, bool) { return ++firstOfTwo > 0; });
    popUp->addTask([&](float, bool) { return ++secondOfTwo > 0; });
    popUp->addTask(nullptr);
    EXPECT_EQ(popUp->getTaskCount(), 3u) << "an empty task is not appended";
    popUp->update(kFrame);
    popUp->update(kFrame);
    EXPECT_EQ(onceCalls, 1);
    EXPECT_EQ(firstOfTwo, 1) << "consecutive finished tasks both run in one frame";
    EXPECT_EQ(secondOfTwo, 1);

    // These two tasks never report done. Each sees one ordinary update with the frame time, then a
    // last call with a time of zero and the finish flag set when the pop-up goes, both times in
    // the order they were added.
    std::vector<std::pair<int, bool>> calls;
    for (int id : {1, 2})
        popUp->addTask([&calls, id](float dt, bool finish) {
            calls.emplace_back(id, finish);
            EXPECT_EQ(dt, finish ? 0.0f : kFrame);
            return false;
        });
    popUp->update(kFrame);
    popUp->release();
    // The release gives back the test's reference and clearing the pool drops the one still
    // pending there. The final calls have to arrive before the comparison, and the captured vector
    // has to outlive them.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {1, true}, {2, true}}));
}

TEST_F(PopUpTest, AFreshPopUpIsPlainAndOnPoppedClearsTheManagerWithoutACallback)
{
    RecordingPopUp* popUp = RecordingPopUp::make(&log, "fresh");
    EXPECT_EQ(popUp->getSkinType(), SkinType::tilvan1);
    EXPECT_FALSE(popUp->hasOwnBackdropColor());
    EXPECT_FALSE(popUp->isModalPopUp());
    EXPECT_EQ(popUp->getAlpha(), 0.0f);
    ASSERT_NE(popUp->getTouchManager(), nullptr);
    EXPECT_EQ(popUp->getTouchManager()->getParent(), popUp);
    // The manager is set first, so the null afterwards proves that onPopped cleared it. No
    // callback was given, which covers that path as well.
    popUp->setManager(manager);
    popUp->onPopped();
    EXPECT_EQ(popUp->getManager(), nullptr);
}

TEST_F(PopUpTest, BecomingActiveRepressesTheFocusOnlyAfterControllerInput)
{
    RecordingPopUp* popUp = RecordingPopUp::make(&log, "focus");
    parent->addChild(popUp);
    popUp->getTouchManager()->addTouchPoint(0, 100, 100);
    std::vector<bool> fakeBegans;
    // Notes for each touch that begins whether it is a fake one, which is how the controller's
    // focus press shows itself here.
    auto* recorder = engine::EventListenerTouchOneByOne::create();
    recorder->onTouchBegan = [&](engine::Touch* touch, engine::Event*) {
        fakeBegans.push_back(touch->isFakeTouch());
        return true;
    };
    director->getSecondEventDispatcher()->addEventListenerWithFixedPriority(recorder, 50);

    finger(Code::BEGAN, 700, 1300);  // the last input is a touch
    finger(Code::ENDED, 700, 1300);
    popUp->setActive(true);
    popUp->getTouchManager()->update(kFrame);
    EXPECT_TRUE(fakeBegans.empty());

    padKey(engine::Controller::Key::BUTTON_X);  // now a controller
    ASSERT_TRUE(GCTouchManager::isControllerActive());
    // Switching off first makes the second activation a real change. It differs from the one above
    // in its last input, now a pad key instead of a finger.
    popUp->setActive(false);
    popUp->setActive(true);
    popUp->getTouchManager()->update(kFrame);
    EXPECT_EQ(fakeBegans, std::vector<bool>{true});
}

TEST_F(PopUpManagerTest, TheFirstPushDimsSlidesInWithOvershootAndTellsTheScene)
{
    std::vector<bool> changes;
    manager->onStackChanged = [&](bool any) { changes.push_back(any); };
    RecordingPopUp* popUp = push("first");
    EXPECT_EQ(take(), Lines{"sound 20"});
    EXPECT_EQ(changes, std::vector<bool>{true});
    // The start lies one full screen height above the rest position of 0.45 heights.
    EXPECT_FLOAT_EQ(centreY(popUp), 1.45f * kHeight);
    EXPECT_EQ(backdropOpacity(), 0);
    EXPECT_TRUE(manager->getBackdrop()->isVisible());
    EXPECT_TRUE(popUp->onTop);
    EXPECT_TRUE(popUp->isActive());

    // Tracks the lowest point of the whole slide, since the overshoot lies between frames that are
    // not known in advance.
    float lowest = centreY(popUp);
    int previousOpacity = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        frames(1);
        lowest = std::min(lowest, centreY(popUp));
        const float t = static_cast<float>(frame) * kFrame;
        // The comparison stops just short of the fade's 0.35 s end. With sixtieth-second frames
        // the last one compared is frame 20, at 0.333 s. The tolerance of 1 absorbs rounding to
        // whole opacity steps.
        if (t < 0.34f) {
            const int expected = static_cast<int>(255.0f * easeOutQuadUnit(t / 0.35f));
            EXPECT_NEAR(backdropOpacity(), expected, 1) << "frame " << frame;
            EXPECT_GE(backdropOpacity(), previousOpacity);
        }
        previousOpacity = backdropOpacity();
        if (frame == 25) {
            EXPECT_EQ(take(), Lines{}) << "not shown before 0.425 s";
        }
        // 25 frames of a sixtieth make 0.417 s and 26 make 0.433 s, so this is the first frame
        // past 0.425 s.
        if (frame == 26) {
            EXPECT_EQ(take(), Lines{"shown first"});
        }
    }
    // The slide dips to 0.40 heights before it settles at 0.45. The lowest point is sampled once a
    // frame, hence the tolerance of 2 units.
    EXPECT_NEAR(lowest, 0.45f * kHeight - 0.05f * kHeight, 2.0f) << "5 % overshoot below the rest";
    EXPECT_FLOAT_EQ(centreY(popUp), 0.45f * kHeight);
    EXPECT_EQ(backdropOpacity(), 255);
    EXPECT_EQ(manager->getPattern()->getOpacity(), 25);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(manager->getBackButton()->isVisible());
    EXPECT_TRUE(manager->getBackButton()->isEnabled());
    EXPECT_FLOAT_EQ(manager->getBackButton()->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(popUp->getAlpha(), 1.0f);
}

TEST_F(PopUpManagerTest, ACoveredPopUpHidesUntilOffScreenAndTheLastPopEmptiesAfterTheSlide)
{
    std::vector<bool> changes;
    int emptied = 0;
    manager->onStackChanged = [&](bool any) { changes.push_back(any); };
    manager->onAllRemoved = [&] { ++emptied; };
    RecordingPopUp* below = push("below");
    seconds(1.0f);
    RecordingPopUp* top = push("top");
    EXPECT_FALSE(below->isVisible());
    EXPECT_FALSE(below->isActive());
    EXPECT_FALSE(below->onTop);
    bool wasHiddenOnScreen = true;
    while (!below->isRevealed()) {
        // Checked before the frame advances, so every position tested belongs to a moment when the
        // pop-up was still unrevealed. A single miss keeps the flag false.
        wasHiddenOnScreen = wasHiddenOnScreen && !below->isVisible() && centreY(below) >= -0.4f * kHeight;
        frames(1);
    }
    EXPECT_TRUE(wasHiddenOnScreen);
    EXPECT_LT(centreY(below), -0.4f * kHeight);
    EXPECT_TRUE(below->isVisible());
    seconds(1.0f);

    manager->popPopUp();
    EXPECT_TRUE(top->isClosing());
    // The pop-up underneath takes input again from the moment of the pop, while the closing one
    // still occupies the stack.
    EXPECT_TRUE(below->isActive());
    seconds(1.0f);
    EXPECT_EQ(manager->getPopUps().size(), 1u);
    EXPECT_TRUE(below->onTop);

    RecordingPopUp* quick = push("quick");
    // Three frames are too few for the strip to carry the lower pop-up off screen, so the pop
    // meets it while it is still hidden.
    frames(3);
    manager->popPopUp();
    EXPECT_TRUE(below->isVisible()) << "popped before it left the screen, the one below shows again";
    EXPECT_FALSE(quick->isRevealed());
    seconds(1.0f);
    take();

    manager->popPopUp();
    EXPECT_EQ(take(), Lines{"sound 21"});
    EXPECT_EQ(changes, (std::vector<bool>{true, false})) << "told at once";
    // While the entry remains, the callback must not have run and the centre may not pass 1.4
    // heights, with half a unit for rounding. The further second after the loop shows that the
    // callback does not repeat.
    while (manager->hasPopUps()) {
        EXPECT_EQ(emptied, 0);
        EXPECT_LE(centreY(below), 1.4f * kHeight + 0.5f);
        frames(1);
    }
    EXPECT_EQ(emptied, 1);
    EXPECT_FALSE(manager->getBackdrop()->isVisible());
    EXPECT_FALSE(manager->getPattern()->isVisible());
    seconds(1.0f);
    EXPECT_EQ(emptied, 1);
    EXPECT_FALSE(manager->getBackButton()->isVisible());
}

TEST_F(PopUpManagerTest, AModalTopHidesTheBackButtonWhichFadesInAgainBelowIt)
{
    push("plain");
    seconds(1.0f);
    SimpleButton* back = manager->getBackButton();
    push("modal", true);
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(back->isEnabled());
    seconds(1.0f);
    EXPECT_FALSE(back->isVisible());
    manager->onBackButton();
    EXPECT_EQ(manager->getPopUps().size(), 2u) << "the back action leaves a modal top";
    // Being modal blocks the back action but not a direct pop from code.
    manager->popPopUp();
    EXPECT_TRUE(back->isVisible());
    // Four sixtieths of a second are about 0.067 s, roughly halfway through the 0.125 s fade.
    frames(4);
    EXPECT_GT(back->getAlpha(), 0.0f);
    EXPECT_LT(back->getAlpha(), 1.0f);
    frames(4);  // 8 frames > 0.125 s
    EXPECT_FLOAT_EQ(back->getAlpha(), 1.0f);
    EXPECT_TRUE(back->isEnabled());
}

TEST_F(PopUpManagerTest, PopAllAndPopSeveralTakeAllButTheLastAtOnce)
{
    // One stack height and one way of popping it, with the entries still listed right after the
    // call and how many of those are closing.
    struct Case {
        int stack;
        int pops;  // -1: popAllPopUps
        std::size_t leftAtOnce;
        int closing;
    };
    // Popping all of three drops two at once and leaves the bottom one sliding out. Five pops on a
    // stack of two stop at the same state, zero pops change nothing, and an empty stack is
    // accepted.
    for (const Case& c : {Case{3, -1, 1u, 1}, Case{2, 5, 1u, 1}, Case{2, 0, 2u, 0}, Case{0, -1, 0u, 0}}) {
        std::vector<RecordingPopUp*> stack;
        for (int i = 0; i < c.stack; ++i) {
            stack.push_back(push("p" + std::to_string(i)));
            seconds(1.0f);
        }
        if (c.pops < 0)
            manager->popAllPopUps();
        else
            manager->popPopUps(c.pops);
        EXPECT_EQ(manager->getPopUps().size(), c.leftAtOnce) << c.stack << " " << c.pops;
        int closing = 0;
        for (PopUp* each : manager->getPopUps())
            closing += each->isClosing() ? 1 : 0;
        EXPECT_EQ(closing, c.closing);
        if (c.closing == 1) {
            // Just the front pointer is used from here on, because the pop-ups above it have
            // already left the manager's list.
            EXPECT_EQ(manager->getPopUps().front(), stack.front());
            EXPECT_LT(centreY(stack.front()), 1.4f * kHeight) << "the last one still has to slide out";
        }
        // The next case counts from an empty stack, so this one has to be emptied whatever state
        // it ended in.
        manager->popAllPopUps();
        seconds(1.0f);
        EXPECT_FALSE(manager->hasPopUps());
    }
}

TEST_F(PopUpManagerTest, APushWhileAPoppedOneLeavesKeepsTheNewTopInPlace)
{
    push("old");
    seconds(1.0f);
    manager->popPopUp();
    frames(6);
    RecordingPopUp* fresh = push("fresh");
    ASSERT_EQ(manager->getPopUps().size(), 2u);
    frames(1);  // the strip restarts from a level above the new top's rest
    float previous = centreY(fresh);
    bool smooth = true;
    // The last turn of this loop spans the frame in which the old entry is removed, so a jump
    // caused by the removal would exceed the limit of 0.2 heights per frame.
    while (manager->getPopUps().size() == 2) {
        frames(1);
        const float y = centreY(fresh);
        smooth = smooth && std::fabs(y - previous) < 0.2f * kHeight;
        previous = y;
    }
    EXPECT_TRUE(smooth) << "the removal does not jump the new top";
    seconds(1.0f);
    EXPECT_FLOAT_EQ(centreY(fresh), 0.45f * kHeight);
    EXPECT_TRUE(fresh->onTop);
}

// A push while the popped top still leaves (the soak's seed 19 stacked skin carousels so: the
// rank carousel under them kept taking the pad's A): only the new top takes input, and popping
// it brings back the nearest pop-up that is not leaving.
TEST_F(PopUpManagerTest, APushWhileAPoppedOneLeavesCoversTheOneThePopUncovered)
{
    RecordingPopUp* bottom = push("bottom");
    seconds(1.0f);
    RecordingPopUp* popped = push("popped");
    seconds(1.0f);
    manager->popPopUp();
    frames(6);
    ASSERT_TRUE(bottom->isActive()) << "the pop uncovered it";
    RecordingPopUp* fresh = push("fresh");
    EXPECT_FALSE(bottom->isActive());
    EXPECT_FALSE(popped->isActive());
    EXPECT_TRUE(fresh->isActive());

    // The entry directly below the new top is the closing one, so the search for the next active
    // pop-up has to step over it to the bottom.
    manager->popPopUp();
    EXPECT_TRUE(bottom->isActive());
    EXPECT_FALSE(popped->isActive()) << "a pop-up on its way out never comes back";
    seconds(1.0f);
    ASSERT_EQ(manager->getPopUps().size(), 1u);
    EXPECT_TRUE(bottom->isActive());
    EXPECT_TRUE(bottom->onTop);
}

TEST_F(PopUpManagerTest, APopFromAnOnPoppedCallbackDoesNotPopTheClosingTopAgain)
{
    RecordingPopUp* bottom = push("bottom");
    seconds(1.0f);
    RecordingPopUp* top = push("top");
    seconds(1.0f);
    int calls = 0;
    top->setOnPopped([&] {
        ++calls;
        // The limit ends the recursion if the nested pop were to pop the closing top again, so a
        // failure shows as a count instead of endless calls.
        if (calls < 5)
            manager->popPopUp();
    });
    manager->popPopUp();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bottom->isClosing()) << "only the top pops";
    EXPECT_EQ(manager->getPopUps().size(), 2u);
}

TEST_F(PopUpManagerTest, BackdropBlendsFromTheColourBelowToTheTopsDuringThePush)
{
    manager->setDimColor({0, 0, 0});
    push("plain");
    seconds(1.0f);
    // Built by hand because the backdrop colour has to be set before the push, which starts the
    // blend.
    RecordingPopUp* coloured = RecordingPopUp::make(&log, "coloured");
    coloured->setBackdropColor({200, 100, 40});
    manager->pushPopUp(coloured, 0);
    frames(6);
    const engine::Color3B during = manager->getBackdrop()->getColor();
    EXPECT_GT(during.r, 0);
    EXPECT_LT(during.r, 200);
    seconds(1.0f);
    EXPECT_EQ(manager->getBackdrop()->getColor(), (engine::Color3B{200, 100, 40}));
    manager->popPopUp();
    seconds(1.0f);
    EXPECT_EQ(manager->getBackdrop()->getColor(), (engine::Color3B{0, 0, 0}));
}

TEST_F(PopUpManagerTest, TheBackButtonAtTheTopEdgePopsOnceTheSlideHasSettled)
{
    RecordingPopUp* popUp = push("backed");
    SimpleButton* back = manager->getBackButton();
    // The button's centre sits half its scaled height below the top edge, so its upper side
    // touches the edge.
    const engine::Vec2 centre = back->getPosition();
    EXPECT_FLOAT_EQ(centre.x, kWidth / 2);
    EXPECT_FLOAT_EQ(centre.y + back->getScaledContentSize().height / 2, kHeight);
    frames(30);
    back->setEnabled(true);  // even an enabled button waits for the slide
    finger(Code::BEGAN, centre.x, centre.y);
    finger(Code::ENDED, centre.x, centre.y);
    EXPECT_FALSE(popUp->isClosing());
    seconds(1.0f);
    take();
    finger(Code::BEGAN, centre.x, centre.y);
    finger(Code::ENDED, centre.x, centre.y);
    EXPECT_TRUE(popUp->isClosing());
    // Sound 21 belongs to the pop and falls between the button's press sounds and its closing
    // sound 3, so the pop runs inside the release.
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2", "sound 21", "sound 3"}));
}

}  // namespace
}  // namespace tilvan::test
