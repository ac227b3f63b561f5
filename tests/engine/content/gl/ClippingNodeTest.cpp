// Stencil clipping read back from headless frames, with the renderer's stencil state recorded
// while the stencil shape and the clipped content draw.
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/StencilStateManager.h"
#include "engine/renderer/CallbackCommand.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine {
namespace {

using test::Frame;
using test::Pixel;

using test::kGreen;
using test::kBlue;

struct StencilState {
    bool enabled = false;
    unsigned int writeMask = 0;
    backend::CompareFunction compare = backend::CompareFunction::ALWAYS;
    unsigned int ref = 0;
    unsigned int readMask = 0;
    bool operator==(const StencilState&) const = default;
};

// Records the renderer's stencil state when its place in the frame comes.
class StateProbe : public Node {
public:
    static StateProbe* create()
    {
        auto* probe = new StateProbe();
        probe->autorelease();
        return probe;
    }
    using Node::draw;
    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(_globalZOrder);
        _command.func = [this, renderer] {
            seen.push_back({renderer->getStencilTest(), renderer->getStencilWriteMask(),
                            renderer->getStencilCompareFunction(),
                            renderer->getStencilReferenceValue(), renderer->getStencilReadMask()});
        };
        renderer->addCommand(&_command);
    }
    std::vector<StencilState> seen;

private:
    CallbackCommand _command;
};

DrawNode* rect(float x0, float y0, float x1, float y1)
{
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), Color4F(0, 1, 0, 1));
    return node;
}

class ClippingNodeTest : public test::DirectorFrameTest<64, 32> {
protected:
    // A clipping node showing green over the whole frame through a stencil rectangle.
    static ClippingNode* clipped(float x0, float y0, float x1, float y1)
    {
        ClippingNode* clip = ClippingNode::create(rect(x0, y0, x1, y1));
        clip->addChild(rect(0, 0, kWidth, kHeight));
        return clip;
    }
    Renderer* renderer() const { return Director::getInstance()->getRenderer(); }
};

TEST_F(ClippingNodeTest, ContentShowsOnlyInsideTheStencilOrOnlyOutsideWhenInverted)
{
    ClippingNode* clip = clipped(16, 8, 48, 24);
    Frame frame = draw({clip});
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.countInside(kGreen, 16, rowFromBottom(23), 32, 16), 32 * 16);
    EXPECT_EQ(frame.count(kGreen), 32 * 16);
    EXPECT_FALSE(renderer()->getStencilTest());
    EXPECT_EQ(StencilStateManager::getStencilLayer(), -1);

    clip->setInverted(true);
    frame = draw({clip});
    EXPECT_EQ(frame.countInside(kBlue, 16, rowFromBottom(23), 32, 16), 32 * 16);
    EXPECT_EQ(frame.count(kGreen), kWidth * kHeight - 32 * 16);
}

TEST_F(ClippingNodeTest, NestedNodesOwnOneBitEachAndRestoreTheOuterState)
{
    ClippingNode* outer = ClippingNode::create(rect(0, 0, 32, 32));  // left half
    StateProbe* stencilProbe = StateProbe::create();
    outer->getStencil()->addChild(stencilProbe);
    StateProbe* before = StateProbe::create();
    StateProbe* after = StateProbe::create();
    ClippingNode* inner = ClippingNode::create(rect(0, 16, 64, 32));  // top half
    StateProbe* innerStencilProbe = StateProbe::create();
    inner->getStencil()->addChild(innerStencilProbe);
    StateProbe* innerProbe = StateProbe::create();
    inner->addChild(rect(0, 0, 64, 32));
    inner->addChild(innerProbe);
    outer->addChild(before);
    outer->addChild(inner);
    outer->addChild(after);
    DrawNode* following = rect(0, 0, 64, 32);

    const Frame frame = draw({outer});
    // Only the top-left quarter passes both layers.
    EXPECT_EQ(frame.countInside(kGreen, 0, 0, 32, 16), 32 * 16);
    EXPECT_EQ(frame.count(kGreen), 32 * 16);

    using backend::CompareFunction;
    const StencilState layer0Stencil{true, 1, CompareFunction::NEVER, 1, 1};
    const StencilState layer0Content{true, 1, CompareFunction::EQUAL, 1, 1};
    const StencilState layer1Stencil{true, 2, CompareFunction::NEVER, 2, 2};
    const StencilState layer1Content{true, 2, CompareFunction::EQUAL, 3, 3};
    EXPECT_EQ(stencilProbe->seen, std::vector<StencilState>{layer0Stencil});
    EXPECT_EQ(before->seen, std::vector<StencilState>{layer0Content});
    EXPECT_EQ(innerStencilProbe->seen, std::vector<StencilState>{layer1Stencil});
    EXPECT_EQ(innerProbe->seen, std::vector<StencilState>{layer1Content});
    EXPECT_EQ(after->seen, std::vector<StencilState>{layer0Content});
    EXPECT_FALSE(renderer()->getStencilTest());
    EXPECT_EQ(StencilStateManager::getStencilLayer(), -1);

    // What follows the clipping node draws unclipped.
    EXPECT_EQ(draw({outer, following}).count(kGreen), kWidth * kHeight);
}

