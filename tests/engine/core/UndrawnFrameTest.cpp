#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/content/ClippingRectangleNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/core/FrameChanges.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Layout.h"
#include "tests/engine/scene/SceneFrameFixture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestFonts.h"

namespace engine::test {
namespace {

std::vector<uint8_t> solidPixels(const Pixel& colour, int side)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < side * side; ++i)
        bytes.insert(bytes.end(), colour.begin(), colour.end());
    return bytes;
}

// Cyan over the whole of a texture of side x side.
void repaint(Texture2D* texture, int side)
{
    std::vector<uint8_t> bytes = solidPixels({0, 255, 255, 255}, side);
    texture->updateWithData(bytes.data(), 0, 0, side, side);
}

// A texture of one colour, side x side.
Texture2D* solidTexture(const Pixel& colour, int side)
{
    const std::vector<uint8_t> bytes = solidPixels(colour, side);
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
        FrameChanges::getInstance().setChecksUndrawnFrames(false);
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

    // The scene's first frame, once the frames after it are no longer visited.
    Image showSettled(Scene* scene)
    {
        const Image first = show(scene);
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_FALSE(FrameChanges::getInstance().wasLastFrameVisited()) << "never settles";
        return first;
    }

    // The frame after a change, which must be visited and show what drawing every frame shows.
    Image frameAfterChange(const char* what)
    {
        frame();
        EXPECT_TRUE(FrameChanges::getInstance().wasLastFrameVisited()) << what;
        Image shown = readDrawable();
        EXPECT_EQ(shown.bytes, fullFrame().bytes) << what << ": not what drawing every frame shows";
        return shown;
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
        {"a texture's pixels", [&] { repaint(texture, 8); }, true},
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

// A sprite that counts its visits; it can also change what it draws the ways a drawing node
// must not: while it is visited, and behind every setter's back.
class WatchedSprite : public Sprite {
public:
    static WatchedSprite* create(Texture2D* texture)
    {
        auto* sprite = new WatchedSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        ++visits;
        if (fadesWhileVisited)
            setOpacity(static_cast<uint8_t>(255 - visits % 128));
        Sprite::draw(renderer, transform, flags);
    }
    // Recolours the quad without saying so.
    void recolourUnnoted() { _quad.setColor(Color4B(0, 0, 0, 255)); }

    int visits = 0;
    bool fadesWhileVisited = false;
};

// A scene whose frames bring nothing new is not visited at all once it has settled, and each
// kind of change to what it draws is visited at once and shows what drawing every frame shows:
// the nodes' own setters, a label's text, a letter of a label hidden, a system font refreshed,
// a drawing node drawn again differently, a uniform, a texture's pixels, a hidden node shown. Setting what is already set changes nothing, and a
// drawing node drawn again alike leaves the frame unvisited after one visit.
TEST_F(UndrawnFrameTest, ASceneWithNothingNewIsNotVisitedAndEachChangeIs)
{
    FrameChanges& changes = FrameChanges::getInstance();
    Scene* scene = Scene::create();
    // Nothing clears the frame: an opaque backdrop is under the label's soft edges.
    LayerColor* backdrop = LayerColor::createWithColor(Color4B(40, 40, 40, 255));
    backdrop->setContentSize(Size(kWidth, kHeight));
    scene->addChild(backdrop);
    Texture2D* texture = solidTexture({255, 0, 0, 255}, 8);
    WatchedSprite* sprite = WatchedSprite::create(texture);
    sprite->setPosition(Vec2(12, 12));
    Label* label = Label::createWithTTF("a", kSansFont, 12.0f);
    label->setPosition(Vec2(40, 70));
    DrawNode* lines = DrawNode::create();
    const auto drawLine = [lines](float length) {
        lines->clear();
        lines->drawSegment(Vec2(4, 40), Vec2(4 + length, 40), 2.0f, Color4F(0, 1, 0, 1));
    };
    drawLine(20.0f);
    Sprite* hidden = Sprite::createWithTexture(solidTexture({0, 0, 255, 255}, 8));
    hidden->setPosition(Vec2(50, 20));
    hidden->setVisible(false);
    // A letter of a label stands in its atlas quad; hiding it writes the quad's alpha.
    Label* letters = Label::createWithTTF("xy", kSansFont, 12.0f);
    letters->setPosition(Vec2(16, 86));
    Sprite* letter = letters->getLetter(0);
    ASSERT_NE(letter, nullptr);
    Label* systemText = Label::createWithSystemFont("s", "DejaVu Sans", 12.0f);
    systemText->setPosition(Vec2(48, 86));
    for (Node* node : {static_cast<Node*>(sprite), static_cast<Node*>(label), static_cast<Node*>(lines),
                       static_cast<Node*>(hidden), static_cast<Node*>(letters), static_cast<Node*>(systemText)})
        scene->addChild(node);
    const auto settle = [&](const char* what) {
        for (int i = 0; i < 3 && changes.wasLastFrameVisited(); ++i)
            frame();
        EXPECT_FALSE(changes.wasLastFrameVisited()) << what << ": never settles";
        const int visits = sprite->visits;
        frame();
        EXPECT_FALSE(changes.wasLastFrameVisited()) << what;
        EXPECT_EQ(sprite->visits, visits) << what;
    };
    show(scene);
    settle("the first frames");

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool visited;
    };
    const Change cases[] = {
        {"a sprite moved", [&] { sprite->setPosition(Vec2(14, 12)); }, true},
        {"a sprite put where it is", [&] { sprite->setPosition(Vec2(14, 12)); }, false},
        {"a sprite's opacity", [&] { sprite->setOpacity(128); }, true},
        {"the same opacity", [&] { sprite->setOpacity(128); }, false},
        {"a sprite's rectangle", [&] { sprite->setTextureRect(Rect(0, 0, 4, 8)); }, true},
        {"a sprite's hole", [&] { sprite->setHole(Rect(1, 1, 2, 2)); }, true},
        {"the same hole", [&] { sprite->setHole(Rect(1, 1, 2, 2)); }, false},
        {"a sprite's z order", [&] { sprite->setZOrder(5); }, true},
        {"a label's text", [&] { label->setString("ab"); }, true},
        {"the same text", [&] { label->setString("ab"); }, false},
        {"a label's colour", [&] { label->setTextColor(Color4B(255, 255, 0, 255)); }, true},
        {"a line drawn again alike", [&] { drawLine(20.0f); }, true},
        {"a line drawn longer", [&] { drawLine(30.0f); }, true},
        {"a line drawn shorter", [&] { drawLine(10.0f); }, true},
        {"a texture's pixels", [&] { repaint(texture, 8); }, true},
        {"a uniform",
         [&] {
             backend::ProgramState* state = sprite->getProgramState();
             Mat4 projection;
             Mat4::createTranslation(0.1f, 0.0f, 0.0f, &projection);
             projection.multiply(director->getMatrix(Director::MatrixStackType::PROJECTION));
             state->setUniform(state->getBuiltinUniformLocation(backend::Uniform::MVP_MATRIX), projection.m,
                               sizeof projection.m);
         },
         true},
        {"a label's letter hidden", [&] { letter->setVisible(false); }, true},
        {"the letter hidden again", [&] { letter->setVisible(false); }, false},
        {"the letter shown", [&] { letter->setVisible(true); }, true},
        {"a system font refreshed", [&] { systemText->requestSystemFontRefresh(); }, true},
        {"a hidden sprite moved", [&] { hidden->setPosition(Vec2(52, 20)); }, true},
        {"a hidden sprite shown", [&] { hidden->setVisible(true); }, true},
        {"a sprite taken away", [&] { hidden->removeFromParent(); }, true},
    };
    for (const Change& change : cases) {
        change.apply();
        frame();
        EXPECT_EQ(changes.wasLastFrameVisited(), change.visited) << change.what;
        const Image shown = readDrawable();
        settle(change.what);
        EXPECT_EQ(readDrawable().bytes, shown.bytes) << change.what;
        EXPECT_EQ(shown.bytes, fullFrame().bytes) << change.what << ": not what drawing every frame shows";
        settle(change.what);
    }

    // A node that changes what it draws while it is visited is visited every frame.
    sprite->fadesWhileVisited = true;
    sprite->setPosition(Vec2(16, 12));
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_TRUE(changes.wasLastFrameVisited()) << "frame " << i << " after the fading began";
        EXPECT_TRUE(changes.wasLastFrameDrawn()) << "frame " << i << " after the fading began";
    }
}

