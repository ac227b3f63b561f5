// Sprites drawn through the director's renderer, the built-in programs and the GL backend
// into a headless drawable, then read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <GLES3/gl3.h>

#include "engine/content/Image.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine {
namespace {

using test::Frame;
using test::Pixel;
using test::sideBySideBytes;
using test::solidTexture;

class SpriteDrawTest : public test::DirectorFrameTest<64, 32> {};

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

// A sprite sets the projection into its program only when it changes; a new one, and the old
// one back, show on the next frame.
TEST_F(SpriteDrawTest, ASpriteFollowsTheProjectionFromFrameToFrame)
{
    Sprite* sprite = Sprite::createWithTexture(solidTexture({{0, 255, 0, 255}}, 8));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    Director* director = Director::getInstance();
    const Mat4 screen = director->getMatrix(Director::MatrixStackType::PROJECTION);
    Mat4 halved;
    Mat4::createOrthographicOffCenter(0, 2 * kWidth, 0, 2 * kHeight, -1024, 1024, &halved);
    const Pixel green{0, 255, 0, 255};

    EXPECT_EQ(draw({sprite}).count(green), 8 * 8);
    director->loadMatrix(Director::MatrixStackType::PROJECTION, halved);
    EXPECT_EQ(draw({sprite}).count(green), 4 * 4);
    director->loadMatrix(Director::MatrixStackType::PROJECTION, screen);
    EXPECT_EQ(draw({sprite}).count(green), 8 * 8);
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

// A batch of untinted sprites may draw without the colour multiply; one tinted or faded
// sprite anywhere in the batch must still show its colour, whichever place it has.
TEST_F(SpriteDrawTest, TintAndFadeShowInAnyPlaceOfABatch)
{
    Texture2D* texture = solidTexture({{200, 100, 50, 255}}, 2);
    struct Look {
        Color3B color;
        uint8_t opacity;
        Pixel shown;
    };
    const Look plain{Color3B::WHITE, 255, {200, 100, 50, 255}};
    const Look tinted{Color3B(255, 0, 255), 255, {200, 0, 50, 255}};
    const Look faded{Color3B::WHITE, 0, {0, 0, 255, 255}};  // the clear colour shows through
    const struct {
        const char* name;
        std::vector<Look> looks;
    } cases[] = {
        {"untinted only", {plain, plain, plain}},
        {"tinted last", {plain, plain, tinted}},
        {"tinted first", {tinted, plain, plain}},
        {"faded between", {plain, faded, plain}},
    };
    for (const auto& c : cases) {
        std::vector<Node*> sprites;
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setScale(4.0f);  // 8 x 8 pixels
            sprite->setPosition(Vec2(static_cast<float>(8 + 16 * i), 16));
            sprite->setColor(c.looks[i].color);
            sprite->setOpacity(c.looks[i].opacity);
            sprites.push_back(sprite);
        }
        const Frame frame = draw(sprites);
        EXPECT_EQ(frame.batches, 1u) << c.name;
        for (std::size_t i = 0; i < c.looks.size(); ++i)
            EXPECT_EQ(frame.at(static_cast<int>(8 + 16 * i), 16), c.looks[i].shown)
                << c.name << ", sprite " << i;
    }

    // Untinted batches of two textures, one after the other, each show their own.
    Sprite* first = Sprite::createWithTexture(texture);
    Sprite* second = Sprite::createWithTexture(solidTexture({{10, 220, 30, 255}}, 2));
    first->setPosition(Vec2(8, 16));
    second->setPosition(Vec2(24, 16));
    const Frame frame = draw({first, second});
    EXPECT_EQ(frame.batches, 2u);
    EXPECT_EQ(frame.at(8, 16), plain.shown);
    EXPECT_EQ(frame.at(24, 16), (Pixel{10, 220, 30, 255}));
}

// A picture of `colours` side by side, each a square of `side` pixels, made the way files are.
Texture2D* pictureTexture(const std::vector<Pixel>& colours, int side)
{
    const int width = side * static_cast<int>(colours.size());
    std::vector<uint8_t> bytes = sideBySideBytes(colours, side);
    auto* image = new engine::Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), static_cast<int64_t>(bytes.size()), width, side, 8, true));
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(image));
    image->release();
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// Sprites of a picture without a transparent pixel, neither faded nor tinted with alpha, draw
// without blending; any other keeps its blend. Either way the frame is the one full blending
// gives, over a background of another colour.
TEST_F(SpriteDrawTest, OpaqueSpritesGoUnblendedAndShowWhatBlendingShows)
{
    Texture2D* opaque = pictureTexture({{200, 100, 50, 255}, {10, 220, 30, 255}}, 2);
    Texture2D* holed = pictureTexture({{200, 100, 50, 255}, {0, 0, 0, 0}}, 2);
    EXPECT_TRUE(opaque->getBackendTexture()->isOpaque());
    EXPECT_FALSE(holed->getBackendTexture()->isOpaque());
    const struct {
        const char* name;
        Texture2D* texture;
        Color3B colour;
        uint8_t opacity;
        bool blended;
    } cases[] = {
        {"opaque", opaque, Color3B::WHITE, 255, false},
        {"opaque, tinted", opaque, Color3B(255, 0, 255), 255, false},
        {"opaque, faded", opaque, Color3B::WHITE, 128, true},
        {"with a transparent pixel", holed, Color3B::WHITE, 255, true},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const auto& c : cases) {
        auto frameOf = [&](bool unblended) {
            renderer->setOpaqueDrawsUnblended(unblended);
            Sprite* sprite = Sprite::createWithTexture(c.texture);
            sprite->setScale(4.0f);  // 16 x 8 pixels
            sprite->setPosition(Vec2(16, 16));
            sprite->setColor(c.colour);
            sprite->setOpacity(c.opacity);
            Frame frame = draw({sprite});
            // The state of the frame's last draw, the sprite's.
            const bool blended = glIsEnabled(GL_BLEND) == GL_TRUE;
            return std::make_pair(frame, blended);
        };
        const auto [fast, fastBlended] = frameOf(true);
        const auto [full, fullBlended] = frameOf(false);
        EXPECT_EQ(fastBlended, c.blended) << c.name;
        EXPECT_TRUE(fullBlended) << c.name;
        EXPECT_EQ(fast.bytes, full.bytes) << c.name;
        EXPECT_NE(fast.at(12, 16), fast.at(40, 16)) << c.name << ": the sprite shows over the background";
    }
    renderer->setOpaqueDrawsUnblended(true);
}

