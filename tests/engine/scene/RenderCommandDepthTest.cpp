#include <gtest/gtest.h>

#include "engine/base/Mat4.h"
#include "engine/content/Sprite.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/scene/Camera.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

// Hands the render-as-3D bit to everything under it.
class ThreeDGroup : public Node {
public:
    static ThreeDGroup* create()
    {
        auto* group = new ThreeDGroup();
        group->init();
        group->autorelease();
        return group;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        Node::visit(renderer, parentTransform, parentFlags | RenderCommand::FLAGS_RENDER_AS_3D);
    }
};

// Clears the frame and its depth before the 3D commands: the scene itself clears nothing.
class DepthClear : public Node {
public:
    static DepthClear* create()
    {
        auto* node = new DepthClear();
        node->init();
        node->setGlobalZOrder(-1.0f);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        renderer->clear(ClearFlag::ALL, Color4F(0, 0, 0, 1), 1.0f, 0, getGlobalZOrder());
    }
};

class RenderCommandDepthTest : public SceneFrameFixture {
protected:
    void TearDown() override
    {
        director->setProjection(Director::Projection::_3D);
        SceneFrameFixture::TearDown();
    }

    // A 16 x 16 sprite of one colour at the window's centre, `z` toward the viewer.
    static Sprite* squareAt(const Pixel& colour, float z)
    {
        Sprite* sprite = Sprite::createWithTexture(solidTexture({colour}, 16));
        sprite->setPosition3D(Vec3(kWidth / 2.0f, kHeight / 2.0f, z));
        return sprite;
    }
};

// Drawn as 3D through the scene's camera, each command's depth is its distance in front of
// the camera, and the transparent ones are drawn farthest first: the nearer of two squares
// covers the farther whichever was queued first, under either projection.
TEST_F(RenderCommandDepthTest, ThreeDCommandsTakeTheirDepthFromTheVisitingCamera)
{
    const Pixel red{255, 0, 0, 255};
    const Pixel blue{0, 0, 255, 255};
    const struct {
        Director::Projection projection;
        bool nearQueuedFirst;
    } cases[] = {
        {Director::Projection::_2D, true},
        {Director::Projection::_2D, false},
        {Director::Projection::_3D, true},
        {Director::Projection::_3D, false},
    };
    for (const auto& c : cases) {
        const bool perspective = c.projection == Director::Projection::_3D;
        SCOPED_TRACE(testing::Message() << (perspective ? "3D" : "2D") << ", near queued "
                                        << (c.nearQueuedFirst ? "first" : "last"));
        director->setProjection(c.projection);
        Scene* scene = Scene::create();
        scene->addChild(DepthClear::create());
        ThreeDGroup* group = ThreeDGroup::create();
        Sprite* nearSquare = squareAt(red, 10.0f);
        Sprite* farSquare = squareAt(blue, -10.0f);
        group->addChild(c.nearQueuedFirst ? nearSquare : farSquare);
        group->addChild(c.nearQueuedFirst ? farSquare : nearSquare);
        scene->addChild(group);

        const Image shown = show(scene);
        EXPECT_EQ(shown.fromBottom(kWidth / 2, kHeight / 2), red);
        // The 2D camera sits at the origin looking down -z; the 3D one at the eye distance.
        const float eye = perspective ? director->getZEye() : 0.0f;
        EXPECT_TRUE(nearSquare->getTrianglesCommand().is3D());
        EXPECT_NEAR(nearSquare->getTrianglesCommand().getDepth(), eye - 10.0f, 1e-3f);
        EXPECT_NEAR(farSquare->getTrianglesCommand().getDepth(), eye + 10.0f, 1e-3f);
    }
}

// Outside a camera's pass a 3D command keeps the depth it had; a flat one has none.
TEST_F(RenderCommandDepthTest, WithNoCameraVisitingA3DCommandKeepsItsDepth)
{
    ASSERT_EQ(Camera::getVisitingCamera(), nullptr);
    Mat4 ahead;
    Mat4::createTranslation(0.0f, 0.0f, 5.0f, &ahead);
    CustomCommand command;
    command.setDepth(7.0f);
    command.initWithTransform(0.0f, ahead, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 7.0f);
    command.initWithTransform(0.0f, ahead, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
}

} // namespace
} // namespace engine::test
