/*
 * Sends touch events through a real dispatcher and compares the text that the listeners log with
 * the expected order. Helper methods build listeners that log what they receive, and send()
 * dispatches one event and returns just the entries it caused. A one-by-one listener claims a
 * touch by returning true from its began callback, and only then gets the later phases of that
 * touch; if it also swallows, listeners after it do not see the touch. Other tests cover changes
 * made during a dispatch, scene graph listeners with their cameras, and a second dispatcher.
 */
#include <new>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventMouse.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "tests/engine/core/DispatcherFixture.h"

using engine::EventDispatcher;
using engine::EventListenerTouchAllAtOnce;
using engine::EventListenerTouchOneByOne;
using engine::EventTouch;
using engine::Node;
using engine::Touch;
using Code = engine::EventTouch::EventCode;

namespace {

const char* phase(Code code)
{
    switch (code) {
    case Code::BEGAN:
        return "began";
    case Code::MOVED:
        return "moved";
    case Code::ENDED:
        return "ended";
    case Code::CANCELLED:
        return "cancelled";
    }
    // Reached only by a value outside the four enumerators; it keeps the function from ending
    // without a return.
    return "?";
}

// No listener kind for pointer events exists; this one stands in to show how they travel.
class MouseListener : public engine::EventListener {
public:
    // The type is UNKNOWN, so it is the listener ID given here that matches this listener with
    // mouse events.
    static MouseListener* create(std::function<void(engine::Event*)> callback)
    {
        auto* listener = new MouseListener();
        listener->init(Type::UNKNOWN, MOUSE_ID, callback);
        listener->autorelease();
        return listener;
    }
    bool checkAvailable() override { return EventListener::checkAvailable(); }
    EventListener* clone() override { return nullptr; }
};

} // namespace

// Touches owned by the test, one-by-one listeners that log "<label> <phase> <touch id>", and
// all-at-once listeners that log the ids they were handed.
class TouchDispatchTest : public DispatcherFixture {
protected:
    void TearDown() override
    {
        // Gives back the reference each touch has had since new, before the base fixture takes
        // down the rest.
        for (Touch* touch : touches) {
            touch->release();
        }
        DispatcherFixture::TearDown();
    }

    // The x coordinate is ten times the id, so touch 3 lies at (30, 20). The touch stays valid
    // until TearDown, which lets a test send several phases of it.
    Touch* touch(int id)
    {
        auto* t = new Touch();
        t->setTouchInfo(id, 10.0f * id, 20.0f);
        touches.push_back(t);
        return t;
    }

    // claims is the fixed answer of the began callback, the same for every touch. swallows has an
    // effect only together with a claim. Tests that need another answer replace onTouchBegan on
    // the returned listener.
    EventListenerTouchOneByOne* oneByOne(const std::string& label, bool claims, bool swallows = false)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, label, claims](Touch* t, engine::Event*) {
            record(label, Code::BEGAN, t);
            return claims;
        };
        listener->onTouchMoved = [this, label](Touch* t, engine::Event*) { record(label, Code::MOVED, t); };
        listener->onTouchEnded = [this, label](Touch* t, engine::Event*) { record(label, Code::ENDED, t); };
        listener->onTouchCancelled = [this, label](Touch* t, engine::Event*) { record(label, Code::CANCELLED, t); };
        return listener;
    }

    // All four phases share one callback and the entry names no phase: for touches 1 and 2 it
    // reads "all 1 2" whichever phase was sent.
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& label)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto onTouches = [this, label](const std::vector<Touch*>& handed, engine::Event*) {
            std::string entry = label;
            for (Touch* t : handed) {
                entry += " " + std::to_string(t->getID());
            }
            log.push_back(entry);
        };
        listener->onTouchesBegan = onTouches;
        listener->onTouchesMoved = onTouches;
        listener->onTouchesEnded = onTouches;
        listener->onTouchesCancelled = onTouches;
        return listener;
    }

    // Uses the fixture's first dispatcher unless another one is given. The event lives only for
    // this call, so listeners must not keep a pointer to it.
    Labels send(Code code, const std::vector<Touch*>& sent, EventDispatcher* on = nullptr)
    {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(sent);
        log.clear();
        (on != nullptr ? on : dispatcher)->dispatchEvent(&event);
        // The swap hands the entries to the caller and leaves the log empty.
        Labels taken;
        taken.swap(log);
        return taken;
    }

    void record(const std::string& label, Code code, Touch* t)
    {
        log.push_back(label + " " + phase(code) + " " + std::to_string(t->getID()));
    }

    std::vector<Touch*> touches;
};

