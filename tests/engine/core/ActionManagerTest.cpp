/*
 * Checks which actions the manager steps, in what order, and when it lets go of actions and nodes.
 * Recording actions write their events to a log shared through the fixture, and the tests compare
 * it with the expected sequence. The fixture holds one manager and two retained nodes, while
 * actions come from create() autoreleased. A test that expects "dead" entries drains the pool
 * after adding its actions, so that the manager's references are the last ones. Clearing the log
 * after setup leaves just the events of one update to compare.
 */
#include "engine/core/ActionManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/CallFunc.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/RecordingAction.h"

using engine::ActionManager;
using engine::Node;

namespace {

using Log = std::vector<std::string>;

class ActionManagerTest : public ::testing::Test {
protected:
    ActionManagerTest() {
        for (Node*& node : nodes) {
            node = Node::create();
            // create() returns an autoreleased node, so without this reference the first
            // drainPool() in a test would destroy it.
            node->retain();
        }
    }
    ~ActionManagerTest() override {
        manager->release();
        for (Node* node : nodes) {
            node->release();
        }
        // Actions keep a pointer to log and write to it when they die, so the pool is drained
        // here, while the log member still exists.
        drainPool();
    }
    static void drainPool() { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }

    RecordingAction* action(const std::string& name, float duration = 1.0f) {
        return RecordingAction::create(name, duration, &log);
    }

    // Starts with the one reference that the destructor gives up.
    ActionManager* manager = new ActionManager();
    Node* nodes[2] = {};
    Log log;
};

TEST_F(ActionManagerTest, StepsNodesInArrivalOrderAndStopsFinishedActions) {
    // Node 1 receives an action before node 0, so its entry is stepped first. b2 joins that entry
    // and therefore runs ahead of a1, although it was added later.
    manager->addAction(action("b1", 0.5f), nodes[1], false);
    manager->addAction(action("a1", 0.5f), nodes[0], false);
    manager->addAction(action("b2", 2.0f), nodes[1], false);
    drainPool();
    log.clear();
    manager->update(0.0f);
    EXPECT_EQ(log, (Log{"b1 update 0", "b2 update 0", "a1 update 0"}));
    log.clear();
    // The first update counted no time, so elapsed is now 0.5: b1 and a1 reach 0.5 / 0.5 = 1 and
    // are removed, while b2 is at 0.5 / 2 = 0.25.
    manager->update(0.5f);
    EXPECT_EQ(log, (Log{"b1 update 1", "b1 stop", "b1 dead", "b2 update 0.25", "a1 update 1", "a1 stop", "a1 dead"}));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1);
}

TEST_F(ActionManagerTest, PausedEntryStartsActionsButDoesNotStepThem) {
    manager->addAction(action("a"), nodes[0], true);
    manager->addAction(action("b"), nodes[1], false);
    manager->addAction(action("b-more"), nodes[1], true); // existing entry stays unpaused
    manager->update(0.1f);
    // The log was not cleared, so it begins with the starts made by addAction. Node 0's action
    // starts there too, but gets no update.
    EXPECT_EQ(log, (Log{"a start", "b start", "b-more start", "b update 0", "b-more update 0"}));
    EXPECT_TRUE(manager->isTargetPaused(nodes[0]));
    EXPECT_FALSE(manager->isTargetPaused(nodes[1]));

    // Pausing everything reports only what it paused; resuming those leaves node 0 paused.
    engine::RefVector<Node> paused = manager->pauseAllRunningActions();
    // Node 0 was already paused, so it is left out of the result and the later resume does not
    // touch it.
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused.at(0), nodes[1]);
    manager->resumeTargets(paused);
    EXPECT_TRUE(manager->isTargetPaused(nodes[0]));
    EXPECT_FALSE(manager->isTargetPaused(nodes[1]));
}

TEST_F(ActionManagerTest, ActionRemovingItselfDuringStepSurvivesItAndSkipsNothing) {
    RecordingAction* self = action("self");
    self->onStep = [&] {
        // After the drain the manager holds the last reference, yet the lambda goes on to log
        // "after removal" before "self dead". The action has to outlive its own step.
        manager->removeAction(self);
        log.push_back("after removal");
    };
    manager->addAction(self, nodes[0], false);
    manager->addAction(action("next"), nodes[0], false);
    drainPool();
    log.clear();
    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"self update 0", "after removal", "self dead", "next update 0"}));
}