// Sprites of a picture that is opaque white all over (the stretched pixel of plain rectangles)
// draw with the colour-only program: tinted, faded and filtered at a fractional place, the frame
// is the one sampling the texture gives. A picture off white by one step, or updated, samples.
TEST_F(SpriteDrawTest, PlainWhiteSpritesDrawTheirColourWithoutSamplingAndShowWhatSamplingShows)
{
    Texture2D* white = pictureTexture({{255, 255, 255, 255}}, 2);
    white->setAntiAliasTexParameters();
    EXPECT_TRUE(white->getBackendTexture()->isPlainWhite());
    EXPECT_FALSE(pictureTexture({{255, 255, 254, 255}}, 2)->getBackendTexture()->isPlainWhite());
    EXPECT_FALSE(pictureTexture({{255, 255, 255, 254}}, 2)->getBackendTexture()->isPlainWhite());
    const struct {
        const char* name;
        Color3B colour;
        uint8_t opacity;
    } cases[] = {
        {"white", Color3B::WHITE, 255},
        {"tinted", Color3B(200, 100, 50), 255},
        {"tinted and faded", Color3B(10, 220, 30), 101},
    };
    for (const auto& c : cases) {
        auto frameOf = [&](bool plainWhite, bool& sampled) {
            white->getBackendTexture()->setPlainWhite(plainWhite);
            Sprite* sprite = Sprite::createWithTexture(white);
            sprite->setScale(6.3f);
            sprite->setPosition(Vec2(16.3f, 15.7f));
            sprite->setColor(c.colour);
            sprite->setOpacity(c.opacity);
            Frame frame = draw({sprite});
            // The program of the frame's last draw, the sprite's.
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            sampled = glGetUniformLocation(static_cast<GLuint>(program), "u_texture") >= 0;
            return frame;
        };
        bool flatSampled = true;
        bool fullSampled = false;
        const Frame flat = frameOf(true, flatSampled);
        const Frame full = frameOf(false, fullSampled);
        EXPECT_FALSE(flatSampled) << c.name;
        EXPECT_TRUE(fullSampled) << c.name;
        EXPECT_EQ(flat.bytes, full.bytes) << c.name;
        EXPECT_NE(flat.at(16, 16), flat.at(48, 16)) << c.name << ": the sprite shows over the background";
    }
    white->getBackendTexture()->setPlainWhite(true);
    unsigned char grey[4] = {128, 128, 128, 255};
    white->updateWithData(grey, 0, 0, 1, 1);
    EXPECT_FALSE(white->getBackendTexture()->isPlainWhite());
}

