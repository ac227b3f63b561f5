/*
 * Checks a sprite's behaviour apart from its geometry: what the factories return, which program
 * and blend function a texture selects, how colours, dirty flags and frames follow the setters,
 * and when drawing is culled. Sprites and textures are mostly autoreleased, so the fixture's
 * teardown frees them by clearing the pool. The culling test runs real frames on the shared
 * director, which drain that pool early, and therefore holds its sprite itself and restores the
 * director at the end. A small encoder at the end supplies base64 text for the tests of sprites
 * made from encoded images.
 */
#include "engine/content/Sprite.h"

#include <gtest/gtest.h>

#include "engine/base/Utils.h"
#include "engine/content/PolygonInfo.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/SpriteFrame.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/engine/content/SpriteTestSupport.h"

namespace engine {
namespace {

using test::SpriteTest;

TEST_F(SpriteTest, AnEmptySpriteShowsTheSharedWhiteTexture)
{
    Sprite* first = Sprite::create();
    // A null texture is accepted and treated like no texture at all: the sprite gets the same
    // cached white image instead of the factory failing.
    Sprite* second = Sprite::createWithTexture(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Texture2D* white = Director::getInstance()->getTextureCache()->getTextureForKey(
        "/eng_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(first->getTexture(), white);
    EXPECT_EQ(second->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelsHigh(), 2);
    EXPECT_EQ(first->getContentSize(), Size::ZERO);
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // An index of -1 means the sprite has no slot in a texture atlas.
    EXPECT_EQ(first->getAtlasIndex(), -1);
    EXPECT_TRUE(first->isDirty());
    EXPECT_EQ(first->getRenderMode(), Sprite::RenderMode::Quad);
}

TEST_F(SpriteTest, FactoriesGiveNullForWhatCannotBeShown)
{
    // A missing frame gives no sprite at all, unlike a missing texture or picture file, so callers
    // of these two factories must check the result.
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("unknown.png"), nullptr);
}

// A picture the texture cache cannot give still makes a sprite, of no size, with nothing to
// draw.
TEST_F(SpriteTest, AMissingPictureMakesASpriteWithNothingToDraw)
{
    for (const char* name : {"", "no/such/image.png"}) {
        SCOPED_TRACE(name);
        Sprite* sprite = Sprite::createWithFile(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        // The texture object itself exists and can be asked for its size. What is missing is the
        // backend texture behind it, so code that needs pixels has to test for that one.
        EXPECT_EQ(sprite->getTexture()->getBackendTexture(), nullptr);
    }
}

TEST_F(SpriteTest, AnAlphaCompanionSelectsTheTwoTextureProgram)
{
    Texture2D* plain = texture(4, 4);
    Texture2D* withAlpha = texture(4, 4);
    // The companion has to be attached before the sprite is made here, since the program is chosen
    // when the sprite receives its texture.
    withAlpha->setAlphaTexture(texture(4, 4));
    const struct {
        Texture2D* texture;
        backend::ProgramType program;
        std::size_t bound;
    } cases[] = {
        {plain, backend::ProgramType::POSITION_TEXTURE_COLOR, 1},
        {withAlpha, backend::ProgramType::SEPARATE_ALPHA_TEXTURE, 2},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(c.texture);
        ASSERT_NE(sprite->getProgramState(), nullptr);
        EXPECT_EQ(sprite->getProgramState()->getProgram()->getProgramType(), c.program);
        EXPECT_EQ(boundTextures(sprite->getProgramState()), c.bound);
        const auto& layout = *sprite->getProgramState()->getVertexLayout();
        // A vertex is three position floats (12 bytes), four colour bytes and two texture floats
        // (8 bytes): 24 in all, with texture coordinates at 12 + 4 = 16. The colour bytes are
        // normalised so that the shader sees 0 to 1 instead of 0 to 255.
        EXPECT_EQ(layout.getStride(), 24u);
        EXPECT_EQ(layout.getAttributes().at("a_texCoord").offset, 16u);
        EXPECT_TRUE(layout.getAttributes().at("a_color").needToBeNormallized);
    }
    // The same program type keeps the installed state.
    Sprite* sprite = Sprite::createWithTexture(plain);
    backend::ProgramState* state = sprite->getProgramState();
    // Swapping in a texture that needs the same program must not rebuild the state, or a pointer
    // to it held elsewhere would go stale.
    sprite->setTexture(texture(8, 8));
    EXPECT_EQ(sprite->getProgramState(), state);
}

TEST_F(SpriteTest, OpacityScalesColoursOfPremultipliedTexturesOnly)
{
    // With premultiplied pixels the source factor is ONE, so the vertex colour must carry the
    // opacity itself: 200 * 128 / 255 is about 100. Otherwise the blend multiplies by alpha, and
    // scaling the colour as well would darken it twice.
    const struct {
        bool premultiplied;
        BlendFunc blend;
        Color4B colour;
    } cases[] = {
        {true, {backend::BlendFactor::ONE, backend::BlendFactor::ONE_MINUS_SRC_ALPHA},
         Color4B(100, 50, 25, 128)},
        {false, {backend::BlendFactor::SRC_ALPHA, backend::BlendFactor::ONE_MINUS_SRC_ALPHA},
         Color4B(200, 100, 50, 128)},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(texture(4, 4, c.premultiplied));
        sprite->setColor(Color3B(200, 100, 50));
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->getBlendFunc(), c.blend);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultiplied);
        // Two opposite corners stand in for the whole quad.
        for (const V3F_C4B_T2F* v : {&sprite->getQuad().tl, &sprite->getQuad().br})
            EXPECT_EQ(v->colors, c.colour) << c.premultiplied;
    }
}

TEST_F(SpriteTest, RenderTargetSpritesKeepAPositiveYScale)
{
    Texture2D* target = texture(4, 4);
    target->setRenderTarget(true);
    Sprite* flipped = Sprite::createWithTexture(target);
    Sprite* plain = Sprite::createWithTexture(texture(4, 4));
    // Both sprites get the same negative scale. The one showing a render target drops the sign,
    // the other stores it as given.
    flipped->setScaleY(-2.0f);
    plain->setScaleY(-2.0f);
    EXPECT_EQ(flipped->getScaleY(), 2.0f);
    EXPECT_EQ(plain->getScaleY(), -2.0f);
}

TEST_F(SpriteTest, TransformSettersMarkTheSubtreeDirtyOnce)
{
    Sprite* parent = Sprite::createWithTexture(texture(4, 4));
    Sprite* child = Sprite::createWithTexture(texture(4, 4));
    Sprite* grandchild = Sprite::createWithTexture(texture(4, 4));
    parent->addChild(child);
    child->addChild(grandchild);
    // New sprites start out dirty. Without clearing the flags first, the checks below would pass
    // even if nothing were passed down the tree.
    for (Sprite* s : {parent, child, grandchild})
        s->setDirtyRecursively(false);

    parent->setPosition(Vec2(3, 4));
    EXPECT_TRUE(parent->isDirty());
    EXPECT_TRUE(child->isDirty());
    EXPECT_TRUE(grandchild->isDirty());

    // Already marked: a second setter leaves the children alone.
    child->setDirty(false);
    parent->setRotation(30.0f);
    EXPECT_FALSE(child->isDirty());
}

TEST_F(SpriteTest, LeavingABatchKeepsNineSliceButDropsPolygons)
{
    Sprite* sliced = Sprite::createWithTexture(texture(16, 16));
    sliced->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    ASSERT_EQ(sliced->getRenderMode(), Sprite::RenderMode::Slice9);
    // Neither sprite is in a batch, but passing null still runs the code for leaving one, which
    // picks the render mode anew.
    sliced->setBatchNode(nullptr);
    EXPECT_EQ(sliced->getRenderMode(), Sprite::RenderMode::Slice9);

    SpriteFrame* frame =
        SpriteFrame::createWithTextureInPixels(texture(16, 16), Rect(0, 0, 16, 16), false,
                                               Vec2::ZERO, Size(16, 16));
    V3F_C4B_T2F verts[3] = {};
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo mesh;
    mesh.setTriangles({verts, indices, 3, 3});
    frame->setPolygonInfo(mesh);
    Sprite* polygon = Sprite::createWithSpriteFrame(frame);
    ASSERT_EQ(polygon->getRenderMode(), Sprite::RenderMode::Polygon);
    EXPECT_EQ(polygon->getPolygonInfo().getVertCount(), 3);
    polygon->setBatchNode(nullptr);
    // The polygon is not restored from the frame: the sprite falls back to the four vertices of
    // its quad.
    EXPECT_EQ(polygon->getRenderMode(), Sprite::RenderMode::Quad);
    EXPECT_EQ(polygon->getPolygonInfo().getVertCount(), 4);
}

TEST_F(SpriteTest, FramesAreAppliedAndRecognised)
{
    Texture2D* sheet = texture(64, 64);
    SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(sheet, Rect(8, 8, 16, 8), true,
                                                                Vec2(1, 2), Size(20, 12));
    frame->setAnchorPoint(Vec2(0.25f, 0.75f));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    // The content size is the frame's untrimmed size, not the 16 x 8 rect, and the anchor set on
    // the frame replaces the sprite's default centre.
    EXPECT_EQ(sprite->getContentSize(), Size(20, 12));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));

