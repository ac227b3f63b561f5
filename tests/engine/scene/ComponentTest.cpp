/*
 * Checks how components follow their owner node through adding, entry, per-frame updates, exit and
 * removal. Logging components write each call into the log that the fixture's nodes also use, so
 * one list shows the order of events across owner and components. Frames are run by hand on the
 * director's scheduler. Cases that expect a component to die first retain the owner and drain the
 * pool, which leaves the owner's references as the last ones to the components.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/RecordingNode.h"

using engine::Component;
using engine::Node;

namespace {

// Logs "<event> <name>" for each call it receives, and can run a hook from its update.
class LoggingComponent : public Component {
public:
    static LoggingComponent* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* component = new LoggingComponent(log);
        component->setName(name);
        component->autorelease();
        return component;
    }
    // Runs in the derived destructor, while the base part that holds the name still exists.
    ~LoggingComponent() override { record("dead"); }

    void update(float) override
    {
        // Logged before the hook runs, so the update stays on record even when the hook removes
        // this component.
        record("update");
        // Calling an empty std::function throws, so components without a hook skip it.
        if (onUpdate) {
            onUpdate();
        }
    }
    void onEnter() override { record("enter"); }
    void onExit() override { record("exit"); }
    void onAdd() override { record("add"); }
    void onRemove() override { record("remove"); }

    std::function<void()> onUpdate;

private:
    explicit LoggingComponent(std::vector<std::string>* log) : _log(log) {}
    void record(const char* event) { _log->push_back(std::string(event) + " " + getName()); }

    std::vector<std::string>* _log;
};

class ComponentTest : public SceneGraphTest {
protected:
    void frame() { scheduler->update(0.1f); }
    LoggingComponent* component(const std::string& name) { return LoggingComponent::create(name, &log); }

    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
};

TEST_F(ComponentTest, ComponentsFollowTheOwnersUpdateEntryAndExit)
{
    Node* owner = make("owner");
    LoggingComponent* first = component("first");
    first->setEnabled(false); // still updated: nothing consults the flag
    ASSERT_TRUE(owner->addComponent(first));
    ASSERT_TRUE(owner->addComponent(component("second")));
    EXPECT_EQ(first->getOwner(), owner);
    EXPECT_EQ(owner->getComponent("first"), first);

    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"add first", "add second"})) << "no updates before the owner runs";

    log.clear();
    owner->onEnter();
    frame();
    owner->onExit();
    frame();
    // Components may be called in either order within a phase, so each pair is sorted on its own.
    // Entries 0 and 5 belong to the owner and stay put, which keeps the owner-first order and the
    // order of phases under test.
    std::sort(log.begin() + 1, log.begin() + 3);
    std::sort(log.begin() + 3, log.begin() + 5);
    // Sorting to the end takes in whatever the frame after onExit logged, so a late update would
    // make the list too long and fail the comparison.
    std::sort(log.begin() + 6, log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"enter owner", "enter first", "enter second", "update first",
                                             "update second", "exit owner", "exit first", "exit second"}));
    owner->cleanup();
}

TEST_F(ComponentTest, DuplicateNamesAndAbsentNamesChangeNothing)
{
    Node* owner = Node::create();
    ASSERT_TRUE(owner->addComponent(component("same")));
    LoggingComponent* duplicate = component("same");
    // Drops the "add same" line of the first component, so that the check below sees only what the
    // rejected one causes.
    log.clear();

    EXPECT_FALSE(owner->addComponent(duplicate));
    EXPECT_TRUE(log.empty()) << "the duplicate is not told anything";
    EXPECT_EQ(duplicate->getOwner(), nullptr);
    EXPECT_EQ(duplicate->getReferenceCount(), 1u) << "the caller still owns its only reference";

    EXPECT_FALSE(owner->removeComponent("absent"));
    // Removal by pointer compares the object as well as the name: "same" is stored, but with
    // another component behind it.
    EXPECT_FALSE(owner->removeComponent(duplicate)) << "not the component stored under its name";
    EXPECT_NE(owner->getComponent("same"), nullptr);

    Node* bare = Node::create();
    EXPECT_FALSE(bare->removeComponent("same"));
    EXPECT_EQ(bare->getComponent("same"), nullptr);
    owner->removeAllComponents();
}

TEST_F(ComponentTest, RemovingAllStopsTheOwnersUpdateEvenWhenItScheduledItself)
{
    auto* owner = make("owner");
    owner->scheduleUpdate();
    owner->addComponent(component("a"));
    owner->addComponent(component("b"));
    owner->onEnter();
    // Keeps the owner alive through the drain, which gives up the pool's references to it and to
    // both components.
    owner->retain();
    drain();
    log.clear();

    owner->removeAllComponents();
    // Sorting puts "dead" ahead of "remove", so this checks that each event happens once, not
    // which comes first.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"dead a", "dead b", "remove a", "remove b"}));
    EXPECT_FALSE(scheduler->isUpdateScheduled(owner));

    Node* bare = Node::create();
    bare->scheduleUpdate();
    bare->removeAllComponents();
    EXPECT_TRUE(scheduler->isUpdateScheduled(bare)) << "no components: nothing changes";
    owner->onExit();
    owner->cleanup();
    owner->release();
    bare->cleanup();
}

TEST_F(ComponentTest, TwoComponentsShareOneUpdateEntryAndAnUpdateMayRemoveComponents)
{
    auto* owner = make("owner");
    LoggingComponent* a = component("a");
    LoggingComponent* b = component("b");
    owner->addComponent(a);
    owner->addComponent(b);
    owner->onEnter();
    frame();
    // Two components were updated in that frame, yet the owner itself was called once.
    EXPECT_EQ(owner->updates.size(), 1u) << "one per-frame entry for the owner";

    // Whichever runs first removes both; the other must not be called once gone.
    auto removeBoth = [owner] {
        owner->removeComponent("a");
        owner->removeComponent("b");
    };
    // Both get the hook because the order of the two updates is not fixed.
    a->onUpdate = removeBoth;
    b->onUpdate = removeBoth;
    owner->retain();
    drain();
    log.clear();
    frame();

    int updates = 0;
    for (const std::string& line : log) {
        // A search limited to position 0 matches only at the start of the line: "update a" counts,
        // "remove a" does not.
        updates += line.rfind("update", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(owner->getComponent("a"), nullptr);
    EXPECT_EQ(owner->getComponent("b"), nullptr);
    owner->onExit();
    owner->cleanup();
    owner->release();
}

} // namespace