// A command queued early keeps pointing at the shared quad indices it was given, even when a
// later command outgrows them and is destroyed before the frame is rendered.
TEST_F(SpriteDrawTest, QueuedQuadsOutliveTheCommandThatOutgrewTheirIndices)
{
    Texture2D* red = solidTexture({{255, 0, 0, 255}}, 2);
    SpriteBatchNode* early = SpriteBatchNode::createWithTexture(red);
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::createWithTexture(red);
        s->setPosition(Vec2(static_cast<float>(i) * 6 + 1, 1));
        early->addChild(s);
    }
    // Enough quads to outgrow the shared array, whatever earlier tests left it at.
    const int more = std::max(1000, QuadCommand::getSharedIndexCapacity() / 6 + 1);
    if (more > QuadCommand::MAX_QUADS)
        GTEST_SKIP() << "the shared indices are at their cap already";
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(more));

    const Frame frame = drawFrame([&](Renderer* renderer) {
        early->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        const uint16_t* given = QuadCommand::getSharedIndices();
        auto grower = std::make_unique<QuadCommand>();
        grower->getPipelineDescriptor().programState = early->getProgramState();
        grower->init(0.0f, red->getBackendTexture(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                     more, Mat4::IDENTITY, 0);
        EXPECT_NE(QuadCommand::getSharedIndices(), given);
        grower.reset();  // never queued: only the early batch is drawn
    });
    EXPECT_EQ(frame.vertices, 60u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(frame.fromBottom(i * 6 + 1, 1), (Pixel{255, 0, 0, 255})) << i;
    EXPECT_EQ(frame.fromBottom(3, 1), (Pixel{0, 0, 255, 255}));
}

TEST_F(SpriteDrawTest, ABatchNodeBeyondOneQuadCommandDrawsEveryQuad)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(solidTexture({{255, 0, 0, 255}}, 2));
    Sprite* letter = Sprite::createWithTexture(batch->getTexture());
    const int quads = QuadCommand::MAX_QUADS + 1;
    letter->setPosition(Vec2(1, 1));
    for (int i = 0; i < quads - 1; ++i)
        batch->insertQuadFromSprite(letter, i);
    letter->setPosition(Vec2(61, 29));  // the one quad past the first command
    batch->insertQuadFromSprite(letter, quads - 1);

    const Frame frame = draw({batch});
    EXPECT_EQ(frame.vertices, static_cast<unsigned int>(quads) * 6);
    EXPECT_EQ(frame.at(61, kHeight - 30), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(frame.at(1, kHeight - 2), (Pixel{255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine
