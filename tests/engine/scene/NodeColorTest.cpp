/*
 * Checks how a node's effective opacity and colour come from its own values and those of its
 * parent, in trees of two or three levels. The setters are called in differing orders, before and
 * after attaching and before and after propagation is switched on. Results are read straight
 * afterwards without a visit, so a change has to reach the nodes below it at once.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/base/Color3B.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/RecordingNode.h"

using engine::Color3B;
using engine::Node;

namespace {

// Effective value = own x parent's effective / 255, truncated, only under a propagating parent.
TEST_F(SceneGraphTest, CascadedOpacityAndColourTruncate)
{
    struct Case {
        uint8_t parent;
        uint8_t own;
        bool propagates;
        uint8_t expected;
    };
    const Case cases[] = {
        {128, 128, true, 64}, // 64.25
        {128, 128, false, 128},
        {255, 128, true, 128},
        {100, 200, true, 78}, // 78.43
        {0, 255, true, 0},
        {254, 254, true, 253}, // 253.0039
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->setPropagatesOpacity(c.propagates);
        parent->setPropagatesColor(c.propagates);
        parent->setOpacity(c.parent);
        // The three channels cover three situations: red uses the tabled parent value, green 255
        // changes nothing and blue 0 wipes the child's channel out.
        parent->setColor(Color3B(c.parent, 255, 0));
        child->setOpacity(c.own);
        child->setColor(Color3B(c.own, c.own, c.own));

        // The casts make the message show numbers, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(child->getEffectiveOpacity(), c.expected) << int(c.parent) << " x " << int(c.own);
        // For 100 x 200 with propagation this is (78, 200, 0); without it the child's own value
        // stays in all three channels.
        Color3B expectedColour(c.expected, c.own, c.propagates ? 0 : c.own);
        EXPECT_EQ(child->getEffectiveColor(), expectedColour) << int(c.parent) << " x " << int(c.own);
    }
}

TEST_F(SceneGraphTest, PropagationReachesGrandchildrenAndNewChildren)
{
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPropagatesOpacity(true);
    middle->setPropagatesOpacity(true);
    middle->setOpacity(128);
    // The root is set last, so its change has to pass through the middle node, 128 x 128 / 255 =
    // 64, and on to the leaf.
    root->setOpacity(128);
    EXPECT_EQ(middle->getEffectiveOpacity(), 64);
    EXPECT_EQ(leaf->getEffectiveOpacity(), 64); // 255 x 64 / 255

    Node* late = Node::create();
    late->setOpacity(128);
    // The new child gets its share on being attached, although no setter runs after that.
    middle->addChild(late);
    EXPECT_EQ(late->getEffectiveOpacity(), 32); // 128 x 64 / 255 = 32.1
}

TEST_F(SceneGraphTest, StoppingPropagationResetsChildrenButColourKeepsTheParentsEffectiveValue)
{
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);
    grandparent->setPropagatesOpacity(true);
    grandparent->setPropagatesColor(true);
    grandparent->setOpacity(128);
    grandparent->setColor(Color3B(128, 128, 128));
    parent->setPropagatesOpacity(true);
    parent->setPropagatesColor(true);
    child->setOpacity(200);
    child->setColor(Color3B(200, 200, 200));
    ASSERT_EQ(parent->getEffectiveOpacity(), 128);
    // 200 x 128 / 255 = 100.39, cut to 100.
    ASSERT_EQ(child->getEffectiveOpacity(), 100);

    // The parent's own opacity was never set and is 255. It returns to that even though the
    // grandparent still propagates its 128.
    parent->setPropagatesOpacity(false);
    EXPECT_EQ(parent->getEffectiveOpacity(), 255) << "back to its own opacity";
    EXPECT_EQ(child->getEffectiveOpacity(), 200);

    // Colour takes another path than opacity: the children drop back to their own colour while the
    // parent keeps the 128 it got from above.
    parent->setPropagatesColor(false);
    EXPECT_EQ(parent->getEffectiveColor(), Color3B(128, 128, 128)) << "left as it was";
    EXPECT_EQ(child->getEffectiveColor(), Color3B(200, 200, 200));
}

TEST_F(SceneGraphTest, OwnValuesAreTakenAgainstAPropagatingParentAtOnce)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setPropagatesOpacity(true);
    parent->setOpacity(128);
    // Setting the own value must not overwrite the parent's share: the getter gives 255 back while
    // the effective value stays 255 x 128 / 255 = 128.
    child->setOpacity(255);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(child->getEffectiveOpacity(), 128);
}

} // namespace
