/*
 * Checks in which order the dispatcher calls its listeners and what happens when they are added,
 * removed, paused or refused, also from inside a callback. Many tests give listeners a label,
 * dispatch an event by name and compare the labels logged; dispatchAndTake() clears the log first
 * and empties it after, so its result covers a single dispatch. Additions made during a dispatch
 * wait until the outermost one ends, while a removed listener is skipped at once, so several tests
 * dispatch twice. Reference counts are compared after draining the pool, which otherwise still
 * holds the creation references.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "tests/engine/core/DispatcherFixture.h"

using engine::EventDispatcher;
using engine::EventListener;
using engine::EventListenerCustom;
using engine::Node;

namespace {

// A registration: a fixed priority, or 0 and the name of the node the listener is bound to.
struct Registration {
    std::string label;
    // Zero selects scene graph priority in registerAll(), so it cannot be used here as a fixed
    // priority.
    int priority;
    // Left empty for a fixed priority, where it is not read.
    std::string node;
};

// One row: the registrations are made in the order listed, and the labels give the order of
// delivery.
struct OrderCase {
    const char* name;
    std::vector<Registration> registrations;
    Labels expected;
};

} // namespace

// The scene used by the ordering cases, in drawing order:
//   back (z -1) under root, root, front (z 1) under root, top (global z 1) drawn last.
// "stray" is running but in no scene.
class EventOrderTest : public DispatcherFixture {
protected:
    void SetUp() override
    {
        // Has to come first, because runScene() needs the director that the base fetches.
        DispatcherFixture::SetUp();
        runScene();
        nodes["root"] = addNode(scene, "root");
        nodes["back"] = addNode(nodes["root"], "back", -1);
        nodes["front"] = addNode(nodes["root"], "front", 1);
        nodes["top"] = addNode(scene, "top");
        // Its local z equals that of its sibling "root", so the global z alone puts this node last
        // in drawing order and first in delivery.
        nodes["top"]->setGlobalZOrder(1.0f);
        nodes["stray"] = Node::create();
        // Entered by hand, as no scene does it. Otherwise its listeners would start paused and the
        // case with "stray" would log nothing for it.
        nodes["stray"]->onEnter();
    }
    void TearDown() override
    {
        // Must happen before the base drains the pool, because the pool holds the only reference
        // to this node and the pointer is dead afterwards.
        nodes["stray"]->onExit();
        DispatcherFixture::TearDown();
    }

    void registerAll(const std::vector<Registration>& registrations)
    {
        for (const Registration& r : registrations) {
            EventListenerCustom* listener = logger("order", r.label);
            if (r.priority != 0) {
                dispatcher->addEventListenerWithFixedPriority(listener, r.priority);
            } else {
                // at() throws on a misspelt node name, where the index operator would quietly add
                // a null node.
                dispatcher->addEventListenerWithSceneGraphPriority(listener, nodes.at(r.node));
            }
        }
    }

    // Borrowed pointers by name; the map takes no reference to the nodes.
    std::map<std::string, Node*> nodes;
};

TEST_F(EventOrderTest, FixedThenSceneGraphInReverseDrawingOrderThenPositive)
{
    // Delivery goes through negative priorities, then nodes, then positive ones. In the third row
    // the labels are registered as p5, root, p-1 and delivered as p-1, root, p5.
    const OrderCase cases[] = {
        {"negatives first, ascending", {{"p-10", -10, ""}, {"p5", 5, ""}, {"p-1", -1, ""}}, {"p-10", "p-1", "p5"}},
        {"equal priorities keep registration order",
         {{"x", 3, ""}, {"y", 3, ""}, {"z", -2, ""}, {"w", 3, ""}},
         {"z", "x", "y", "w"}},
        {"scene graph between negative and positive",
         {{"p5", 5, ""}, {"root", 0, "root"}, {"p-1", -1, ""}},
         {"p-1", "root", "p5"}},
        {"child above parent above child below, higher global z first",
         {{"back", 0, "back"}, {"root", 0, "root"}, {"front", 0, "front"}, {"top", 0, "top"}},
         {"top", "front", "root", "back"}},
        {"a node outside the running scene comes after every node in it",
         {{"stray", 0, "stray"}, {"back", 0, "back"}, {"p1", 1, ""}},
         {"back", "stray", "p1"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        registerAll(c.registrations);
        EXPECT_EQ(dispatchAndTake("order"), c.expected);
        // A second dispatch, with nothing dirty, keeps the order.
        EXPECT_EQ(dispatchAndTake("order"), c.expected);
        // The rows share one dispatcher, so a listener left over from this row would turn up in
        // the next one's log.
        dispatcher->removeEventListenersForListenerID("order");
    }
}

TEST_F(EventOrderTest, NodeMovesReorderListenersAtTheNextDispatch)
{
    registerAll({{"root", 0, "root"}, {"front", 0, "front"}, {"top", 0, "top"}});
    ASSERT_EQ(dispatchAndTake("order"), (Labels{"top", "front", "root"}));

    // With z -5 "front" is drawn before its parent instead of after it, so it now comes after
    // "root" in delivery. Nothing is registered again: the move alone must make the dispatcher
    // sort anew.
    nodes["front"]->setZOrder(-5);
    EXPECT_EQ(dispatchAndTake("order"), (Labels{"top", "root", "front"}));
    // A global z below zero puts "top" before everything else in drawing order, and so last in
    // delivery.
    nodes["top"]->setGlobalZOrder(-1.0f);
    EXPECT_EQ(dispatchAndTake("order"), (Labels{"root", "front", "top"}));
}

TEST_F(DispatcherFixture, SceneGraphListenersWaitForARunningSceneToBeSorted)
{
    Node* parent = Node::create();
    // With z 1 the child is drawn above its parent, so the sorted order is child first.
    // Registration below is parent first, which lets the two orders be told apart.
    Node* child = addNode(parent, "child", 1);
    // Makes both nodes run without a scene, so their listeners are not paused and only the sorting
    // is missing.
    parent->onEnter();
    dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "child"), child);

    // No running scene: delivered, but in registration order.
    EXPECT_EQ(dispatchAndTake("e"), (Labels{"parent", "child"}));

    runScene();
    // Leaves the running state first, because adding the node to a running scene enters it again.
    parent->onExit();
    scene->addChild(parent);
    // Both nodes now belong to the running scene, so the dispatcher can sort them and the
    // registration order no longer counts.
    EXPECT_EQ(dispatchAndTake("e"), (Labels{"child", "parent"}));
}

TEST_F(DispatcherFixture, ListenerOnANodeNotRunningStartsPausedAndResumesWithIt)
{
    Node* node = Node::create();
    EventListenerCustom* listener = logger("e", "node");
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // The listener takes its paused state from the node at the time of registration, and this node
    // has not entered yet.
    EXPECT_TRUE(listener->isPaused());
    EXPECT_EQ(dispatchAndTake("e"), Labels{});

    node->onEnter();
    EXPECT_FALSE(listener->isPaused());
    EXPECT_EQ(dispatchAndTake("e"), Labels{"node"});

    node->pause();
    EXPECT_EQ(dispatchAndTake("e"), Labels{});
    node->resume();
    // Enabled and paused are separate conditions: the node is running and resumed here, and the
    // listener still gets nothing while disabled.
    listener->setEnabled(false);
    EXPECT_EQ(dispatchAndTake("e"), Labels{});
    listener->setEnabled(true);
    EXPECT_EQ(dispatchAndTake("e"), Labels{"node"});
    // Balances the onEnter() above before the fixture drains the pool that holds the node.
    node->onExit();
}

TEST_F(DispatcherFixture, DestroyingANodeTakesItsListenersAway)
{
    Node* node = Node::create();
    // Keeps the node alive through the drain below, so that the release further down is what
    // destroys it.
    node->retain();
    node->onEnter();
    EventListenerCustom* listener = logger("e", "node");
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    listener->retain();
    drain();
    // The count was 1 on creation, 2 with the dispatcher and 3 with the test; the drain took the
    // creation reference away and leaves 2.
    ASSERT_EQ(listener->getReferenceCount(), 2u);

    node->onExit();
    // Drops the last reference. The node's destruction has to remove its listeners, since nothing
    // else here asks the dispatcher to.
    node->release();
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    // Must be cleared, or the listener that the test still holds would keep a pointer to a
    // destroyed node.
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    EXPECT_EQ(dispatchAndTake("e"), Labels{});
    listener->release();
}

// What a callback does to the listeners "a" (itself), "b" and "c", all at fixed priorities in
// that order, during the dispatch of "e".
struct RemovalCase {
    const char* name;
    // Runs once, from inside the callback of "a", and finds the listeners in the map by label.
    std::function<void(EventDispatcher*, std::map<std::string, EventListener*>&)> action;
    // Labels logged by the dispatch in which the action runs. "a" comes first in each row because
    // it logs before it acts.
    Labels during;
    // Labels logged by a second dispatch, once the changes have been applied.
    Labels after;
};

TEST_F(DispatcherFixture, ChangesFromInsideACallbackApplyAfterTheDispatch)
{
    const RemovalCase cases[] = {
        {"self removal", [](EventDispatcher* d, auto& l) { d->removeEventListener(l["a"]); }, {"a", "b", "c"}, {"b", "c"}},
        {"removing a later listener", [](EventDispatcher* d, auto& l) { d->removeEventListener(l["b"]); },
         {"a", "c"}, {"a", "c"}},
        {"removing twice", [](EventDispatcher* d, auto& l) {
             d->removeEventListener(l["c"]);
             // The second removal must find nothing to do. If it released the listener again, the
             // count check at the end of the loop would come out too low.
             d->removeEventListener(l["c"]);
         },
         {"a", "b"}, {"a", "b"}},
        {"removal by ID", [](EventDispatcher* d, auto&) { d->removeEventListenersForListenerID("e"); }, {"a"}, {}},
        {"removing everything", [](EventDispatcher* d, auto&) { d->removeAllEventListeners(); }, {"a"}, {}},
        {"adding a listener", [this](EventDispatcher* d, auto&) { d->addEventListenerWithFixedPriority(logger("e", "new"), -5); },
         {"a", "b", "c"}, {"new", "a", "b", "c"}},
        {"adding and removing again", [this](EventDispatcher* d, auto&) {
             EventListenerCustom* added = logger("e", "new");
             d->addEventListenerWithFixedPriority(added, -5);
             // The listener is still a pending addition when it is removed, so it must show up in
             // neither dispatch. Had it been filed, its priority -5 would put "new" first in the
             // second list.
             d->removeEventListener(added);
         },
         {"a", "b", "c"}, {"a", "b", "c"}},
        {"removed by ID, then the other ID dispatched, then re-registered",
         [](EventDispatcher* d, auto& l) {
             d->removeEventListenersForListenerID("e");
             // This inner dispatch ends while the one for "e" is still going on, so it must not
             // apply pending changes to the list being walked.
             d->dispatchCustomEvent("other");
             d->addEventListenerWithFixedPriority(l["b"], 2);
         },
         // Registered again, the entry still listed takes part at once; the flush leaves it
         // filed once.
         {"a", "b"}, {"b"}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, EventListener*> listeners;
        // Limits the action to the first call. In the second dispatch "a" just logs, so that list
        // shows the result of one change and not of two.
        bool acted = false;
        EventListenerCustom* a = EventListenerCustom::create("e", [&](engine::EventCustom*) {
            log.push_back("a");
            if (!acted) {
                acted = true;
                c.action(dispatcher, listeners);
            }
        });
        // Filled after the callback was created but before any dispatch; the callback refers to
        // the map itself, so it sees all three entries.
        listeners["a"] = a;
        listeners["b"] = logger("e", "b");
        listeners["c"] = logger("e", "c");
        dispatcher->addEventListenerWithFixedPriority(a, 1);
        dispatcher->addEventListenerWithFixedPriority(listeners["b"], 2);
        dispatcher->addEventListenerWithFixedPriority(listeners["c"], 3);
        // A removal gives up the dispatcher's reference, so without this one the pointers in the
        // map could be dead by the time they are checked.
        for (auto& entry : listeners) {
            entry.second->retain();
        }
        // Only the dispatcher and this test hold them now, so a listener released too early
        // or too often shows up under the address sanitiser.
        drain();

        // The first dispatch triggers the action; the one two lines down runs on the list as it
        // stands after the flush.
        EXPECT_EQ(dispatchAndTake("e"), c.during);
        EXPECT_FALSE(dispatcher->isDispatching());
        EXPECT_EQ(dispatchAndTake("e"), c.after);
        dispatcher->removeAllEventListeners();
        for (auto& entry : listeners) {
            // One is the test's own reference. A higher count would mean that the dispatcher still
            // holds the listener, a lower one that it released it twice.
            EXPECT_EQ(entry.second->getReferenceCount(), 1u) << entry.first;
            entry.second->release();
        }
        // Clears the "new" listeners that were created inside the callback, after the earlier
        // drain, before the next row starts.
        drain();
    }
}

TEST_F(DispatcherFixture, RemovalAndPausingForATargetReachPendingAdditions)
{
    Node* node = Node::create();
    node->retain();
    node->onEnter();
    EventListenerCustom* pending = logger("e", "pending");
    // Taken so that the count can still be read after the removal has dropped the dispatcher's
    // reference.
    pending->retain();
    dispatcher->addEventListenerWithFixedPriority(logger("e", "adder"), 1);
    int round = 0;
    dispatcher->addCustomEventListener("e", [&](engine::EventCustom*) {
        // Only the first dispatch adds and removes; the second one shows what was left behind.
        if (round++ == 0) {
            dispatcher->addEventListenerWithSceneGraphPriority(pending, node);
            // The listener was added a line earlier, during the dispatch, so it is not in the
            // sorted lists yet. The removal has to look through the pending additions too, or the
            // flush would file it after all.
            dispatcher->removeEventListenersForTarget(node);
        }
    });
    drain();
    dispatchAndTake("e");
    // Back to the test's own reference: the pending addition raised the count to 2 and the removal
    // lowered it again.
    EXPECT_EQ(pending->getReferenceCount(), 1u);
    EXPECT_FALSE(pending->isRegisteredWith(dispatcher));
    EXPECT_EQ(dispatchAndTake("e"), Labels{"adder"});
    pending->release();
    node->onExit();
    node->release();
}

TEST_F(DispatcherFixture, StopPropagationEndsDeliveryAndStaysSet)
{
    dispatcher->addEventListenerWithFixedPriority(logger("e", "first"), -1);
    dispatcher->addCustomEventListener("e", [this](engine::EventCustom* event) {
        log.push_back("stopper");
        event->stopPropagation();
    });
    // Sits behind the stopping listener, so its absence from the log is what shows that delivery
    // ended.
    dispatcher->addEventListenerWithFixedPriority(logger("e", "last"), 2);
    EXPECT_EQ(dispatchAndTake("e"), (Labels{"first", "stopper"}));

    // The dispatcher never clears the flag: a stopped event reaches only the first listener.
    engine::EventCustom event("e");
    event.stopPropagation();
    log.clear();
    // Sent directly because the fixture's helper dispatches by name and could not pass on an event
    // that is already stopped.
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(log, Labels{"first"});
}

TEST_F(DispatcherFixture, CustomEventsByNameCarryUserDataAndCurrentTarget)
{
    runScene();
    Node* node = addNode(scene, "node");
    void* seenData = nullptr;
    // Starts as the node, so the null expected below proves that the callback ran and overwrote
    // it.
    Node* seenTarget = node;
    dispatcher->addCustomEventListener("score", [&](engine::EventCustom* event) {
        seenData = event->getUserData();
        seenTarget = event->getCurrentTarget();
        log.push_back(event->getEventName());
    });
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("score", [&](engine::EventCustom* event) {
            log.push_back(event->getCurrentTarget() == node ? "bound" : "unbound");
        }),
        node);
    // Listens to a different name, so its label would appear if events were not kept apart by
    // name.
    dispatcher->addEventListenerWithFixedPriority(logger("other", "other"), 1);

    int data = 7;
    log.clear();
    // The dispatch delivers before it returns, so passing the address of a local variable is valid
    // here.
    dispatcher->dispatchCustomEvent("score", &data);
    // The listener bound to a node comes before the one added by name, as scene graph listeners
    // precede positive priorities.
    EXPECT_EQ(log, (Labels{"bound", "score"}));
    EXPECT_EQ(seenData, &data);
    // The target is set for each listener: the bound one saw the node just before, and this one,
    // bound to nothing, must not inherit it.
    EXPECT_EQ(seenTarget, nullptr);
    EXPECT_EQ(dispatchAndTake("nobody listens"), Labels{});
}

TEST_F(DispatcherFixture, ADisabledDispatcherDropsEvents)
{
    dispatcher->addEventListenerWithFixedPriority(logger("e", "listener"), 1);
    dispatcher->setEnabled(false);
    EXPECT_EQ(dispatchAndTake("e"), Labels{});
    dispatcher->setEnabled(true);
    // A single label: the event sent while the dispatcher was disabled was dropped, not kept for
    // later delivery.
    EXPECT_EQ(dispatchAndTake("e"), Labels{"listener"});
}

TEST_F(DispatcherFixture, RemoveAllKeepsTheInternalIDs)
{
    // The first three IDs are ones the dispatcher holds on to in removeAllEventListeners(); the
    // last row shows that a built-in ID is not kept merely for being the engine's own.
    const struct {
        const char* id;
        bool kept;
    } cases[] = {
        {"event_come_to_foreground", true},
        {"event_come_to_background", true},
        {"event_renderer_recreated", true},
        {"game_event", false},
        {engine::EventListener::CONTROLLER_ID.c_str(), false},
    };
    std::vector<EventListenerCustom*> added;
    for (const auto& c : cases) {
        added.push_back(logger(c.id, c.id));
        dispatcher->addEventListenerWithFixedPriority(added.back(), 1);
    }
    dispatcher->removeAllEventListeners();
    for (std::size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(dispatcher->hasEventListener(cases[i].id), cases[i].kept);
        // Each listener logs its own ID as its label, so a kept one answers with exactly that
        // text. This checks delivery as well as the lookup above.
        EXPECT_EQ(dispatchAndTake(cases[i].id), cases[i].kept ? Labels{cases[i].id} : Labels{});
        // The kept ones would outlive the test.
        if (cases[i].kept)
            dispatcher->removeEventListener(added[i]);
    }
}

TEST_F(DispatcherFixture, UnusableRegistrationsAreRefused)
{
    EventListenerCustom* noCallback = EventListenerCustom::create("e", nullptr);
    auto* noBegan = engine::EventListenerTouchOneByOne::create();
    dispatcher->addEventListenerWithFixedPriority(noCallback, 1);
    // A touch listener of this kind needs its began callback, and none has been set.
    dispatcher->addEventListenerWithFixedPriority(noBegan, 1);
    // Zero is refused as a fixed priority, because it stands for scene graph order.
    dispatcher->addEventListenerWithFixedPriority(logger("e", "zero"), 0);
    dispatcher->addEventListenerWithSceneGraphPriority(logger("e", "no node"), nullptr);
    EventListenerCustom* returned = dispatcher->addCustomEventListener("e", nullptr);

    // The caller gets a listener back even though it was refused, so a non-null result does not
    // prove registration; isRegisteredWith() does.
    EXPECT_NE(returned, nullptr);
    EXPECT_FALSE(returned->isRegisteredWith(dispatcher));
    EXPECT_FALSE(noCallback->isRegisteredWith(dispatcher));
    // The pool has not been drained, so this is the creation reference. A refused registration
    // must not take one of its own.
    EXPECT_EQ(noCallback->getReferenceCount(), 1u);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    EXPECT_FALSE(dispatcher->hasEventListener(engine::EventListener::TOUCH_ONE_BY_ONE_ID));
}

TEST_F(DispatcherFixture, OneListenerOnBothDispatchers)
{
    EventListenerCustom* listener = logger("e", "both");
    listener->retain();
    director->addListenerToBothDispatchers(listener, 4);
    drain();
    EXPECT_TRUE(listener->isRegisteredWith(dispatcher));
    EXPECT_TRUE(listener->isRegisteredWith(second));
    // One reference for the test and one for each of the two dispatchers.
    EXPECT_EQ(listener->getReferenceCount(), 3u);

    dispatcher->removeEventListener(listener);
    // Leaving one dispatcher gives up that one's reference and leaves the registration with the
    // other untouched.
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    EXPECT_EQ(dispatchAndTake("e", dispatcher), Labels{});
    EXPECT_EQ(dispatchAndTake("e", second), Labels{"both"});

    // Registers it with the first dispatcher again, so the call below has something to remove on
    // both sides.
    dispatcher->addEventListenerWithFixedPriority(listener, 4);
    director->removeListenerFromBothDispatchers(listener);
    EXPECT_FALSE(listener->isRegisteredWith(dispatcher));
    EXPECT_FALSE(listener->isRegisteredWith(second));
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

TEST(EventDispatcherOwned, DestroyingADispatcherReleasesEveryListener)
{
    auto* dispatcher = new EventDispatcher();
    // A new dispatcher starts disabled, which is why tests that deliver events have to enable it.
    EXPECT_FALSE(dispatcher->isEnabled());
    // This ID survives removeAllEventListeners(), so it checks that destruction does not rely on
    // that call to let listeners go.
    EventListenerCustom* internal = EventListenerCustom::create("event_come_to_foreground", [](engine::EventCustom*) {});
    EventListenerCustom* plain = EventListenerCustom::create("e", [](engine::EventCustom*) {});
    for (EventListenerCustom* listener : {internal, plain}) {
        listener->retain();
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }
    // Drops the creation references, which leaves each listener held by the test and the
    // dispatcher.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();

    dispatcher->release();
    for (EventListenerCustom* listener : {internal, plain}) {
        // The dispatcher's reference is gone for the internal ID too, and only the test's remains.
        EXPECT_EQ(listener->getReferenceCount(), 1u);
        EXPECT_FALSE(listener->isRegisteredWith(dispatcher));
        listener->release();
    }
}

TEST(EventDispatcherOwned, NestedDispatchLeavesTheFlushToTheOutermost)
{
    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    std::vector<std::string> log;
    EventListenerCustom* late = EventListenerCustom::create("inner", [&](engine::EventCustom*) { log.push_back("late"); });
    bool depthSeen = false;
    // Adds the same listener each time it is called, which matters for the count at the end.
    dispatcher->addCustomEventListener("inner", [&](engine::EventCustom*) {
        log.push_back("inner");
        dispatcher->addEventListenerWithFixedPriority(late, 2);
    });
    dispatcher->addCustomEventListener("outer", [&](engine::EventCustom*) {
        dispatcher->dispatchCustomEvent("inner");
        // Read straight after the inner dispatch returned: it must still be true, so the end of an
        // inner dispatch may not mark the outer one as finished.
        depthSeen = dispatcher->isDispatching();
        // Had the first inner dispatch applied the pending addition, "late" would be logged by
        // this one.
        dispatcher->dispatchCustomEvent("inner");
    });
    dispatcher->dispatchCustomEvent("outer");
    EXPECT_TRUE(depthSeen);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner"}));
    log.clear();
    // The outer dispatch has ended and filed "late" twice, once for each inner call, so this
    // dispatch reaches it two times.
    dispatcher->dispatchCustomEvent("inner");
    // Added twice while dispatching, so filed twice: registration is not guarded.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "late", "late"}));
    dispatcher->release();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}