// The sets hold the priorities of the listeners that claim and that swallow. The expected entries
// for the ended phase are not listed, because the test derives them from moved.
struct ClaimCase {
    const char* name;
    std::set<int> claiming;
    std::set<int> swallowing;
    Labels began;
    Labels moved;
};

TEST_F(TouchDispatchTest, PrioritiesClaimsAndSwallowsAsTheGameUsesThem)
{
    // In the board row, 4 sees the touch and lets it pass, 20 claims and swallows it, and 30 never
    // gets it although it would have claimed. In the row with swallowing but no claim, 4 and 20
    // both decline, so the touch still travels on to 30.
    const ClaimCase cases[] = {
        {"nobody claims: no later phase reaches anyone", {}, {}, {"4 began 1", "20 began 1", "30 began 1"}, {}},
        {"a claim without swallowing", {4}, {}, {"4 began 1", "20 began 1", "30 began 1"}, {"4 moved 1"}},
        {"the pop-up claims and swallows", {4}, {4}, {"4 began 1"}, {"4 moved 1"}},
        {"the board swallows, the tiles never see it", {20, 30}, {20}, {"4 began 1", "20 began 1"}, {"20 moved 1"}},
        {"swallowing without a claim keeps nothing", {}, {4, 20}, {"4 began 1", "20 began 1", "30 began 1"}, {}},
        {"two claims", {4, 30}, {}, {"4 began 1", "20 began 1", "30 began 1"}, {"4 moved 1", "30 moved 1"}},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered out of order: the priorities decide.
        for (int priority : {30, 4, 20}) {
            dispatcher->addEventListenerWithFixedPriority(
                oneByOne(std::to_string(priority), c.claiming.count(priority) != 0, c.swallowing.count(priority) != 0),
                priority);
        }
        Touch* finger = touch(1);
        EXPECT_EQ(send(Code::BEGAN, {finger}), c.began);
        EXPECT_EQ(send(Code::MOVED, {finger}), c.moved);
        // The listeners that got the move must also get the end, so "4 moved 1" becomes "4 ended
        // 1". The two words have the same length.
        Labels ended = c.moved;
        for (std::string& entry : ended) {
            entry.replace(entry.find("moved"), 5, "ended");
        }
        EXPECT_EQ(send(Code::ENDED, {finger}), ended);
        // The end of a touch ends every claim on it.
        EXPECT_EQ(send(Code::MOVED, {finger}), Labels{});
        // The next row registers the same priorities again and would otherwise find the old
        // listeners still answering.
        dispatcher->removeAllEventListeners();
    }
}

// A sender may drop a claimed touch without its end or cancel (a controller press replaced by
// the next); the allocator then hands its memory to the next touch. That touch was never
// claimed: none of its phases may reach the listener that held the dropped one.
TEST_F(TouchDispatchTest, ATouchMadeWhereADroppedOneLivedIsNotTheDroppedOnesClaim)
{
    dispatcher->addEventListenerWithFixedPriority(oneByOne("tile", true), 10);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("late", false), 20);
    // Building both touches in this buffer gives them the same address for certain, which heap
    // allocation could not promise. They are destroyed by hand and kept out of the fixture's list,
    // because release() must not be used on memory that did not come from new.
    alignas(Touch) unsigned char place[sizeof(Touch)];
    auto* dropped = new (place) Touch();
    dropped->setTouchInfo(1, 10.0f, 20.0f);
    EXPECT_EQ(send(Code::BEGAN, {dropped}), (Labels{"tile began 1", "late began 1"}));
    // Ends the touch without an ended or cancelled event, while "tile" still has its claim on it.
    dropped->~Touch();

    auto* next = new (place) Touch();
    next->setTouchInfo(2, 10.0f, 20.0f);
    // Cancel and move come before any began for touch 2, so an entry here could only stem from the
    // claim on touch 1. If claims were matched by address alone, "tile" would answer.
    EXPECT_EQ(send(Code::CANCELLED, {next}), Labels{});
    EXPECT_EQ(send(Code::MOVED, {next}), Labels{});
    // From here on "tile" claims the new touch in the normal way. "late" sees the began but
    // returns false, so it gets no ended.
    EXPECT_EQ(send(Code::BEGAN, {next}), (Labels{"tile began 2", "late began 2"}));
    EXPECT_EQ(send(Code::ENDED, {next}), Labels{"tile ended 2"});
    EXPECT_EQ(send(Code::ENDED, {next}), Labels{}) << "the new claim is the only one at that address";
    next->~Touch();
}

TEST_F(TouchDispatchTest, SwallowedTouchesLeaveTheListTheAllAtOnceListenersGet)
{
    const struct {
        const char* name;
        bool withAllAtOnce;
        Labels expected;
    } cases[] = {
        {"both kinds: the swallowed touch is taken out", true,
         {"swallower began 1", "swallower began 2", "after began 2", "all 2"}},
        {"one-by-one only: nothing is taken out", false, {"swallower began 1", "swallower began 2", "after began 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* swallower = oneByOne("swallower", false, true);
        // Replaces the helper's fixed answer so that touch 1 is claimed and swallowed while touch
        // 2 passes. "after" therefore sees only touch 2, and the all-at-once listener is handed a
        // list with touch 2 alone.
        swallower->onTouchBegan = [this](Touch* t, engine::Event*) {
            record("swallower", Code::BEGAN, t);
            return t->getID() == 1;
        };
        dispatcher->addEventListenerWithFixedPriority(swallower, 1);
        dispatcher->addEventListenerWithFixedPriority(oneByOne("after", false), 2);
        if (c.withAllAtOnce) {
            dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 3);
        }
        EXPECT_EQ(send(Code::BEGAN, {touch(1), touch(2)}), c.expected);
        dispatcher->removeAllEventListeners();
    }
}

TEST_F(TouchDispatchTest, StoppingATouchEndsTheWholeEventAndFlushesOnce)
{
    // Claims but does not swallow, so what keeps the others from seeing the first event is the
    // stop and not a swallowed touch.
    auto* stopper = oneByOne("stopper", true);
    int added = 0;
    stopper->onTouchBegan = [&](Touch* t, engine::Event* event) {
        record("stopper", Code::BEGAN, t);
        // Priority 1 is ahead of the stopper's 2, but a listener added during a dispatch does not
        // take part in it. "late1" gets its first touch with the next event.
        dispatcher->addEventListenerWithFixedPriority(oneByOne("late" + std::to_string(++added), false), 1);
        event->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, 2);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("after", false), 3);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 4);

    Touch* first = touch(1);
    // The stop ends more than the current touch: touch 2 of the same event is not offered to
    // anyone, and the all-at-once listener is not called.
    EXPECT_EQ(send(Code::BEGAN, {first, touch(2)}), Labels{"stopper began 1"});
    // Leaving early must still close the dispatch, or later changes to the listeners would be held
    // back as if it were running.
    EXPECT_FALSE(dispatcher->isDispatching());
    // Filed at the stop, once; it runs first now.
    EXPECT_EQ(send(Code::BEGAN, {touch(3)}), (Labels{"late1 began 3", "stopper began 3"}));
    // Only the claim made before the stop follows the touch; "after" never saw it.
    EXPECT_EQ(send(Code::MOVED, {first}), (Labels{"stopper moved 1", "all 1"}));
}