TEST_F(ClippingNodeTest, NestingPastTheStencilBitsIsRefusedAndStillClipsByTheOuterLayers)
{
    // Nine levels for eight bits; the ninth stencil would cover everything.
    ClippingNode* outermost = clipped(16, 8, 48, 24);
    ClippingNode* parent = outermost;
    for (int level = 1; level < StencilStateManager::STENCIL_BITS; ++level) {
        ClippingNode* next = clipped(16, 8, 48, 24);
        parent->addChild(next);
        parent = next;
    }
    ClippingNode* refused = ClippingNode::create(rect(0, 0, 64, 32));
    refused->setInverted(true);  // taken, it would hide all its content
    StateProbe* probe = StateProbe::create();
    refused->addChild(rect(0, 0, 64, 32));
    refused->addChild(probe);
    parent->addChild(refused);

    const Frame frame = draw({outermost});
    EXPECT_EQ(frame.count(kGreen), 32 * 16);
    EXPECT_EQ(frame.countInside(kGreen, 16, rowFromBottom(23), 32, 16), 32 * 16);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_EQ(probe->seen[0].ref, 0xffu);  // the eighth level's test, untouched
    EXPECT_EQ(StencilStateManager::getStencilLayer(), -1);
    EXPECT_FALSE(renderer()->getStencilTest());
}

// A board's clip holds effects that are hidden at rest: with nothing to draw inside, the
// stencil is neither cleared nor drawn, and the first effect shown is clipped again.
TEST_F(ClippingNodeTest, HiddenContentLeavesTheStencilUndrawnUntilSomethingShows)
{
    ClippingNode* clip = clipped(16, 8, 48, 24);
    clip->setInverted(true);
    Node* content = clip->getChildren().at(0);
    StateProbe* stencilProbe = StateProbe::create();
    clip->getStencil()->addChild(stencilProbe);
    content->setVisible(false);
    EXPECT_EQ(draw({clip}).batches, 0u);
    EXPECT_TRUE(stencilProbe->seen.empty());
    EXPECT_EQ(StencilStateManager::getStencilLayer(), -1);

    content->setVisible(true);
    const Frame frame = draw({clip});
    EXPECT_EQ(frame.countInside(kBlue, 16, rowFromBottom(23), 32, 16), 32 * 16);
    EXPECT_EQ(frame.count(kGreen), kWidth * kHeight - 32 * 16);
    EXPECT_EQ(stencilProbe->seen.size(), 1u);
    EXPECT_FALSE(renderer()->getStencilTest());
}

TEST_F(ClippingNodeTest, StencilFollowsTheNodeAndEmptyOrStencilFreeNodesDrawPlainly)
{
    ClippingNode* clip = ClippingNode::create();
    // No children: nothing queued, not even the stencil.
    clip->setStencil(rect(0, 0, 64, 32));
    EXPECT_EQ(draw({clip}).batches, 0u);

    // No stencil: the content draws unclipped.
    ClippingNode* open = ClippingNode::create();
    open->addChild(rect(0, 0, 64, 32));
    EXPECT_EQ(draw({open}).count(kGreen), kWidth * kHeight);

    Node* first = Node::create();
    Node* second = Node::create();
    clip->setStencil(first);
    clip->onEnter();
    EXPECT_TRUE(first->isRunning());
    clip->setStencil(first);  // the same stencil changes nothing
    EXPECT_TRUE(first->isRunning());
    clip->setStencil(second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    clip->onExit();
    EXPECT_FALSE(second->isRunning());
}

}  // namespace
}  // namespace engine
