/*
 * Checks the tree side of nodes: sibling order, entering and leaving, lookup by tag, name and
 * pattern, ownership, and the scheduled work tied to a node. Recording nodes write their lifecycle
 * calls and their destruction to a shared log, which is cleared just before the step under test so
 * that it holds that step alone. Objects from create() and make() are held by the autorelease pool
 * until drain(), so a test that uses one after its other owners let go retains it first and
 * releases it at the end.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/FadeOut.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/RecordingNode.h"

using engine::Node;

namespace {

// Reads the list in its present order and does not sort, so the caller has to sort first.
std::vector<std::string> childNames(const Node* parent)
{
    std::vector<std::string> names;
    for (const Node* child : parent->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

// One ordering scenario. The names within a case differ, because the reorder steps look the
// children up by name.
struct OrderCase {
    const char* label;
    std::vector<std::pair<std::string, int>> added; // name, z
    // Applied after adding, through setZOrder when viaSetZOrder, else through reorderChild.
    std::vector<std::pair<std::string, int>> reordered;
    bool viaSetZOrder;
    std::vector<std::string> expected;
};

class NodeOrderTest : public SceneGraphTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(NodeOrderTest, SortsByZThenArrival)
{
    const OrderCase& c = GetParam();
    Node* parent = Node::create();
    for (const auto& [name, z] : c.added) {
        parent->addChild(make(name), z);
    }
    for (const auto& [name, z] : c.reordered) {
        Node* child = parent->getChildByName(name);
        if (c.viaSetZOrder) {
            // The two calls differ when z stays the same: setZOrder() then changes nothing, while
            // reorderChild() still moves the child behind its equals.
            child->setZOrder(z);
        } else {
            parent->reorderChild(child, z);
        }
    }
    // Adding and reordering need not leave the list sorted, so the sort is asked for before the
    // order is read.
    parent->sortChildren();
    EXPECT_EQ(childNames(parent), c.expected) << c.label;
}

// The extreme values show a comparison that overflows or ignores the sign. In the last case a
// moves to z 2, where c already is; its arrival there is the later one, so it lands behind c.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeOrderTest,
    ::testing::Values(
        OrderCase{"negative z first whatever the arrival", {{"a", 0}, {"b", 0}, {"c", -1}}, {}, false, {"c", "a", "b"}},
        OrderCase{"equal z keeps arrival order", {{"a", 3}, {"b", 3}, {"c", 3}}, {}, false, {"a", "b", "c"}},
        OrderCase{"z compares as signed", {{"a", 5}, {"b", INT_MIN}, {"c", INT_MAX}, {"d", -5}}, {}, false,
                  {"b", "d", "a", "c"}},
        OrderCase{"reorder with the same z moves after its equals", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"a", 0}},
                  false, {"b", "c", "a"}},
        OrderCase{"setZOrder with the current value takes no stamp", {{"a", 0}, {"b", 0}}, {{"a", 0}}, true,
                  {"a", "b"}},
        OrderCase{"setZOrder to a new value re-sorts", {{"a", 1}, {"b", 1}, {"c", 2}}, {{"a", 2}}, true,
                  {"b", "c", "a"}}));

TEST_F(SceneGraphTest, RemoveAllChildrenExitsEveryChildBeforeReleasingAny)
{
    Node* parent = make("p");
    // Without this reference drain() would destroy the parent along with the pool's hold on it.
    parent->retain();
    parent->addChild(make("a"));
    parent->addChild(make("b"));
    drain(); // the children now live only through the parent
    parent->onEnter();
    log.clear();

    parent->removeAllChildren();

    // Both children get through their exit and cleanup before the first one dies, so a callback of
    // one child can still reach its sibling.
    EXPECT_EQ(log, (std::vector<std::string>{"out a", "exit a", "cleanup a", "out b", "exit b", "cleanup b",
                                             "dead a", "dead b"}));
    EXPECT_EQ(parent->getChildCount(), 0u);
    parent->onExit();
    parent->release();
}

TEST_F(SceneGraphTest, AddingAndRemovingOnARunningParentRunsTheLifecycleOnce)
{
    Node* parent = make("p");
    parent->onEnter();
    auto* child = make("c");
    log.clear();

    parent->addChild(child);
    EXPECT_TRUE(child->isRunning());
    // On a running parent the child sees it running while entering, unlike a child that enters
    // together with its parent.
    EXPECT_TRUE(child->parentRunningAtEnter);
    EXPECT_EQ(log, std::vector<std::string>{"enter c"});

    log.clear();
    // Keeps the child usable for the checks after the parent has dropped its reference.
    child->retain();
    parent->removeChild(child, false);
    // There is no "cleanup c" in the log because false was passed.
    EXPECT_EQ(log, (std::vector<std::string>{"out c", "exit c"}));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(child->isRunning());

    log.clear();
    parent->removeChild(child); // no longer a child: nothing happens
    EXPECT_TRUE(log.empty());
    child->release();
    parent->onExit();
}

TEST_F(SceneGraphTest, ChildrenEnterBeforeTheirParentIsRunningAndExitAfterItStopped)
{
    Node* parent = make("p");
    auto* child = make("c");
    parent->addChild(child);
    EXPECT_TRUE(log.empty()) << "a parent that is not running calls nothing";

    // Starts as true, so the false expected below can come only from the callback having run.
    bool parentRunningAtChildExit = true;
    child->setOnExitCallback([&] { parentRunningAtChildExit = parent->isRunning(); });
    parent->onEnter();
    // The parent's running flag is set after its children have entered, although its own line
    // comes first in the log.
    EXPECT_FALSE(child->parentRunningAtEnter);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    parent->onExit();
    EXPECT_FALSE(parentRunningAtChildExit);
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "exit p", "exit c"}));
}

TEST_F(SceneGraphTest, DestroyingAParentOrphansItsChildrenWithoutExit)
{
    Node* parent = make("p");
    auto* child = make("c");
    // The child has to outlive both the pool and the parent for the checks below.
    child->retain();
    parent->addChild(child);
    parent->onEnter();
    log.clear();

    drain(); // the parent's only reference goes

    // The child's exit is missing: destroying a parent clears the link but runs no lifecycle on
    // the children.
    EXPECT_EQ(log, std::vector<std::string>{"dead p"});
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(child->isRunning()) << "the child was never told it left";
    child->release();
}

TEST_F(SceneGraphTest, LookupByTagAndByName)
{
    Node* parent = Node::create();
    Node* untagged = make("first");
    Node* tagged = make("second");
    Node* alsoTagged = make("second");
    parent->addChild(untagged);
    parent->addChild(tagged, 0, 7);
    parent->addChild(alsoTagged, 0, 7);

    EXPECT_EQ(parent->getChildByTag(7), tagged);
    // A node that was never given a tag answers to -1.
    EXPECT_EQ(parent->getChildByTag(-1), untagged);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByName("second"), tagged);
    EXPECT_EQ(parent->getChildByName("secon"), nullptr);

    // The name passed to addChild() replaces the one the node came with.
    parent->addChild(make("third"), 2, std::string("renamed"));
    EXPECT_NE(parent->getChildByName("renamed"), nullptr);
    EXPECT_EQ(parent->getChildByName("third"), nullptr);

    // Two children carry the tag 7 and just the first goes, so the second is found next.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), alsoTagged);
    parent->removeChildByName("renamed");
    // Four children were added and two removed.
    EXPECT_EQ(parent->getChildCount(), 2u);
}

// root
//  +- a
//  |   +- x
//  |   +- y
//  +- b
//      +- x
//          +- x
class NamePatternTest : public SceneGraphTest {
protected:
    // Three nodes share the name x at different depths, so a result has to tell them apart by its
    // path.
    void SetUp() override
    {
        root = make("root");
        a = make("a");
        b = make("b");
        root->addChild(a);
        root->addChild(b);
        a->addChild(make("x"));
        a->addChild(make("y"));
        Node* bx = make("x");
        b->addChild(bx);
        bx->addChild(make("x"));
    }

    // Collects the matches as paths from the root, in the order they are reported. The callback
    // returns true to end the search once stopAfter matches are in; 0 lets it run to the end.
    std::vector<std::string> find(const Node* from, const std::string& pattern, int stopAfter = 0)
    {
        std::vector<std::string> found;
        from->forEachChildMatching(pattern, [&](Node* node) {
            std::string path = node->getName();
            for (Node* up = node->getParent(); up != nullptr; up = up->getParent()) {
                path = up->getName() + "/" + path;
            }
            found.push_back(path);
            return stopAfter != 0 && static_cast<int>(found.size()) >= stopAfter;
        });
        return found;
    }

    // Plain pointers without a reference of their own: the pool holds the nodes while a test runs.
    Node* root = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;
};

TEST_F(NamePatternTest, PatternsSelectTheDocumentedNodes)
{
    struct Case {
        const char* pattern;
        bool fromA;
        int stopAfter;
        std::vector<std::string> expected;
    };
    // The parts between slashes are regular expressions, so "." stands for any one-letter name and
    // "[ab]" for either of two. A leading "//" searches the levels below, and a trailing "/.."
    // moves the start to the parent first: "//x/.." from a is "//x" from the root, hence the same
    // three paths.
    const Case cases[] = {
        {"a", false, 0, {"root/a"}},
        {"[ab]", false, 0, {"root/a", "root/b"}},
        {"x", false, 0, {}},                       // direct children only
        {"a/x", false, 0, {"root/a/x"}},
        {"./x", false, 0, {"root/a/x", "root/b/x"}},
        {"//x", false, 0, {"root/a/x", "root/b/x", "root/b/x/x"}}, // each level before the next
        {"//x", false, 1, {"root/a/x"}},            // the callback stops the whole search
        {"b/..", true, 0, {"root/b"}},              // starts at the parent
        {"//x/..", true, 0, {"root/a/x", "root/b/x", "root/b/x/x"}},
        {"//", false, 0, {}},                       // too short to be a prefix
        {"/..", true, 0, {}},                       // too short to be a suffix
    };
    for (const Case& c : cases) {
        // Comparing whole vectors checks the order of the matches as well as the matches
        // themselves.
        EXPECT_EQ(find(c.fromA ? a : root, c.pattern, c.stopAfter), c.expected) << c.pattern;
    }
    EXPECT_TRUE(find(root, "b/..").empty()) << "a node without a parent finds nothing";
}

TEST_F(SceneGraphTest, GetSceneFindsTheSceneAtTheRootOnly)
{
    engine::Scene* scene = engine::Scene::create();
    Node* layer = make("layer");
    Node* leaf = make("leaf");
    scene->addChild(layer);
    layer->addChild(leaf);

    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(layer->getScene(), scene);
    // A scene at the root has no scene above it and does not report itself.
    EXPECT_EQ(scene->getScene(), nullptr);

    Node* plainRoot = make("root");
    plainRoot->addChild(make("child"));
    // The topmost node here is no Scene, so reaching a root is not enough.
    EXPECT_EQ(plainRoot->getChildren().front()->getScene(), nullptr);
}

TEST_F(SceneGraphTest, RemovingWithoutCleanupKeepsScheduledWork)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    Node* parent = make("p");
    for (bool cleanup : {false, true}) {
        auto* child = make(cleanup ? "cleaned" : "kept");
        parent->addChild(child);
        child->scheduleUpdate();
        // The scheduler is asked about the child after its removal, so the child has to be alive
        // then.
        child->retain();
        parent->removeChild(child, cleanup);
        // Removal without cleanup leaves the update registered, ready for the child to be added
        // again; with cleanup it is gone.
        EXPECT_EQ(scheduler->isUpdateScheduled(child), !cleanup) << child->getName();
        child->release();
    }
}

TEST_F(SceneGraphTest, SetUserObjectWithTheSameObjectKeepsItAlive)
{
    Node* node = Node::create();
    Node* object = Node::create();
    node->retain();
    node->setUserObject(object);
    drain();
    // After the drain the node is the object's sole owner, which is the state in which the next
    // call could destroy it.
    ASSERT_EQ(object->getReferenceCount(), 1u);
    // Releasing the old object before retaining the new one would take the count from 1 to 0 and
    // destroy the very object being set.
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(node->getUserObject(), object);
    node->release();
}

TEST_F(SceneGraphTest, UpdatesAndActionsWaitUntilTheNodeRuns)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    auto* node = make("n");
    // Both the update and the action are registered while the node is not running, so they exist
    // but are paused.
    node->scheduleUpdate();
    node->runAction(engine::FadeOut::create(1.0f));
    for (int frame = 0; frame < 3; ++frame) {
        scheduler->update(0.25f);
    }
    // The 0.75 seconds that passed must leave no trace, neither an update call nor any fading.
    EXPECT_TRUE(node->updates.empty());
    EXPECT_EQ(node->getOpacity(), 255);

    node->onEnter();
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    EXPECT_EQ(node->updates, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_LT(node->getOpacity(), 255);
    // Half of the one-second fade has run at most, so the action is still there.
    EXPECT_EQ(node->getRunningActionCount(), 1);

    node->onExit();
    scheduler->update(0.25f);
    // Still the two earlier updates: leaving pauses the work without removing it.
    EXPECT_EQ(node->updates.size(), 2u);
    // Cleanup is what removes the update and the actions for good.
    node->cleanup();
    EXPECT_FALSE(scheduler->isUpdateScheduled(node));
    EXPECT_EQ(node->getRunningActionCount(), 0);
}

TEST_F(SceneGraphTest, DescriptionNamesTheTag)
{
    Node* node = Node::create();
    node->setTag(42);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 42");
}

} // namespace
