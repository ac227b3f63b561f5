#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Vec4.h"
#include "tests/engine/core/DirectorFixture.h"

namespace engine::test {
namespace {

using Director = engine::Director;
using Projection = Director::Projection;

bool same(const Mat4& a, const Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

class DirectorProjectionTest : public DirectorFixture {
protected:
    void TearDown() override
    {
        director->setProjection(Projection::_3D);
        director->initMatrixStack();
        director->setWinSizeInPoints(Size(0.0f, 0.0f));
        DirectorFixture::TearDown();
    }

    // A design-space point through the clip transform, divided by w.
    static Vec4 toClip(const Vec4& point)
    {
        Vec4 clip;
        Director::getInstance()->getClipTransform().transformVector(point, &clip);
        return Vec4(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1.0f);
    }

    static void expectClip(const Vec4& point, float x, float y, float z)
    {
        const Vec4 clip = toClip(point);
        EXPECT_NEAR(clip.x, x, 1e-4f) << point.x << "," << point.y << "," << point.z;
        EXPECT_NEAR(clip.y, y, 1e-4f) << point.x << "," << point.y << "," << point.z;
        if (z >= 0.0f) {
            EXPECT_NEAR(clip.z, z, 1e-4f) << point.x << "," << point.y << "," << point.z;
        }
    }
};

// The design plane fills the view exactly; the near plane sits 10 in front of the eye and
// the far plane half a height behind the design plane; depth runs from 0 to 1.
TEST_F(DirectorProjectionTest, PerspectiveFillsTheViewWithTheDesignArea)
{
    struct Row {
        float width, height, zeye;
    };
    for (const Row& row : {Row{320.0f, 480.0f, 415.692f}, Row{750.0f, 1334.0f, 1155.28f}}) {
        director->setWinSizeInPoints(Size(row.width, row.height));
        EXPECT_EQ(director->getProjection(), Projection::_3D);
        EXPECT_NEAR(director->getZEye(), row.zeye, 0.01f);
        const float w = row.width, h = row.height, zeye = director->getZEye();
        expectClip(Vec4(0, 0, 0, 1), -1.0f, -1.0f, -1.0f);
        expectClip(Vec4(w, h, 0, 1), 1.0f, 1.0f, -1.0f);
        expectClip(Vec4(w / 2, h / 2, zeye - 10.0f, 1), 0.0f, 0.0f, 0.0f);
        expectClip(Vec4(w / 2, h / 2, -h / 2, 1), 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(same(director->getMatrix(Director::MatrixStackType::MODELVIEW), Mat4::IDENTITY));
    }
}

TEST_F(DirectorProjectionTest, OrthographicMapsTheCornersAndTheDepthRange)
{
    director->setWinSizeInPoints(Size(320.0f, 480.0f));
    director->setProjection(Projection::_2D);
    expectClip(Vec4(0, 0, 0, 1), -1.0f, -1.0f, 0.5f);
    expectClip(Vec4(320, 480, 0, 1), 1.0f, 1.0f, 0.5f);
    expectClip(Vec4(160, 240, 1024, 1), 0.0f, 0.0f, 0.0f);
    expectClip(Vec4(160, 240, -1024, 1), 0.0f, 0.0f, 1.0f);
}

TEST_F(DirectorProjectionTest, ProjectionIsAnnouncedOnlyWithADesignSize)
{
    logEvents({Director::EVENT_DIRECTOR_PROJECTION_CHANGED});
    void* userData = nullptr;
    auto* listener = EventListenerCustom::create(Director::EVENT_DIRECTOR_PROJECTION_CHANGED,
                                                 [&userData](EventCustom* event) { userData = event->getUserData(); });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 2);

    director->setProjection(Projection::_2D);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(director->getProjection(), Projection::_3D) << "ignored without a design size";

    director->setWinSizeInPoints(Size(320.0f, 480.0f));  // applies the current projection again
    director->setProjection(Projection::_2D);
    const Mat4 projection = director->getMatrix(Director::MatrixStackType::PROJECTION);
    director->setProjection(Projection::CUSTOM);  // the stacks are left alone
    EXPECT_TRUE(same(director->getMatrix(Director::MatrixStackType::PROJECTION), projection));
    EXPECT_EQ(take(), (Log(3, Director::EVENT_DIRECTOR_PROJECTION_CHANGED)));
    EXPECT_EQ(userData, director);
    // TearDown announces a projection again; the listener must not write to this finished frame.
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(DirectorProjectionTest, ConversionsFlipYAndInvertEachOther)
{
    director->setWinSizeInPoints(Size(320.0f, 480.0f));
    for (Projection projection : {Projection::_3D, Projection::_2D}) {
        director->setProjection(projection);
        const Vec2 gl = director->convertToGL(Vec2(0.0f, 0.0f));
        EXPECT_NEAR(gl.x, 0.0f, 1e-2f);
        EXPECT_NEAR(gl.y, 480.0f, 1e-2f);
        const Vec2 ui = director->convertToUI(Vec2(0.0f, 0.0f));
        EXPECT_NEAR(ui.x, 0.0f, 1e-2f);
        EXPECT_NEAR(ui.y, 480.0f, 1e-2f);
        for (const Vec2& point : {Vec2(10.0f, 20.0f), Vec2(160.0f, 240.0f), Vec2(319.0f, 1.0f)}) {
            const Vec2 back = director->convertToUI(director->convertToGL(point));
            EXPECT_NEAR(back.x, point.x, 1e-2f);
            EXPECT_NEAR(back.y, point.y, 1e-2f);
        }
    }
}

TEST_F(DirectorProjectionTest, MatrixStacksKeepTheirBaseAndIgnoreUnknownTypes)
{
    const auto unknown = static_cast<Director::MatrixStackType>(7);
    Mat4 moved;
    Mat4::createTranslation(5.0f, 6.0f, 7.0f, &moved);
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, moved);
    director->pushMatrix(unknown);
    director->loadMatrix(unknown, Mat4::IDENTITY);
    EXPECT_TRUE(same(director->getMatrix(unknown), moved)) << "an unknown type reads the model-view top";
    director->multiplyMatrix(Director::MatrixStackType::MODELVIEW, moved);
    Mat4 twice;
    Mat4::createTranslation(10.0f, 12.0f, 14.0f, &twice);
    EXPECT_TRUE(same(director->getMatrix(Director::MatrixStackType::MODELVIEW), twice));
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);  // the base stays
    EXPECT_TRUE(same(director->getMatrix(Director::MatrixStackType::MODELVIEW), Mat4::IDENTITY));
    director->loadIdentityMatrix(Director::MatrixStackType::TEXTURE);
    EXPECT_TRUE(same(director->getMatrix(Director::MatrixStackType::TEXTURE), Mat4::IDENTITY));
}

} // namespace
} // namespace engine::test
