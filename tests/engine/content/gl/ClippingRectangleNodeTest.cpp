// Scissor clipping read back from headless frames.
#include <gtest/gtest.h>

#include "engine/content/ClippingRectangleNode.h"
#include "engine/content/DrawNode.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine {
namespace {

using test::Frame;
using test::Pixel;

using test::kGreen;
using test::kRed;

DrawNode* rect(float x0, float y0, float x1, float y1, const Color4F& color)
{
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), color);
    return node;
}

class ClippingRectangleNodeTest : public test::DirectorFrameTest<480, 200> {};

TEST_F(ClippingRectangleNodeTest, TheRegionFollowsTheParentsScaleAndPosition)
{
    Node* parent = Node::create();
    parent->setScale(2.0f);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 200, 80));
    clip->setPosition(Vec2(10, 10));  // (20, 20) on screen
    clip->addChild(rect(-50, -50, 300, 150, Color4F(0, 1, 0, 1)));
    parent->addChild(clip);

    const Frame frame = draw({parent});
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.countInside(kGreen, 20, rowFromBottom(179), 400, 160), 400 * 160);
    EXPECT_EQ(frame.count(kGreen), 400 * 160);
    EXPECT_FALSE(Director::getInstance()->getRenderer()->getScissorTest());
}

TEST_F(ClippingRectangleNodeTest, NestedRegionsIntersectAndTheOuterOneComesBack)
{
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(50, 50, 200, 100));
    inner->addChild(rect(0, 0, 480, 200, Color4F(0, 1, 0, 1)));
    outer->addChild(inner, 0);
    // Drawn after the inner node: the outer region, not the inner one, applies.
    outer->addChild(rect(0, 0, 480, 200, Color4F(1, 0, 0, 1)), 1);

    const Frame frame = draw({outer});
    EXPECT_EQ(frame.count(kRed), 100 * 100);
    EXPECT_EQ(frame.countInside(kRed, 0, rowFromBottom(99), 100, 100), 100 * 100);
    EXPECT_EQ(frame.count(kGreen), 0);  // painted over by the later red within the outer region
    EXPECT_FALSE(Director::getInstance()->getRenderer()->getScissorTest());

    // Without the later child the inner content shows only where both regions overlap.
    outer->removeChild(outer->getChildren().at(1));
    const Frame alone = draw({outer});
    EXPECT_EQ(alone.count(kGreen), 50 * 50);
    EXPECT_EQ(alone.countInside(kGreen, 50, rowFromBottom(99), 50, 50), 50 * 50);
}

}  // namespace
}  // namespace engine
