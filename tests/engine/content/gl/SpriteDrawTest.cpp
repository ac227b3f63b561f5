// Sprites drawn through the director's renderer, the built-in programs and the GL backend
// into a headless drawable, then read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace engine {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

using Pixel = std::vector<int>;

struct Frame {
    std::vector<uint8_t> pixels;  // RGBA, top row first
    int width = 0;
    unsigned int batches = 0;
    unsigned int vertices = 0;

    Pixel at(int x, int y) const
    {
        const uint8_t* p = &pixels[static_cast<std::size_t>(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Solid colours side by side, each `side` pixels square.
Texture2D* solidTexture(const std::vector<Pixel>& colours, int side)
{
    const int width = side * static_cast<int>(colours.size());
    std::vector<uint8_t> bytes;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel : colours[static_cast<std::size_t>(x / side)])
                bytes.push_back(static_cast<uint8_t>(channel));
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), bytes.size(), backend::PixelFormat::RGBA8888,
                          backend::PixelFormat::RGBA8888, width, side,
                          Size(static_cast<float>(width), static_cast<float>(side)), false);
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// The device, the view and the director live to the end of the program: the renderer keeps
// GL objects of this device for good.
class SpriteDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("LP_NUM_THREADS", "0", 0);
        backend::Device::destroyInstance();
        backend::DeviceGL::install();
        std::unique_ptr<EGLHeadlessView> platformView = EGLHeadlessView::create(kWidth, kHeight);
        if (!platformView)
            return;
        view = GLViewImpl::createWithPlatformView(std::move(platformView));
        Director::getInstance()->setGLView(view);
    }

    void SetUp() override
    {
        if (view == nullptr)
            GTEST_SKIP() << "no surfaceless EGL context";
        Director* director = Director::getInstance();
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &projection);
        director->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        SpriteFrameCache::destroyInstance();
    }

    static Frame draw(const std::vector<Node*>& nodes)
    {
        Frame frame;
        Renderer* renderer = Director::getInstance()->getRenderer();
        CaptureScreenCallbackCommand capture;
        capture.init(0.0f);
        capture.func = [&frame](const unsigned char* pixels, int width, int height) {
            if (pixels == nullptr)
                return;
            frame.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
            frame.width = width;
        };
        renderer->beginFrame();
        renderer->clearDrawStats();
        renderer->clear(ClearFlag::ALL, Color4F(0, 0, 1, 1), 1.0f, 0, 0.0f);
        for (Node* node : nodes)
            node->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->addCommand(&capture);
        renderer->render();
        frame.batches = renderer->getDrawnBatches();
        frame.vertices = renderer->getDrawnVertices();
        view->swapBuffers();
        renderer->endFrame();
        return frame;
    }

    static GLViewImpl* view;
};

GLViewImpl* SpriteDrawTest::view = nullptr;

TEST_F(SpriteDrawTest, AFrameOfAGeneratedSheetShowsItsOwnPixels)
{
    // Red, green and white cells of 8 x 8; the frame is the green one.
    Texture2D* sheet = solidTexture({{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}}, 8);
    const ValueMap green{{"frame", Value("{{8,0},{8,8}}")}, {"sourceSize", Value("{8,8}")}};
    const ValueMap red{{"frame", Value("{{0,0},{8,8}}")}, {"sourceSize", Value("{8,8}")}};
    ValueMap metadata{{"format", Value(2)}};
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
        ValueMap{{"frames", Value(ValueMap{{"green.png", Value(green)}, {"red.png", Value(red)}})},
                 {"metadata", Value(metadata)}},
        sheet, "generated.plist");
    Sprite* sprite = Sprite::createWithSpriteFrameName("green.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(32, 16));
    sprite->setScale(4.0f);  // 32 x 32 pixels: x 16 to 47, the full height

    const Frame frame = draw({sprite});
    ASSERT_EQ(frame.width, kWidth);
    const struct {
        int x, y;
        Pixel rgba;
    } probes[] = {
        {16, 0, {0, 255, 0, 255}}, {47, 31, {0, 255, 0, 255}}, {32, 16, {0, 255, 0, 255}},
        {15, 16, {0, 0, 255, 255}}, {48, 16, {0, 0, 255, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(frame.at(p.x, p.y), p.rgba) << p.x << ", " << p.y;
    EXPECT_EQ(frame.batches, 1u);
    EXPECT_EQ(frame.vertices, 6u);  // the renderer counts the indices drawn
}

TEST_F(SpriteDrawTest, SpritesOfOneTextureShareADrawAndAlternatingTexturesDoNot)
{
    Texture2D* first = solidTexture({{255, 0, 0, 255}}, 2);
    Texture2D* second = solidTexture({{0, 255, 0, 255}}, 2);
    std::vector<Node*> same;
    std::vector<Node*> alternating;
    for (int i = 0; i < 100; ++i) {
        Sprite* a = Sprite::createWithTexture(first);
        Sprite* b = Sprite::createWithTexture(i % 2 == 0 ? first : second);
        for (Sprite* s : {a, b})
            s->setPosition(Vec2(static_cast<float>(i % 32) * 2 + 1, static_cast<float>(i / 32) * 2 + 1));
        same.push_back(a);
        alternating.push_back(b);
    }
    Frame frame = draw(same);
    EXPECT_EQ(frame.batches, 1u);
    EXPECT_EQ(frame.vertices, 600u);
    EXPECT_EQ(frame.at(0, kHeight - 1), (Pixel{255, 0, 0, 255}));
    frame = draw(alternating);
    EXPECT_EQ(frame.batches, 100u);
    EXPECT_EQ(frame.at(2, kHeight - 1), (Pixel{0, 255, 0, 255}));

    // A batch node draws all its sprites with one command.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(first);
    for (int i = 0; i < 100; ++i) {
        Sprite* s = Sprite::createWithTexture(first);
        s->setPosition(Vec2(static_cast<float>(i % 32) * 2 + 1, 20));
        batch->addChild(s);
    }
    frame = draw({batch});
    EXPECT_EQ(frame.batches, 1u);
    EXPECT_EQ(frame.vertices, 600u);
    EXPECT_EQ(frame.at(10, kHeight - 21), (Pixel{255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine
