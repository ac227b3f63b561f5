#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Color4B.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

class LayerTest : public SceneFrameFixture {
protected:
    static void expectColour(const Color4F& actual, const Color4F& expected)
    {
        EXPECT_NEAR(actual.r, expected.r, 1e-3f);
        EXPECT_NEAR(actual.g, expected.g, 1e-3f);
        EXPECT_NEAR(actual.b, expected.b, 1e-3f);
        EXPECT_NEAR(actual.a, expected.a, 1e-3f);
    }

    static void expectPixel(const Pixel& actual, const Pixel& expected, int tolerance = 2)
    {
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
                << "channel " << i << ": " << int(actual[i]) << " vs " << int(expected[i]);
        }
    }
};

TEST_F(LayerTest, ColourLayerFillsTheWindowWithItsEffectiveColour)
{
    LayerColor* layer = LayerColor::createWithColor(Color4B(255, 0, 0, 128));
    EXPECT_EQ(layer->getContentSize(), Size(kWidth, kHeight));
    EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    for (int i = 0; i < 4; ++i) {
        expectColour(layer->getVertices()[i].color, Color4F(1.0f, 0.0f, 0.0f, 128 / 255.0f));
    }

    // A new size moves every corner but the origin.
    layer->setContentSize(Size(10, 20));
    const Vec2* corners = layer->getCorners();
    EXPECT_EQ(corners[0], Vec2(0, 0));
    EXPECT_EQ(corners[1], Vec2(10, 0));
    EXPECT_EQ(corners[2], Vec2(0, 20));
    EXPECT_EQ(corners[3], Vec2(10, 20));

    // Under a parent that passes its opacity on: own x parent / 255, truncated.
    Node* parent = Node::create();
    parent->setPropagatesOpacity(true);
    parent->setOpacity(128);
    parent->addChild(layer);
    EXPECT_EQ(layer->getEffectiveOpacity(), 128 * 128 / 255);
    EXPECT_NEAR(layer->getVertices()[3].color.a, (128 * 128 / 255) / 255.0f, 1e-6f);
}

// An opaque base, a translucent layer over all of it and an opaque quarter-size layer at the
// origin: the blend is source alpha over one minus source alpha, and the small layer covers
// only the bottom-left quarter (read-backs come top row first).
TEST_F(LayerTest, ColourLayersDrawAndBlendWhereTheyLie)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::createWithColor(Color4B(0, 0, 255, 255)));
    scene->addChild(LayerColor::createWithColor(Color4B(255, 0, 0, 128)));
    LayerColor* corner = LayerColor::createWithColor(Color4B(0, 255, 0, 255));
    corner->setContentSize(Size(kWidth / 2, kHeight / 2));
    scene->addChild(corner);

    const Image image = show(scene);
    ASSERT_EQ(image.width, kWidth);
    // Alpha blends with the same factors: 0.502 x 0.502 + 1 x 0.498.
    const Pixel blended = {128, 0, 127, 191};
    const Pixel green = {0, 255, 0, 255};
    const struct {
        int x, y;
        Pixel expected;
    } probes[] = {
        {1, 1, blended},
        {kWidth - 2, 1, blended},
        {kWidth - 2, kHeight - 2, blended},
        {1, kHeight - 2, green},
        {kWidth / 2 - 2, kHeight / 2 + 2, green},
        {kWidth / 2 + 2, kHeight / 2 + 2, blended},
        {kWidth / 2 - 2, kHeight / 2 - 2, blended},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(::testing::Message() << "at " << probe.x << ", " << probe.y);
        expectPixel(image.at(probe.x, probe.y), probe.expected);
    }
}

TEST_F(LayerTest, GradientShadesFromStartToEndAlongItsDirection)
{
    const Color4B black(0, 0, 0, 255), white(255, 255, 255, 255);
    const Color4F start(0, 0, 0, 1), end(1, 1, 1, 1);
    const struct {
        const char* name;
        Vec2 direction;
        // Corners: bottom left, bottom right, top left, top right.
        Color4F corners[4];
    } cases[] = {
        {"downwards", Vec2(0, -1), {end, end, start, start}},
        {"none", Vec2(0, 0), {start, start, start, start}},
        {"diagonal", Vec2(1, 1), {start, Color4F(0.5f, 0.5f, 0.5f, 1), Color4F(0.5f, 0.5f, 0.5f, 1), end}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGradient* layer = LayerGradient::create(black, white, c.direction);
        for (int i = 0; i < 4; ++i) {
            expectColour(layer->getVertices()[i].color, c.corners[i]);
        }
    }

    // The start colour is the node's colour; its opacity and the end's scale the alphas.
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 0), Vec2(0, -1));
    layer->setOpacity(128);
    expectColour(layer->getVertices()[2].color, Color4F(1, 0, 0, 128 / 255.0f));
    expectColour(layer->getVertices()[0].color, Color4F(0, 0, 1, 0));
    layer->setEndColor(Color3B(0, 255, 0));
    layer->setStartColor(Color3B(0, 0, 0));
    expectColour(layer->getVertices()[0].color, Color4F(0, 1, 0, 0));
    expectColour(layer->getVertices()[3].color, Color4F(0, 0, 0, 128 / 255.0f));
}

// The default direction: black along the top edge, white along the bottom, grey between.
TEST_F(LayerTest, GradientDrawsTopToBottom)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerGradient::create(Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 255), Vec2(0, -1)));
    const Image image = show(scene);
    ASSERT_EQ(image.height, kHeight);
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        SCOPED_TRACE(::testing::Message() << "column " << x);
        expectPixel(image.at(x, 0), {1, 1, 1, 255}, 3);
        expectPixel(image.at(x, kHeight - 1), {254, 254, 254, 255}, 3);
        expectPixel(image.at(x, kHeight / 2), {128, 128, 128, 255}, 4);
    }
}

} // namespace
} // namespace engine::test