    SpriteFrame* elsewhere = SpriteFrame::createWithTextureInPixels(
        texture(64, 64), Rect(8, 8, 16, 8), true, Vec2(1, 2), Size(20, 12));
    // Rect, offset and size all match, so the different texture alone must make the comparison
    // fail.
    EXPECT_FALSE(sprite->isFrameDisplayed(elsewhere));

    // Unknown names and null frames leave the sprite as it was.
    sprite->setSpriteFrame(nullptr);
    sprite->setSpriteFrameByName("unknown.png");
    EXPECT_EQ(sprite->getSpriteFrame(), frame);

    // Without a frame of its own a sprite describes what it shows.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Sprite* plain = Sprite::createWithTextureRect(sheet, Rect(4, 4, 8, 8));
    // The frame is built on request from the current texture and rect. The rect is given in
    // points, so at scale 2 its x of 4 becomes 8 pixels and its width of 8 becomes 16.
    SpriteFrame* made = plain->getSpriteFrame();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getRectInPixels(), Rect(8, 8, 16, 16));
    EXPECT_EQ(made->getTexture(), sheet);
}

TEST_F(SpriteTest, DrawSubmitsOneCommandUnlessCulled)
{
    Renderer renderer;
    Sprite* sprite = Sprite::createWithTexture(texture(10, 10));
    Mat4 farAway;
    Mat4::createTranslation(10000.0f, 0.0f, 0.0f, &farAway);

    // No camera visiting: always drawn.
    sprite->draw(&renderer, farAway, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_TRUE(sprite->isInsideBounds());
    EXPECT_EQ(sprite->getTrianglesCommand().getVertexCount(), 4);

    // The running scene's default camera, over a 100 x 100 window, still for a frame.
    Director* director = Director::getInstance();
    director->setWinSizeInPoints(Size(100, 100));
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    sprite->retain();  // the frames drain the autorelease pool
    director->mainLoopWithDelta(0.0f);
    // The first frame sets up the camera's matrices and the second finds them unchanged. The steps
    // with no flags below depend on that, because a camera that has just moved would force a new
    // visibility test.
    director->mainLoopWithDelta(0.0f);
    Camera* camera = Camera::getDefaultCamera();
    ASSERT_EQ(camera, scene->getDefaultCamera());
    ASSERT_FALSE(camera->isViewProjectionUpdated());
    // The sprite is drawn by hand, outside the scene's own visit, so the visiting camera has to be
    // set by hand too.
    Camera::setVisitingCamera(camera);
    // With no view the visible area is the window origin; a sprite centred on it is inside.
    Mat4 centred;
    // The texture is 10 x 10, so moving it by -5 on both axes puts its centre on the origin.
    Mat4::createTranslation(-5.0f, -5.0f, 0.0f, &centred);
    const struct {
        const Mat4* transform;
        uint32_t flags;
        bool inside;
    } steps[] = {
        {&farAway, Node::FLAGS_TRANSFORM_DIRTY, false},
        {&centred, 0, false},  // nothing moved: the last answer stands
        {&centred, Node::FLAGS_TRANSFORM_DIRTY, true},
    };
    for (const auto& step : steps) {
        sprite->draw(&renderer, *step.transform, step.flags);
        EXPECT_EQ(sprite->isInsideBounds(), step.inside);
    }
    // Another camera tests again even when nothing moved; the renderer culls for the default
    // camera only, so the sprite comes back.
    sprite->draw(&renderer, farAway, Node::FLAGS_TRANSFORM_DIRTY);
    ASSERT_FALSE(sprite->isInsideBounds());
    Camera::setVisitingCamera(Camera::create());
    sprite->draw(&renderer, farAway, 0);
    EXPECT_TRUE(sprite->isInsideBounds());
    // The director and the visiting camera outlive this test. The camera is cleared, the extra
    // reference given back, the scene dropped by the restart and the window size reset, so that
    // later tests start as this one did.
    Camera::setVisitingCamera(nullptr);
    sprite->release();
    director->restartDirector();
    director->setWinSizeInPoints(Size::ZERO);
}

TEST_F(SpriteTest, DescriptionNamesTagAndTexture)
{
    Sprite* sprite = Sprite::createWithTexture(texture(4, 4));
    sprite->setTag(7);
    char expected[96];
    // How %p prints differs between platforms, so the expected text is made with the same
    // conversion instead of being written out.
    std::snprintf(expected, sizeof expected, "<Sprite | Tag = 7, TextureID = %p>",
                  static_cast<void*>(sprite->getTexture()->getBackendTexture()));
    EXPECT_EQ(sprite->getDescription(), expected);
}

// Packs three bytes at a time into 24 bits, with zeros for bytes past the end, and writes them as
// four digits of six bits, highest first. Empty input gives empty text.
std::string base64Of(const test::Bytes& bytes)
{
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t group = (bytes[i] << 16) |
                               (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        for (std::size_t k = 0; k < 4; ++k)
            text += i + k <= bytes.size() ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

TEST_F(SpriteTest, SpritesFromBase64Images)
{
    // Four bytes per pixel make 3 * 2 * 4 = 24 here and 5 * 5 * 4 = 100 below. The sizes differ so
    // that the content size shows which image was used.
    const std::string red = base64Of(test::encodePng(3, 2, 6, 8, test::Bytes(24, 0xFF)));
    const std::string blue = base64Of(test::encodePng(5, 5, 6, 8, test::Bytes(100, 0x7F)));

    Sprite* plain = utils::makeSpriteFromBase64(red.c_str());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getContentSize(), Size(3, 2));
    EXPECT_EQ(utils::makeSpriteFromBase64("not an image"), nullptr);
    EXPECT_EQ(utils::makeCachedSpriteFromBase64("not an image", "broken"), nullptr);

    Sprite* first = utils::makeCachedSpriteFromBase64(red.c_str(), "badge");
    // The key is already cached, so the second image is ignored and the sprite measures 3 x 2
    // instead of 5 x 5. Different images therefore need different keys.
    Sprite* second = utils::makeCachedSpriteFromBase64(blue.c_str(), "badge");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTexture(), first->getTexture());  // the key decides
    EXPECT_EQ(second->getContentSize(), Size(3, 2));
}

}  // namespace
}  // namespace engine
