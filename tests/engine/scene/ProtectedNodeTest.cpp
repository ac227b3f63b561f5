/*
 * Checks how a node with a second, protected list of children treats that list beside its ordinary
 * one, in drawing, lookup, colour, ordering, entering and destruction. The nodes write their
 * events to one log owned by the fixture, and the order tests compare it with the exact sequence
 * expected. Clearing the log just before the call under test leaves only that call's events in it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Color3B.h"
#include "engine/base/Mat4.h"
#include "engine/scene/ProtectedNode.h"
#include "tests/engine/scene/RecordingNode.h"

using engine::Color3B;
using engine::Mat4;

namespace {

class ProtectedNodeTest : public SceneGraphTest {
protected:
    // Shares the log that make() uses, so events of the node and its children form a single
    // sequence.
    RecordingProtectedNode* makeProtected(const std::string& name)
    {
        return RecordingProtectedNode::create(name, &log);
    }
};

TEST_F(ProtectedNodeTest, DrawOrderInterleavesBothListsAroundTheNode)
{
    auto* node = makeProtected("node");
    // The children are added in a different order from the one expected. Below zero the ordinary
    // child draws before the protected one; at zero the protected child comes first.
    node->addChild(make("ordinary+0"), 0);
    node->addProtectedChild(make("protected+0"), 0);
    node->addChild(make("ordinary-1"), -1);
    node->addProtectedChild(make("protected-1"), -1);
    log.clear();

    node->visit(nullptr, Mat4::IDENTITY, 0);

    EXPECT_EQ(log, (std::vector<std::string>{"draw ordinary-1", "draw protected-1", "draw node",
                                             "draw protected+0", "draw ordinary+0"}));
}

TEST_F(ProtectedNodeTest, OrdinaryOperationsNeverTouchProtectedChildren)
{
    auto* node = makeProtected("node");
    auto* inner = make("inner");
    node->addProtectedChild(inner, 0, 5);
    node->addChild(make("user"), 0, 6);

    // The tag exists, but only in the protected list, so the ordinary lookup finds nothing.
    EXPECT_EQ(node->getChildByTag(5), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(5), inner);
    EXPECT_EQ(node->getChildCount(), 1u);
    node->removeAllChildren();
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    EXPECT_EQ(inner->getParent(), node);

    node->removeProtectedChildByTag(5);
    EXPECT_TRUE(node->getProtectedChildren().empty());
}

TEST_F(ProtectedNodeTest, ProtectedChildrenAlwaysReceiveColourAndOpacity)
{
    auto* node = makeProtected("node");
    auto* inner = make("inner");
    auto* user = make("user");
    node->addProtectedChild(inner);
    node->addChild(user);
    node->setColor(Color3B(128, 0, 255));
    node->setOpacity(128);

    EXPECT_EQ(inner->getEffectiveColor(), Color3B(128, 0, 255));
    EXPECT_EQ(inner->getEffectiveOpacity(), 128);
    // Propagation has not been turned on, so the ordinary child keeps white and 255 while the
    // protected one follows the node.
    EXPECT_EQ(user->getEffectiveColor(), Color3B::WHITE);
    EXPECT_EQ(user->getEffectiveOpacity(), 255);

    // Turning it on first makes the next call a real change from true to false. That change resets
    // the protected child to 255 although the node's own opacity is still 128.
    node->setPropagatesOpacity(true);
    node->setPropagatesOpacity(false);
    EXPECT_EQ(inner->getEffectiveOpacity(), 255) << "stopping propagation resets protected children too";
}

TEST_F(ProtectedNodeTest, GlobalZOrderAndCameraMaskReachProtectedChildren)
{
    auto* node = makeProtected("node");
    // Set before the child is added, to check that adding hands over the current value; the later
    // change to 4 checks that the setter passes it on.
    node->setGlobalZOrder(3);
    auto* inner = make("inner");
    node->addProtectedChild(inner);
    EXPECT_EQ(inner->getGlobalZOrder(), 3);
    node->setGlobalZOrder(4);
    EXPECT_EQ(inner->getGlobalZOrder(), 4);
    node->setCameraMask(6);
    EXPECT_EQ(inner->getCameraMask(), 6);
}

TEST_F(ProtectedNodeTest, ReorderingAProtectedChildReSortsIt)
{
    auto* node = makeProtected("node");
    auto* first = make("first");
    node->addProtectedChild(first, 1);
    node->addProtectedChild(make("second"), 1);
    // Both children start at order 1 with this one ahead, so only the move to 2 can put it last.
    node->reorderProtectedChild(first, 2);
    node->sortProtectedChildren();
    EXPECT_EQ(node->getProtectedChildren().back(), first);
    EXPECT_EQ(first->getZOrder(), 2);
}

TEST_F(ProtectedNodeTest, LifecycleRunsProtectedChildrenAfterTheNode)
{
    auto* node = makeProtected("node");
    auto* inner = make("inner");
    node->addProtectedChild(inner);
    node->addChild(make("user"));

    node->onEnter();
    // The flag is taken as the child enters, so true means the node was already running by then.
    EXPECT_TRUE(inner->parentRunningAtEnter);
    node->onExit();
    EXPECT_EQ(log, (std::vector<std::string>{"enter node", "enter user", "enter inner", "exit node", "exit user",
                                             "exit inner"}));
}

TEST_F(ProtectedNodeTest, DestroyingARunningNodeExitsOnlyItsProtectedChildren)
{
    auto* node = makeProtected("node");
    auto* inner = make("inner");
    auto* user = make("user");
    // The extra references keep both children alive through the drain, so their parents can be
    // checked and no "dead" entry for them joins the log.
    inner->retain();
    user->retain();
    node->addProtectedChild(inner);
    node->addChild(user);
    node->onEnter();
    log.clear();

    // Only the pool still holds the node, so this destroys it while it is running. The ordinary
    // child gets no exit events and merely loses its parent.
    drain();

    // The recording subclass notes its death first, before the protected part is torn down.
    EXPECT_EQ(log, (std::vector<std::string>{"dead node", "out inner", "exit inner", "cleanup inner"}));
    EXPECT_EQ(inner->getParent(), nullptr);
    EXPECT_EQ(user->getParent(), nullptr);
    // Drops the last reference, so the child is destroyed here and still logs its death; the log
    // belongs to the fixture and must outlive it.
    inner->release();
    user->release();
}

} // namespace
