// Render textures filled mid-frame and shown on screen, read back from headless frames.
#include <gtest/gtest.h>

#include "engine/content/DrawNode.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine {
namespace {

using test::Frame;
using test::Image;
using test::Pixel;

using test::kRed;
using test::kGreen;
using test::kBlue;
const Pixel kClear{0, 0, 0, 0};

class RenderTextureTest : public test::DirectorFrameTest<64, 32> {
protected:
    void TearDown() override
    {
        Director::getInstance()->setContentScaleFactor(1.0f);
        DirectorFrameTest::TearDown();
    }

    // Red over green: the top half red, so a flipped image shows at once.
    static DrawNode* redOverGreen(float width, float height)
    {
        DrawNode* node = DrawNode::create();
        node->drawSolidRect(Vec2(0, 0), Vec2(width, height / 2), Color4F(0, 1, 0, 1));
        node->drawSolidRect(Vec2(0, height / 2), Vec2(width, height), Color4F(1, 0, 0, 1));
        return node;
    }
};

TEST_F(RenderTextureTest, SizesFollowTheContentScaleAndANewTextureIsTransparent)
{
    Director::getInstance()->setContentScaleFactor(2.0f);
    RenderTexture* target = RenderTexture::create(100, 50);
    ASSERT_NE(target, nullptr);
    backend::TextureBackend* texture = target->getTexture()->getBackendTexture();
    EXPECT_EQ(texture->getWidth(), 200u);
    EXPECT_EQ(texture->getHeight(), 100u);
    EXPECT_EQ(target->getFullViewport(), Rect(0, 0, 200, 100));
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(100, 50));
    EXPECT_EQ(target->getSprite()->getParent(), target);
    EXPECT_EQ(target->getDepthStencilTexture(), nullptr);
    EXPECT_EQ(target->getRenderTargetFlags(), RenderTargetFlag::COLOR);

    drawFrame([](Renderer*) {});
    const Image image = test::readTexture(texture);
    EXPECT_EQ(image.count(kClear), 200 * 100);

    // Without a depth-stencil texture every clear is a colour clear.
    target->beginWithClearColorDepthStencil(0, 0, 0, 0, 1, 0);
    target->end();
    EXPECT_EQ(target->getClearFlags(), ClearFlag::COLOR);
    drawFrame([](Renderer*) {});

    RenderTexture* withDepth =
        RenderTexture::create(8, 8, backend::PixelFormat::RGBA8888, backend::PixelFormat::D24S8);
    ASSERT_NE(withDepth, nullptr);
    EXPECT_NE(withDepth->getDepthStencilTexture(), nullptr);
    EXPECT_EQ(withDepth->getRenderTargetFlags(), RenderTargetFlag::ALL);
    drawFrame([](Renderer*) {});
}

TEST_F(RenderTextureTest, ANodeDrawnMidFrameIsUprightInTheTextureAndOnScreen)
{
    RenderTexture* target = RenderTexture::create(32, 16);
    ASSERT_NE(target, nullptr);
    target->setPosition(Vec2(32, 16));  // the sprite is centred on the node: x 16 to 47, y 8 to 23
    DrawNode* content = redOverGreen(32, 16);
    DrawNode* screen = DrawNode::create();
    screen->drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4F(1, 1, 1, 1));
    Renderer* renderer = Director::getInstance()->getRenderer();
    Viewport viewportBefore;

    const Frame frame = drawFrame([&](Renderer* r) {
        // What the game does from its update: fill the texture, render at once, go on.
        viewportBefore = r->getViewport();
        target->beginWithClearColor(0, 0, 0, 0);
        content->visit(r, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        r->render();
        screen->visit(r, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        target->visit(r, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    });

    const Image image = test::readTexture(target->getTexture()->getBackendTexture());
    ASSERT_EQ(image.width, 32);
    EXPECT_EQ(image.countInside(kRed, 0, 0, 32, 8), 32 * 8);
    EXPECT_EQ(image.countInside(kGreen, 0, 8, 32, 8), 32 * 8);

    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.countInside(kRed, 16, rowFromBottom(23), 32, 8), 32 * 8);
    EXPECT_EQ(frame.countInside(kGreen, 16, rowFromBottom(15), 32, 8), 32 * 8);
    EXPECT_EQ(frame.at(15, rowFromBottom(16)), kBlue);
    // Drawn to the screen after the mid-frame render: target and viewport were put back.
    EXPECT_EQ(frame.countInside({255, 255, 255, 255}, 0, rowFromBottom(7), 8, 8), 64);
    EXPECT_EQ(renderer->getColorAttachment(), nullptr);
    EXPECT_EQ(renderer->getViewport(), viewportBefore);
}

TEST_F(RenderTextureTest, ATextureDroppedBeforeTheNextFrameLeavesNothingQueued)
{
    // Making a texture queues its clear, and a capture its begin and end, before any visit:
    // a texture gone before the frame is drawn must not leave those commands behind.
    for (const bool captured : {false, true}) {
        auto* target = new RenderTexture();
        ASSERT_TRUE(target->initWithWidthAndHeight(16, 16, backend::PixelFormat::RGBA8888,
                                                   backend::PixelFormat::NONE));
        if (captured) {
            target->beginWithClearColor(1, 0, 0, 1);
            target->end();
        }
        target->release();
        const Frame frame = drawFrame([](Renderer*) {});
        EXPECT_EQ(frame.width, kWidth) << captured;
    }
}

TEST_F(RenderTextureTest, AutoDrawRendersTheOtherChildrenAndOnlyThen)
{
    RenderTexture* target = RenderTexture::create(32, 16);
    target->setPosition(Vec2(32, 16));
    // Children draw in the texture through the node's transform: this one lands at its origin.
    DrawNode* child = redOverGreen(32, 16);
    child->setPosition(Vec2(-32, -16));
    target->addChild(child);
    Frame frame = draw({target});
    // Not drawn anywhere: the texture stays clear, so the screen shows the background.
    EXPECT_EQ(frame.count(kBlue), kWidth * kHeight);

    target->setAutoDraw(true);
    target->setClearFlags(ClearFlag::COLOR);
    // The sprite is queued before the texture is filled, so it shows the frame before.
    frame = draw({target});
    EXPECT_EQ(frame.count(kBlue), kWidth * kHeight);
    frame = draw({target});
    EXPECT_EQ(frame.countInside(kRed, 16, rowFromBottom(23), 32, 8), 32 * 8);
    EXPECT_EQ(frame.count(kRed), 32 * 8);
}

}  // namespace
}  // namespace engine
