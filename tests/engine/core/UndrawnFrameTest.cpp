#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/content/ClippingRectangleNode.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/core/FrameChanges.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/scene/SceneFrameFixture.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {
namespace {

// A texture of one colour, side x side.
Texture2D* solidTexture(const Pixel& colour, int side)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < side * side; ++i)
        bytes.insert(bytes.end(), colour.begin(), colour.end());
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), bytes.size(), backend::PixelFormat::RGBA8888, backend::PixelFormat::RGBA8888,
                          side, side, Size(static_cast<float>(side), static_cast<float>(side)), false);
    texture->autorelease();
    return texture;
}

class UndrawnFrameTest : public SceneFrameFixture {
protected:
    void TearDown() override
    {
        FrameChanges::getInstance().setSkipsUnchangedFrames(true);
        SceneFrameFixture::TearDown();
    }

    // What drawing every frame shows now; the frame after it is drawn again.
    Image fullFrame()
    {
        FrameChanges::getInstance().setSkipsUnchangedFrames(false);
        frame();
        Image image = readDrawable();
        FrameChanges::getInstance().setSkipsUnchangedFrames(true);
        return image;
    }
};

// A scene at rest is drawn once and then left undrawn, the drawable keeping its picture; each
// kind of change is drawn on the very frame it happens, and shows what drawing every frame
// shows: a node moved, a colour in a custom command's vertex buffer, new pixels in a texture
// that the same commands sample, a clip rectangle that only code run while drawing applies,
// the window asking for its picture again, and a node added after the rest and taken away.
TEST_F(UndrawnFrameTest, AFrameThatShowsNothingNewIsLeftUndrawnAndAChangeIsDrawnAtOnce)
{
    Scene* scene = Scene::create();
    Texture2D* texture = solidTexture({255, 0, 0, 255}, 8);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(Vec2(12, 12));
    LayerColor* layer = LayerColor::createWithColor(Color4B(0, 0, 255, 255));
    layer->setContentSize(Size(16, 16));
    layer->setPosition(Vec2(40, 10));
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 20, 20));
    clip->setPosition(Vec2(10, 50));
    Sprite* clipped = Sprite::createWithTexture(solidTexture({0, 255, 0, 255}, 32));
    clipped->setPosition(Vec2(16, 16));
    clip->addChild(clipped);
    for (Node* node : {static_cast<Node*>(sprite), static_cast<Node*>(layer), static_cast<Node*>(clip)})
        scene->addChild(node);
    // Drawn last, over the layer that paints its place again once it has gone: its frame is the
    // one before with more at its end, and without it again a frame that ends early.
    Sprite* last = Sprite::createWithTexture(solidTexture({255, 0, 255, 255}, 8));
    last->setPosition(Vec2(48, 18));
    last->retain();

    const Image first = show(scene);
    EXPECT_TRUE(FrameChanges::getInstance().wasLastFrameDrawn());
    EXPECT_GT(first.count({255, 0, 0, 255}), 0);
    frame();
    EXPECT_FALSE(FrameChanges::getInstance().wasLastFrameDrawn()) << "nothing changed";
    EXPECT_EQ(readDrawable().bytes, first.bytes);

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool showsOnItsOwn;
    };
    const Change changes[] = {
        {"a sprite moved", [&] { sprite->setPosition(Vec2(14, 12)); }, true},
        {"a layer's colour", [&] { layer->setColor(Color3B(255, 255, 0)); }, true},
        {"a texture's pixels",
         [&] {
             std::vector<uint8_t> bytes;
             for (int i = 0; i < 8 * 8; ++i)
                 bytes.insert(bytes.end(), {0, 255, 255, 255});
             texture->updateWithData(bytes.data(), 0, 0, 8, 8);
         },
         true},
        // Only the code run while drawing sees it; the record must too.
        {"a clip rectangle", [&] { clip->setClippingRegion(Rect(0, 0, 8, 20)); }, false},
        {"the window's picture asked for", [&] { FrameChanges::getInstance().requestRedraw(); }, false},
        {"a sprite drawn after the rest", [&] { scene->addChild(last); }, true},
        {"that sprite taken away", [&] { last->removeFromParent(); }, true},
    };
    Image before = first;
    for (const Change& change : changes) {
        change.apply();
        frame();
        EXPECT_TRUE(FrameChanges::getInstance().wasLastFrameDrawn()) << change.what;
        const Image shown = readDrawable();
        frame();
        EXPECT_FALSE(FrameChanges::getInstance().wasLastFrameDrawn()) << change.what << ": nothing changed since";
        EXPECT_EQ(readDrawable().bytes, shown.bytes) << change.what;
        EXPECT_EQ(shown.bytes, fullFrame().bytes) << change.what << ": not what drawing every frame shows";
        if (change.showsOnItsOwn) {
            EXPECT_NE(shown.bytes, before.bytes) << change.what << ": the change does not show";
        }
        before = shown;
    }
    last->release();
}

} // namespace
} // namespace engine::test