// A box whose content reaches past it is drawn clipped on the very frame after it starts
// clipping with the scissor, which only code run while drawing applies.
TEST_F(UndrawnFrameTest, ABoxThatStartsClippingIsDrawnClippedAtOnce)
{
    Scene* scene = Scene::create();
    // Nothing clears the frame: what the clip leaves out must be painted over.
    LayerColor* backdrop = LayerColor::createWithColor(Color4B(40, 40, 40, 255));
    backdrop->setContentSize(Size(kWidth, kHeight));
    scene->addChild(backdrop);
    ui::Layout* box = ui::Layout::create();
    box->setClippingType(ui::Layout::ClippingType::SCISSOR);
    box->setContentSize(Size(10, 10));
    box->setPosition(Vec2(30, 50));
    Sprite* boxed = Sprite::createWithTexture(solidTexture({255, 0, 255, 255}, 20));
    boxed->setPosition(Vec2(10, 10));
    box->addChild(boxed);
    scene->addChild(box);
    EXPECT_EQ(showSettled(scene).count({255, 0, 255, 255}), 20 * 20);

    box->setClippingEnabled(true);
    EXPECT_EQ(frameAfterChange("clipping on").count({255, 0, 255, 255}), 10 * 10) << "the clip does not show";
}

// A surface that stays as it is made, at one pixel a point.
class StillSurface : public PlatformView {
public:
    StillSurface(int width, int height) : _width(width), _height(height) {}
    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    float getContentScaleFactor() const override { return 1.0f; }
    GLContext* getGLContext() override { return nullptr; }
    void swapBuffers() override {}
    void pollEvents(GLViewImpl&) override {}
    void showKeyboard() override {}
    void hideKeyboard() override {}
    bool isCloseRequested() const override { return false; }

private:
    int _width;
    int _height;
};