TEST_F(TouchDispatchTest, RemovalInsideTouchCallbacks)
{
    const struct {
        const char* name;
        bool removeSelfInBegan;
        bool removeOtherInBegan;
        Labels began;
        Labels moved;
    } cases[] = {
        {"a claim made while removing itself is neither kept nor swallowing", true, false,
         {"self began 1", "other began 1"}, {"other moved 1"}},
        {"a listener removed earlier in the dispatch is skipped", false, true, {"self began 1"}, {"self moved 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both listeners claim and "self" also swallows. If "self" removes itself in began, its
        // true result no longer counts: the touch goes on to "other", which claims it and gets the
        // move.
        auto* self = oneByOne("self", true, true);
        auto* other = oneByOne("other", true);
        self->onTouchBegan = [&, self, other](Touch* t, engine::Event*) {
            record("self", Code::BEGAN, t);
            if (c.removeSelfInBegan) {
                dispatcher->removeEventListener(self);
            }
            if (c.removeOtherInBegan) {
                dispatcher->removeEventListener(other);
            }
            return true;
        };
        dispatcher->addEventListenerWithFixedPriority(self, 1);
        dispatcher->addEventListenerWithFixedPriority(other, 2);
        // Keeps "self" alive after it has left the dispatcher, both for the rest of its own
        // callback and for the look at its claims below. The release at the end of the loop
        // matches it.
        self->retain();
        // Only the dispatcher holds "other": a use after release shows under the sanitiser.
        drain();
        Touch* finger = touch(1);
        EXPECT_EQ(send(Code::BEGAN, {finger}), c.began);
        // Claims are empty exactly when "self" removed itself. In the other row the claim on the
        // finger is still there.
        EXPECT_EQ(self->getClaimedTouches().empty(), c.removeSelfInBegan);
        EXPECT_EQ(send(Code::MOVED, {finger}), c.moved);
        dispatcher->removeAllEventListeners();
        self->release();
    }
}

TEST_F(TouchDispatchTest, RemovingTheTouchedNodeFromItsOwnCallback)
{
    runScene();
    Node* node = addNode(scene, "node");
    Node* below = addNode(scene, "below", -1);
    auto* listener = oneByOne("node", true);
    listener->onTouchBegan = [&](Touch* t, engine::Event* event) {
        // Logs "?" unless the event names the node as its target. The check comes before the
        // removal, while the node is still in the scene.
        record(event->getCurrentTarget() == node ? "node" : "?", Code::BEGAN, t);
        // Takes the node out of the scene while its own listener is running. After drain() the
        // test holds no reference to either one, so the dispatch has to keep what it is still
        // using.
        node->removeFromParent();
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("below", false), below);
    drain();
    Touch* finger = touch(1);
    // The removal does not end the event: "below" still gets it, because the claim came from a
    // listener that does not swallow.
    EXPECT_EQ(send(Code::BEGAN, {finger}), (Labels{"node began 1", "below began 1"}));
    // The callback returned true, yet the move reaches nobody: the claim went away with the node,
    // and "below" had declined.
    EXPECT_EQ(send(Code::MOVED, {finger}), Labels{});
}

TEST_F(TouchDispatchTest, SceneGraphTouchesAreOfferedOncePerMatchingCamera)
{
    runScene();
    engine::Camera* cameraTwo = engine::Camera::create();
    cameraTwo->setCameraFlag(2);
    // Added after the scene's own camera but drawn before it: the render order decides.
    cameraTwo->setDepth(-1);
    scene->addChild(cameraTwo);

    // A camera matches when its flag is part of the node's mask: 3 contains both 1 and 2, while 4
    // contains neither. The second camera has depth -1 and is drawn first, so the default camera,
    // drawn later and thus on top, offers the touch first and the log reads "1", "2".
    const struct {
        const char* name;
        uint16_t mask;
        bool secondVisible;
        Labels flagsSeen;
    } cases[] = {
        {"both cameras, the later drawn first", 3, true, {"1", "2"}},
        {"only the matching camera", 2, true, {"2"}},
        {"the default flag", 1, true, {"1"}},
        {"an invisible camera offers nothing", 3, false, {"1"}},
        {"no camera matches", 4, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode(scene, "node");
        node->setCameraMask(c.mask);
        cameraTwo->setVisible(c.secondVisible);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, engine::Event*) {
            // Logs the flag of the camera that is set while the callback runs, so the entries show
            // which camera offered the touch. Returning false lets the next matching camera offer
            // it again.
            log.push_back(std::to_string(engine::Camera::getVisitingCamera()->getCameraFlag()));
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        EXPECT_EQ(send(Code::BEGAN, {touch(1)}), c.flagsSeen);
        // The visiting camera is set only for the time of the callbacks and must be cleared once
        // the dispatch is over.
        EXPECT_EQ(engine::Camera::getVisitingCamera(), nullptr);
        // Leaves the scene without this row's node, so the next mask is tested alone.
        node->removeFromParent();
    }
}

TEST_F(TouchDispatchTest, WithoutARunningSceneOnlyFixedListenersGetTouches)
{
    Node* node = Node::create();
    // Entered by hand, without being part of a scene. What keeps the touch from its listener is
    // then the missing running scene.
    node->onEnter();
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("node", false), node);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("fixed", false), 1);
    EXPECT_EQ(send(Code::BEGAN, {touch(1)}), Labels{"fixed began 1"});
    node->onExit();
}

TEST_F(TouchDispatchTest, FakeTouchesOnTheSecondDispatcher)
{
    auto* both = oneByOne("both", false);
    both->onTouchBegan = [this](Touch* t, engine::Event*) {
        log.push_back(t->isFakeTouch() ? "both fake" : "both finger");
        return false;
    };
    // A single call makes the listener answer on both dispatchers, whereas "first only" is
    // registered with just one. On the first dispatcher its priority 1 puts it ahead of 20.
    director->addListenerToBothDispatchers(both, 20);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("first only", false), 1);

    Touch* finger = touch(1);
    Touch* fake = touch(2);
    fake->setFakeTouch(true);
    EXPECT_EQ(send(Code::BEGAN, {finger}, dispatcher), (Labels{"first only began 1", "both finger"}));
    EXPECT_EQ(send(Code::BEGAN, {fake}, second), Labels{"both fake"});

    // Each dispatcher has its own switch: turning off the first silences it, while the second
    // still delivers to the shared listener.
    dispatcher->setEnabled(false);
    EXPECT_EQ(send(Code::BEGAN, {finger}, dispatcher), Labels{});
    EXPECT_EQ(send(Code::BEGAN, {fake}, second), Labels{"both fake"});
}

