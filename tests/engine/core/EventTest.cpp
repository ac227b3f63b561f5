/*
 * Checks touches, events and their listeners mostly one object at a time, then sends one
 * controller event through a real dispatcher. Events are built on the stack, listeners come from
 * create(), and several tests call a listener's callback directly, so that a failure there points
 * at the listener and not at dispatching. Callbacks write into locals captured by reference, which
 * the assertions read afterwards. The text input test has almost nothing to compare and passes
 * when its calls return.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventController.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventFocus.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventMouse.h"
#include "engine/core/EventTouch.h"
#include "engine/core/KeyboardNotificationInfo.h"
#include "engine/core/TextInputDispatcher.h"
#include "engine/core/Touch.h"

using engine::Controller;
using engine::Event;
using engine::EventController;
using engine::EventListener;
using engine::Touch;
using engine::Vec2;

namespace {

class EventTest : public ::testing::Test {
protected:
    // Runs after the test body, so the locals that callbacks captured by reference are already
    // gone: nothing released by this clear may call those callbacks. Clearing here keeps
    // autoreleased objects of one test from piling up into the next.
    void TearDown() override { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

} // namespace

TEST_F(EventTest, TouchKeepsItsStartAndMovesPreviousAndCurrent)
{
    Touch touch;
    EXPECT_FALSE(touch.isFakeTouch());
    // The first call puts all three locations on the same point, so a touch that has not moved yet
    // shows no movement between start, previous and current.
    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getLocationInView(), Vec2(10.0f, 20.0f));

    // A later call keeps the start and shifts the old current location into previous. Start and
    // previous are still equal here, both (10, 20), so it takes the third call to tell them apart.
    touch.setTouchInfo(3, 15.0f, 28.0f, 0.5f, 6.0f);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getLocationInView(), Vec2(15.0f, 28.0f));
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_FLOAT_EQ(touch.getMaxForce(), 6.0f);

    // Previous now becomes (15, 28), the current location of the second call, and differs from the
    // start. Leaving out the force arguments puts the current force back to 0, so the earlier 0.5
    // does not linger.
    touch.setTouchInfo(3, 16.0f, 30.0f);
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(15.0f, 28.0f));
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.0f);

    // Each location goes through the director's conversion of its own view point.
    engine::Director* director = engine::Director::getInstance();
    // The expected values are computed through the director and not written as numbers, so the
    // test holds for whatever conversion the director applies.
    EXPECT_EQ(touch.getLocation(), director->convertToGL(Vec2(16.0f, 30.0f)));
    EXPECT_EQ(touch.getPreviousLocation(), director->convertToGL(Vec2(15.0f, 28.0f)));
    EXPECT_EQ(touch.getStartLocation(), director->convertToGL(Vec2(10.0f, 20.0f)));
}

TEST_F(EventTest, ATouchEventHoldsMoreThanTheRoomItReserves)
{
    // Declared before the event, so the event is destroyed first and does not outlive the touches
    // it was given.
    std::vector<std::unique_ptr<Touch>> owned;
    engine::EventTouch event;
    for (int i = 0; i < engine::EventTouch::MAX_TOUCHES + 3; ++i) {
        owned.emplace_back(new Touch());
        event.addTouch(owned.back().get());
    }
    // 18 is MAX_TOUCHES + 3, so the reserved room is 15 and the last three touches go beyond it.
    // ASSERT ends the test on a wrong size, which keeps back() from being called on an empty list.
    ASSERT_EQ(event.getTouches().size(), 18u);
    EXPECT_EQ(event.getTouches().back(), owned.back().get());
}

TEST_F(EventTest, EachEventTypeHasItsListenerID)
{
    engine::Acceleration sample;
    sample.x = 0.25;
    engine::EventTouch touch;
    engine::EventKeyboard keyboard(5, true);
    engine::EventAcceleration acceleration(sample);
    engine::EventMouse mouse(engine::EventMouse::MouseEventType::DOWN);
    engine::EventFocus focus(nullptr, nullptr);
    EventController controller(EventController::ControllerEventType::CONNECTION, nullptr, false);
    engine::EventCustom custom("tile_moved");
    // Pairs each event with the type it must report and the ID under which its listeners are
    // found. A touch event maps to the one-by-one ID although two listener kinds take touches, so
    // the all-at-once ID is checked separately after the loop. A custom event uses its own name as
    // the ID, here "tile_moved".
    const struct {
        const Event* event;
        Event::Type type;
        std::string id;
    } cases[] = {
        {&touch, Event::Type::TOUCH, "__eng_touch_one_by_one"},
        {&keyboard, Event::Type::KEYBOARD, "__eng_keyboard"},
        {&acceleration, Event::Type::ACCELERATION, "__eng_acceleration"},
        {&mouse, Event::Type::MOUSE, "__eng_mouse"},
        {&focus, Event::Type::FOCUS, "__eng_focus_event"},
        {&controller, Event::Type::CONTROLLER, "__eng_controller"},
        {&custom, Event::Type::CUSTOM, "tile_moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.event->getType(), c.type);
        EXPECT_EQ(EventListener::listenerIDForEvent(c.event), c.id);
        // An event that has not been dispatched is not stopped and has no current target.
        EXPECT_FALSE(c.event->isStopped());
        EXPECT_EQ(c.event->getCurrentTarget(), nullptr);
    }
    EXPECT_EQ(EventListener::TOUCH_ALL_AT_ONCE_ID, "__eng_touch_all_at_once");
    EXPECT_DOUBLE_EQ(acceleration.getAcceleration().x, 0.25);
}

TEST_F(EventTest, ListenersAreAvailableOnlyWithTheirCallbacks)
{
    // onTouchEnded is set in both variants, so the listener without onTouchBegan does have a
    // callback and must still count as unavailable: began is the callback whose result claims a
    // touch.
    auto touchOne = [](bool began) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        if (began) {
            l->onTouchBegan = [](Touch*, Event*) { return true; };
        }
        l->onTouchEnded = [](Touch*, Event*) {};
        return static_cast<EventListener*>(l);
    };
    // Sets just the cancelled callback, which shows that this kind accepts a callback other than
    // began as enough to be available.
    auto touchAll = [](bool any) {
        auto* l = engine::EventListenerTouchAllAtOnce::create();
        if (any) {
            l->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
        }
        return static_cast<EventListener*>(l);
    };
    // The controller row sets no callback at all and is still expected to be available, unlike the
    // touch and custom rows without theirs.
    const struct {
        const char* name;
        EventListener* listener;
        EventListener::Type type;
        bool available;
    } cases[] = {
        {"one by one with began", touchOne(true), EventListener::Type::TOUCH_ONE_BY_ONE, true},
        {"one by one without began", touchOne(false), EventListener::Type::TOUCH_ONE_BY_ONE, false},
        {"all at once with one callback", touchAll(true), EventListener::Type::TOUCH_ALL_AT_ONCE, true},
        {"all at once without callbacks", touchAll(false), EventListener::Type::TOUCH_ALL_AT_ONCE, false},
        {"custom with a callback", engine::EventListenerCustom::create("e", [](engine::EventCustom*) {}),
         EventListener::Type::CUSTOM, true},
        {"custom without a callback", engine::EventListenerCustom::create("e", nullptr), EventListener::Type::CUSTOM,
         false},
        {"controller", engine::EventListenerController::create(), EventListener::Type::CONTROLLER, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.listener->getType(), c.type);
        EXPECT_EQ(c.listener->checkAvailable(), c.available);
        // Being enabled and not paused does not depend on being available: the rows without
        // callbacks must pass these two checks as well.
        EXPECT_TRUE(c.listener->isEnabled());
        EXPECT_FALSE(c.listener->isPaused());
    }
}

TEST_F(EventTest, CloningCopiesCallbacksClaimsAndSwallowing)
{
    auto* original = engine::EventListenerTouchOneByOne::create();
    int began = 0;
    // Counts and claims in one expression: the first call raises began to 1, and 1 > 0 returns
    // true. The counter is captured by reference, so a call through the copy shows up here too.
    original->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    original->setSwallowTouches(true);
    Touch claimed;
    // Claimed before cloning, because the copy has to take over claims that already exist.
    original->claim(&claimed);

    engine::EventListenerTouchOneByOne* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_TRUE(copy->hasClaimed(&claimed));
    EXPECT_EQ(copy->getClaimedTouches().size(), 1u);
    // The null event is fine here because the callback ignores both of its arguments.
    EXPECT_TRUE(copy->onTouchBegan(&claimed, nullptr));
    EXPECT_EQ(began, 1);

    int custom = 0;
    auto* customListener = engine::EventListenerCustom::create("named", [&](engine::EventCustom*) { ++custom; });
    engine::EventListenerCustom* customCopy = customListener->clone();
    ASSERT_NE(customCopy, nullptr);
    EXPECT_EQ(customCopy->getListenerID(), "named");
    engine::EventCustom event("named");
    // Runs the copied callback by hand. The counter reaching 1 shows that the copy kept the user's
    // function along with the name.
    customCopy->getCallback()(&event);
    EXPECT_EQ(custom, 1);

    // A controller listener has no copy to give and returns null, so code that clones a listener
    // of unknown kind has to check the result.
    EXPECT_EQ(engine::EventListenerController::create()->clone(), nullptr);
}

TEST_F(EventTest, ControllerListenerTellsKeysApartByPreviousAndCurrentStatus)
{
    // wasPressed and isPressed are the button's two successive states, connected is read just by
    // the CONNECTION rows, and an empty expected string means that no callback may run.
    struct Case {
        const char* name;
        EventController::ControllerEventType kind;
        bool wasPressed;
        bool isPressed;
        bool connected;
        bool withRepeat;
        std::string expected;
    };
    using Kind = EventController::ControllerEventType;
    // Going from not pressed to pressed gives "down", pressed to not pressed gives "up", and
    // pressed twice gives "repeat". The axis row has the same two states as "neither" but must
    // still report, so the kind of event decides before the states do. 1008 is the number behind
    // BUTTON_A.
    const Case cases[] = {
        {"press", Kind::BUTTON_STATUS_CHANGED, false, true, true, true, "down 1008"},
        {"release", Kind::BUTTON_STATUS_CHANGED, true, false, true, true, "up 1008"},
        {"held", Kind::BUTTON_STATUS_CHANGED, true, true, true, true, "repeat 1008"},
        {"held without a repeat callback", Kind::BUTTON_STATUS_CHANGED, true, true, true, false, ""},
        {"neither", Kind::BUTTON_STATUS_CHANGED, false, false, true, true, ""},
        {"axis", Kind::AXIS_STATUS_CHANGED, false, false, true, true, "axis 1008"},
        {"connected", Kind::CONNECTION, false, false, true, true, "connected"},
        {"disconnected", Kind::CONNECTION, false, false, false, true, "disconnected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controller controller;
        Controller::KeyStatus status;
        // Two setKeyStatus calls build the history the listener compares: the second call turns
        // the first status into the previous one. For "release" that is pressed, then not pressed.
        status.isPressed = c.wasPressed;
        controller.setKeyStatus(Controller::BUTTON_A, status);
        status.isPressed = c.isPressed;
        controller.setKeyStatus(Controller::BUTTON_A, status);

        std::string seen;
        auto* listener = engine::EventListenerController::create();
        // Writes "?" when the event carries another controller, so a wrong sender fails the
        // comparison.
        listener->onConnected = [&](Controller* from, Event*) { seen = from == &controller ? "connected" : "?"; };
        listener->onDisconnected = [&](Controller*, Event*) { seen = "disconnected"; };
        listener->onKeyDown = [&](Controller*, int key, Event*) { seen = "down " + std::to_string(key); };
        listener->onKeyUp = [&](Controller*, int key, Event*) { seen = "up " + std::to_string(key); };
        // Left unset in one row, so the listener has to check for the callback before calling it.
        if (c.withRepeat) {
            listener->onKeyRepeat = [&](Controller*, int key, Event*) { seen = "repeat " + std::to_string(key); };
        }
        listener->onAxisEvent = [&](Controller*, int key, Event*) { seen = "axis " + std::to_string(key); };

        // The third constructor argument has two meanings: a bool is the connection state, an int
        // is the key code. The cast below makes sure the key code is passed as an int.
        if (c.kind == Kind::CONNECTION) {
            EventController event(c.kind, &controller, c.connected);
            listener->getCallback()(&event);
        } else {
            EventController event(c.kind, &controller, static_cast<int>(Controller::BUTTON_A));
            listener->getCallback()(&event);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(EventTest, ControllerEventsReachControllerListenersThroughTheDispatcher)
{
    // A dispatcher of its own keeps other listeners out of the test. The reference that comes with
    // new is given back by release() at the end.
    auto* dispatcher = new engine::EventDispatcher();
    // A disabled dispatcher delivers nothing, so it is switched on before the event is sent.
    dispatcher->setEnabled(true);
    Controller controller;
    int connected = 0;
    auto* listener = engine::EventListenerController::create();
    listener->onConnected = [&](Controller*, Event*) { ++connected; };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    EventController event(EventController::ControllerEventType::CONNECTION, &controller, true);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(connected, 1);
    dispatcher->release();
}

TEST_F(EventTest, TextInputFindsNoReceiverAndDropsEverything)
{
    engine::TextInputDispatcher* input = engine::TextInputDispatcher::getInstance();
    ASSERT_EQ(input, engine::TextInputDispatcher::getInstance());
    engine::KeyboardNotificationInfo info;
    info.duration = 0.25f;
    // The inserts cover null text with a length, text with length zero, and a normal pair. With no
    // receiver attached there is no effect to compare, so the check is that each call returns.
    input->dispatchInsertText(nullptr, 4);
    input->dispatchInsertText("abc", 0);
    input->dispatchInsertText("abc", 3);
    input->dispatchDeleteBackward();
    input->dispatchKeyboardWillShow(info);
    input->dispatchKeyboardDidShow(info);
    input->dispatchKeyboardWillHide(info);
    input->dispatchKeyboardDidHide(info);
    SUCCEED() << "nothing is attached, so every call returns without a receiver";
}