// The view's content scale turns points into pixels for what is clipped while drawing: a new
// scale is drawn on the very frame after it, and the same scale again changes nothing.
TEST_F(UndrawnFrameTest, AViewsNewContentScaleIsDrawnAtOnce)
{
    FrameChanges& changes = FrameChanges::getInstance();
    GLViewImpl* scaled = GLViewImpl::createWithPlatformView(std::make_unique<StillSurface>(kWidth, kHeight));
    ASSERT_NE(scaled, nullptr);
    scaled->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::STRETCH);
    director->setGLView(scaled);
    Scene* scene = Scene::create();
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 10, 10));
    clip->setPosition(Vec2(10, 10));
    Sprite* clipped = Sprite::createWithTexture(solidTexture({0, 255, 0, 255}, 32));
    clipped->setPosition(Vec2(16, 16));
    clip->addChild(clipped);
    scene->addChild(clip);
    const Image first = showSettled(scene);

    scaled->setContentScaleFactor(2.0f);
    EXPECT_NE(frameAfterChange("a new scale").bytes, first.bytes) << "the new scale does not show";
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_FALSE(changes.wasLastFrameVisited());
    scaled->setContentScaleFactor(2.0f);
    frame();
    EXPECT_FALSE(changes.wasLastFrameVisited()) << "the same scale";
}

// A change made behind the setters' backs goes unvisited, and the check of undrawn frames
// finds it: it visits every frame and reports one that would have gone unvisited but queues
// something else than what is on screen.
TEST_F(UndrawnFrameTest, TheCheckOfUndrawnFramesFindsAChangeNobodyNoted)
{
    FrameChanges& changes = FrameChanges::getInstance();
    Scene* scene = Scene::create();
    WatchedSprite* sprite = WatchedSprite::create(solidTexture({255, 0, 0, 255}, 8));
    sprite->setPosition(Vec2(12, 12));
    scene->addChild(sprite);
    show(scene);
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_FALSE(changes.wasLastFrameVisited());

    changes.setChecksUndrawnFrames(true);
    frame();
    EXPECT_TRUE(changes.wasLastFrameVisited()) << "checking visits every frame";
    EXPECT_FALSE(changes.lastFrameMismatched()) << "nothing changed";
    sprite->recolourUnnoted();
    frame();
    EXPECT_TRUE(changes.lastFrameMismatched());
    changes.setChecksUndrawnFrames(false);
}

} // namespace
} // namespace engine::test