TEST_F(TouchDispatchTest, PointerEventsTravelLikeTouchesCameraByCamera)
{
    Node* node = Node::create();
    node->onEnter();
    // A scene graph listener is called with its node as the current target, and a fixed one
    // without a target. The label shows which of the two ran.
    auto logTarget = [this](engine::Event* event) {
        log.push_back(event->getCurrentTarget() != nullptr ? "node" : "fixed");
    };
    dispatcher->addEventListenerWithSceneGraphPriority(MouseListener::create(logTarget), node);
    dispatcher->addEventListenerWithFixedPriority(MouseListener::create(logTarget), 1);

    // send() builds touch events only, so mouse events get a sender of their own. It returns a
    // copy of the log and leaves the entries in place, which is why the log is cleared before each
    // dispatch.
    auto sendMouse = [this] {
        engine::EventMouse event(engine::EventMouse::MouseEventType::DOWN);
        log.clear();
        dispatcher->dispatchEvent(&event);
        return log;
    };
    // As with touches, the scene graph listener gets nothing while no scene is running.
    EXPECT_EQ(sendMouse(), Labels{"fixed"});

    // Matches the onEnter() made by hand above, before the node becomes part of a running scene.
    node->onExit();
    runScene();
    scene->addChild(node);
    // With the scene running, the node's listener is reached through the camera and comes before
    // the fixed listener with priority 1.
    EXPECT_EQ(sendMouse(), (Labels{"node", "fixed"}));
}
