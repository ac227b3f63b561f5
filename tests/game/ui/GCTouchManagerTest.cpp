/*
 * Checks how GCTouchManager turns controller keys into fake touches on registered points. A test
 * registers its points, sends keys or calls the manager directly, and compares the logged touches,
 * hooks and focus with what it expects. The last registered point is the starting focus until a
 * key places it, so the order of registration decides where a test begins. Requests that are
 * queued, or made while a touch is being dispatched, show up only after a call to update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Controller.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "game/ui/GCTouchManager.h"
#include "tests/game/ui/ControllerFixture.h"

namespace tilvan::test {
namespace {

using engine::Controller;
using engine::Vec2;

class GCTouchManagerTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        manager = GCTouchManager::create(false);
        // No points are registered here, since the first test needs a manager without any and the
        // others depend on their own order.
        parent->addChild(manager);
    }

    std::string began(float x, float y) const { return "began " + at(x, y); }
    std::string ended(float x, float y) const { return "ended " + at(x, y); }
    std::string moved(float x, float y) const { return "moved " + at(x, y); }
    static std::string cancelled() { return "cancelled 0,0"; }

    // The parent node holds the manager once it has been added, so the fixture keeps a plain
    // pointer and does not release it.
    GCTouchManager* manager = nullptr;
};

TEST_F(GCTouchManagerTest, WithoutPointsKeysOnlyRunTheHooks)
{
    std::vector<std::string> hooks;
    manager->onAnyKey = [&] { hooks.push_back("any"); };
    manager->onPressUp = [&] { hooks.push_back("up"); };
    manager->onPressDown = [&] { hooks.push_back("down"); };
    manager->onPressLeft = [&] { hooks.push_back("left"); };
    manager->onPressRight = [&] { hooks.push_back("right"); };
    manager->onPressA = [&] { hooks.push_back("A"); };
    manager->onBack = [&] { hooks.push_back("back"); };
    for (int key : {Controller::DPAD_UP, Controller::DPAD_DOWN, Controller::DPAD_LEFT, Controller::DPAD_RIGHT,
                    Controller::BUTTON_A, Controller::BUTTON_B, Controller::PAUSE})
        tap(key);
    manager->update(kStep);
    // The general hook runs before the key's own one for each key, and B and PAUSE both lead to
    // the back hook.
    EXPECT_EQ(hooks, (Lines{"any", "up", "any", "down", "any", "left", "any", "right", "any", "A", "any", "back",
                            "any", "back"}));
    EXPECT_EQ(take(), Lines{});
    // A key switches controller mode on even when there is nothing to focus.
    EXPECT_TRUE(GCTouchManager::isControllerActive());

    // A switched-off direction runs no hook either.
    hooks.clear();
    manager->upEnabled = false;
    tap(Controller::DPAD_UP);
    EXPECT_EQ(hooks, Lines{"any"});
}

TEST_F(GCTouchManagerTest, BeforeAnyFocusTheFocusFollowsTheLastPointRegistered)
{
    manager->addTouchPoint(0, 10, 10);
    manager->addTouchPoint(0, 50, 50);
    EXPECT_EQ(manager->getFocusPosition(), Vec2(50, 50));
    manager->addTouchPoint(1, 70, 70);
    EXPECT_EQ(manager->getFocusPosition(), Vec2(70, 70));
    EXPECT_EQ(manager->getFocusRow(), 1);
    // The focus has followed three registrations by now, but it does not count as placed until a
    // key has moved it.
    EXPECT_FALSE(manager->isFocusPlaced());

    // From (70, 70) in row 1 nothing else in the row lies to the left, so the search goes on to
    // row 0. There (50, 50) is nearer than (10, 10).
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), Lines{began(50, 50)});
    EXPECT_EQ(manager->getFocusRow(), 0);
    // The focus is placed now, so a newly registered point no longer draws it away.
    manager->addTouchPoint(0, 5, 5);
    EXPECT_EQ(manager->getFocusPosition(), Vec2(50, 50));
}

TEST_F(GCTouchManagerTest, DirectionsSearchTheFocusRowFirstThenTheNearestOfTheOthers)
{
    // Registered so that the focus starts on (200, 300) in row 0.
    manager->addTouchPoint(1, 150, 200);
    manager->addTouchPoint(1, 250, 200);
    manager->addTouchPoint(0, 100, 300);
    manager->addTouchPoint(0, 300, 300);
    manager->addTouchPoint(0, 200, 300);

    // Row 0 is searched first, so (300, 300) wins although (250, 200) in row 1 is only 50 to the
    // right.
    tap(Controller::DPAD_RIGHT);
    EXPECT_EQ(take(), Lines{began(300, 300)});
    EXPECT_EQ(manager->getFocusRow(), 0);
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), (Lines{cancelled(), began(200, 300)}));
    // Both of row 1 are as far down and as near: the first registered wins.
    tap(Controller::DPAD_DOWN);
    EXPECT_EQ(take(), (Lines{cancelled(), began(150, 200)}));
    EXPECT_EQ(manager->getFocusRow(), 1);
    // Row 1 has nothing higher. In row 0, (100, 300) and (200, 300) are both 50 to the side and
    // 100 up from (150, 200), so again the one registered first wins.
    tap(Controller::DPAD_UP);
    EXPECT_EQ(take(), (Lines{cancelled(), began(100, 300)}));

    // Began, ended and cancelled touches carry the count of fake touches made so far.
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(ids[1], ids[0]);     // the cancel of the first touch
    EXPECT_EQ(ids[2], ids[0] + 1);  // the next one
    EXPECT_EQ(ids[6], ids[0] + 3);
}

TEST_F(GCTouchManagerTest, NothingThatWayPressesTheFocusAgainAndLetsTheKeyGoOn)
{
    listenAfterManagers();
    manager->addTouchPoint(0, 100, 100);
    manager->addTouchPoint(0, 200, 100);
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), Lines{began(100, 100)});
    // A key that moved the focus is used up, so the listener behind the manager does not get it.
    EXPECT_EQ(lateKeys, std::vector<int>{});
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), (Lines{cancelled(), began(100, 100)}));
    EXPECT_EQ(lateKeys, std::vector<int>{Controller::DPAD_LEFT});
}

TEST_F(GCTouchManagerTest, AEndsTheTouchInProgressOrTapsTheFocusInRowZero)
{
    manager->addTouchPoint(0, 100, 100);
    manager->addTouchPoint(1, 100, 50);
    ASSERT_EQ(manager->getFocusRow(), 1);
    // No touch is in progress, so A makes a whole tap, begin and end, on the focused point. The
    // point stays the same while the focus row goes back from 1 to 0.
    tap(Controller::BUTTON_A);
    EXPECT_EQ(take(), (Lines{began(100, 50), ended(100, 50)}));
    EXPECT_EQ(manager->getFocusRow(), 0);
    EXPECT_FALSE(manager->isTouchInProgress());

    // The tap has already ended, so this begin has no cancel before it.
    tap(Controller::DPAD_UP);
    EXPECT_EQ(take(), Lines{began(100, 100)});
    tap(Controller::BUTTON_A);
    EXPECT_EQ(take(), Lines{ended(100, 100)});
    // The ended touch lives until the next update; a second A taps again.
    manager->update(kStep);
    tap(Controller::BUTTON_A);
    EXPECT_EQ(take(), (Lines{began(100, 100), ended(100, 100)}));

    // Only a Siri Remote's select on a pressed target runs its own hook.
    int selects = 0;
    manager->onSiriRemoteSelect = [&] { ++selects; };
    for (Controller* from : {pad(), connect("siriSecondGen")}) {
        // Nothing lies above (100, 100), so up presses the focus again and gives A a touch to end.
        // Both controllers go through this, and only the remote adds to the count.
        tap(Controller::DPAD_UP, from);
        tap(Controller::BUTTON_A, from);
    }
    EXPECT_EQ(selects, 1);
}

TEST_F(GCTouchManagerTest, ARealTouchCancelsTheHeldTouchAndEndsControllerModeWithoutBeingTaken)
{
    manager->addTouchPoint(0, 100, 100);
    manager->addTouchPoint(0, 200, 100);
    tap(Controller::DPAD_LEFT);
    // Drops the begin of the held touch, so that only the effects of the real touch are left to
    // compare.
    take();
    ASSERT_TRUE(GCTouchManager::isControllerActive());

    Lines seen;
    auto* button = engine::EventListenerTouchOneByOne::create();
    button->onTouchBegan = [&](engine::Touch* touch, engine::Event*) {
        seen.push_back(touch->isFakeTouch() ? "fake" : "real");
        // Claiming the touch shows that it got past the manager to an ordinary button.
        return true;
    };
    first->addEventListenerWithFixedPriority(button, 10);
    touchScreen(150, 150);

    EXPECT_EQ(take(), Lines{cancelled()});
    EXPECT_EQ(seen, Lines{"real"});
    EXPECT_FALSE(GCTouchManager::isControllerActive());
    EXPECT_FALSE(manager->isTouchInProgress());
}

TEST_F(GCTouchManagerTest, RequestsMadeDuringAFakeDispatchArriveInTheNextUpdate)
{
    manager->addTouchPoint(0, 100, 100);
    manager->addTouchPoint(0, 200, 100);
    manager->addTouchPoint(0, 300, 100);
    // A target that asks for a press further right whenever one of its touches begins.
    auto* chaser = engine::EventListenerTouchOneByOne::create();
    chaser->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        // The focus has already moved when the begin is dispatched: with the focus on (200, 100)
        // the request is for (300, 100).
        manager->onFakeTouchBegan(manager->getFocusPosition() + Vec2(100, 0), 0, false, "");
        log.push_back("asked");
        // Returning false leaves the touch unclaimed, so the recording listener behind this one
        // still logs the begin after "asked".
        return false;
    };
    second->addEventListenerWithFixedPriority(chaser, 5);

    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), (Lines{"asked", began(200, 100)}));
    manager->update(kStep);
    // The request made while the queue ran waits for the update after.
    EXPECT_EQ(take(), (Lines{cancelled(), "asked", began(300, 100)}));
    manager->update(kStep);
    // No point is registered at (400, 100). The requested position is used as it is, without being
    // matched to a point.
    EXPECT_EQ(take(), (Lines{cancelled(), "asked", began(400, 100)}));
}

TEST_F(GCTouchManagerTest, SwitchedBackOnItHearsKeysFromTheNextUpdate)
{
    manager->addTouchPoint(0, 100, 100);
    manager->addTouchPoint(0, 200, 100);
    // With true as the first argument the press waits for the next update instead of being sent at
    // once.
    manager->doTouchBegan(true, "queued");
    manager->setActive(false);
    manager->update(kStep);
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), Lines{});  // the queued press was dropped, the key not heard

    manager->setActive(true);
    // The manager is on again but has had no update yet, so this key is not heard.
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), Lines{});
    manager->update(kStep);
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), Lines{began(100, 100)});
    // A queued press made while on runs with the next update.
    manager->doTouchBegan(true, "queued");
    EXPECT_EQ(take(), Lines{});
    manager->update(kStep);
    EXPECT_EQ(take(), (Lines{cancelled(), began(100, 100)}));
}

TEST_F(GCTouchManagerTest, SpareDirectionCodesMoveAndTheRightStickDoesNot)
{
    manager->addTouchPoint(0, 200, 300);
    manager->addTouchPoint(0, 200, 100);
    manager->addTouchPoint(0, 100, 200);
    manager->addTouchPoint(0, 300, 200);
    // The centre is registered last, which leaves one neighbour in each direction at a distance of
    // 100.
    manager->addTouchPoint(0, 200, 200);
    const struct {
        int key;
        Vec2 target;
    } moves[] = {{1019, {200, 300}}, {1020, {200, 100}}, {1021, {100, 200}}, {1022, {300, 200}},
                 {Controller::LEFT_THUMBSTICK_UP, {200, 300}}, {Controller::LEFT_THUMBSTICK_RIGHT, {300, 200}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.key);
        // Back to the centre before each key, so that one move cannot affect the next.
        manager->setFocusPosition(200, 200);
        tap(move.key);
        const Lines sent = take();
        ASSERT_FALSE(sent.empty());
        // From the second key on, a cancel of the previous touch comes before the begin, so only
        // the last line is compared.
        EXPECT_EQ(sent.back(), began(move.target.x, move.target.y));
    }
    // The loop counts through the codes, so it relies on the right stick's directions being
    // numbered in one run from UP to RIGHT.
    for (int key = Controller::RIGHT_THUMBSTICK_UP; key <= Controller::RIGHT_THUMBSTICK_RIGHT; ++key) {
        tap(key);
        EXPECT_EQ(take(), Lines{}) << key;
    }
}

TEST_F(GCTouchManagerTest, AHeldTouchIsDraggedWithMovesOfIdZero)
{
    manager->dragsHeldTouch = true;
    manager->addTouchPoint(0, 100, 100);
    manager->addTouchPoint(0, 200, 100);
    tap(Controller::DPAD_LEFT);
    // The touch begun by the first key is still held, so this step moves it to (200, 100) instead
    // of cancelling it and beginning another.
    tap(Controller::DPAD_RIGHT);
    EXPECT_EQ(take(), (Lines{began(100, 100), moved(200, 100)}));
    EXPECT_EQ(ids.back(), 0);
    EXPECT_EQ(manager->getFocusPosition(), Vec2(200, 100));
    tap(Controller::BUTTON_A);
    EXPECT_EQ(take(), Lines{ended(200, 100)});
}

TEST_F(GCTouchManagerTest, CancelGivesTheFocusedTargetACancelNeverATap)
{
    manager->addTouchPoint(0, 100, 100);
    tap(Controller::DPAD_LEFT);
    manager->cancelFakeTouch();
    // The second cancel finds no touch in progress and sends nothing, and the update afterwards
    // adds nothing either.
    manager->cancelFakeTouch();
    manager->update(kStep);
    EXPECT_EQ(take(), (Lines{began(100, 100), cancelled()}));
}

} // namespace
} // namespace tilvan::test