TEST_F(ActionManagerTest, ActionRemovingAllOfItsNodeDuringStepFreesTheEntry) {
    RecordingAction* first = action("first");
    first->onStep = [&] { manager->removeAllActionsFromTarget(nodes[0]); };
    manager->addAction(first, nodes[0], false);
    manager->addAction(action("second"), nodes[0], false);
    drainPool();
    // Taken after the drain, which also gives up the node's own autoreleased reference. The later
    // drop by one can then come from the entry alone.
    unsigned int held = nodes[0]->getReferenceCount();
    log.clear();
    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"first update 0", "second dead", "first dead"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodes[0]), 0);
    EXPECT_EQ(nodes[0]->getReferenceCount(), held - 1); // the entry let go of its target
}

TEST_F(ActionManagerTest, TargetHeldOnlyByTheManagerIsDroppedWithItsActions) {
    // Not retained, unlike the fixture's nodes, so the drain below takes away the last reference
    // outside the manager.
    Node* orphan = Node::create();
    manager->addAction(action("orphan"), orphan, true); // even a paused entry goes
    manager->addAction(action("kept"), nodes[0], false);
    drainPool(); // now only the manager holds the orphan and the actions
    log.clear();
    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"orphan dead", "kept update 0"}));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1);
}

TEST_F(ActionManagerTest, TagAndFlagLookupsFollowTheirStartTargetRules) {
    RecordingAction* foreign = action("foreign");
    foreign->setTag(7);
    foreign->setFlags(0x4);
    manager->addAction(foreign, nodes[0], false);
    // The action stays listed under node 0, while its start target becomes node 1. The lookups and
    // removals below differ in which of the two they go by.
    foreign->startWithTarget(nodes[1]); // now its start target is another node
    RecordingAction* own = action("own");
    own->setTag(7);
    own->setFlags(0x6);
    manager->addAction(own, nodes[0], false);

    EXPECT_EQ(manager->getActionByTag(7, nodes[0]), foreign);
    EXPECT_EQ(manager->getNumberOfRunningActionsByTag(nodes[0], 7), 2);
    // Lookup and count accept foreign, but removal skips it because its start target is not node
    // 0, and takes own instead.
    manager->removeActionByTag(7, nodes[0]);
    EXPECT_EQ(manager->getActionByTag(7, nodes[0]), foreign);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodes[0]), 1);
    // The flag 0x4 matches foreign, which still stays for the same reason.
    manager->removeActionsByFlags(0x4, nodes[0]);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodes[0]), 1);
}

TEST_F(ActionManagerTest, RemovingByTagOrFlagsThatEmptiesTheEntryIsSafe) {
    for (int i = 0; i < 3; ++i) {
        RecordingAction* tagged = action("t");
        tagged->setTag(3);
        tagged->setFlags(1);
        // Actions 0 and 2 go to node 0 and action 1 to node 1, so one removal below has two
        // matches in a row and the other has one.
        manager->addAction(tagged, nodes[i % 2], false);
    }
    manager->removeAllActionsByTag(3, nodes[0]);
    manager->removeActionsByFlags(1, nodes[1]);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, ActionAddedToAnotherNodeDuringStepRunsInTheSameFrame) {
    RecordingAction* spawner = action("spawner", 5.0f);
    spawner->onStep = [&] {
        // Node 1 has no entry until this runs. The new entry lands behind node 0's, and the update
        // in progress still reaches it.
        if (manager->getNumberOfRunningActionsInTarget(nodes[1]) == 0) {
            manager->addAction(action("spawned"), nodes[1], false);
        }
    };
    manager->addAction(spawner, nodes[0], false);
    log.clear();
    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"spawner update 0", "spawned start", "spawned update 0"}));
}

TEST_F(ActionManagerTest, InstantActionRunsOnceAndIsRemoved) {
    int called = 0;
    manager->addAction(engine::CallFunc::create([&] { ++called; }), nodes[0], false);
    manager->update(0.1f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

} // namespace
