/*
 * Checks how a sprite frame turns pixels into points, what its clone takes along, and who owns the
 * arrays behind a PolygonInfo. The frame tests run on the shared sprite fixture, while the mesh
 * test needs no device. A helper hands out an owning three-vertex mesh, and both the clone test
 * and the ownership test start from it. Pointer comparisons tell a deep copy from a borrowed
 * array.
 */
#include "engine/content/SpriteFrame.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/content/PolygonInfo.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "tests/engine/content/SpriteTestSupport.h"

namespace engine {
namespace {

using test::SpriteTest;

// The arrays live on this function's stack, so the borrowing mesh must not leave it. Assigning it
// to another PolygonInfo copies the arrays, and that owning copy is returned.
PolygonInfo triangle()
{
    V3F_C4B_T2F verts[3] = {};
    verts[1].vertices = Vec3(5, 6, 0);
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo borrowed;
    borrowed.setTriangles({verts, indices, 3, 3});
    borrowed.setFilename("mesh.png");
    PolygonInfo owned;
    owned = borrowed;
    return owned;
}

TEST_F(SpriteTest, FramesKeepPixelsAndPoints)
{
    Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D* sheet = texture(64, 64);
    SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(sheet, Rect(10, 20, 30, 40), true,
                                                                Vec2(4, -2), Size(50, 60));
    // Points are pixels divided by the scale factor: x is 10 / 2 = 5 and the width 30 / 2 = 15.
    EXPECT_EQ(frame->getRect(), Rect(5, 10, 15, 20));
    EXPECT_EQ(frame->getRectInPixels(), Rect(10, 20, 30, 40));
    EXPECT_EQ(frame->getOffset(), Vec2(2, -1));
    EXPECT_EQ(frame->getOriginalSize(), Size(25, 30));
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(frame->getTexture(), sheet);
    // An anchor that was never set is NaN, which equals nothing, itself included, so an equality
    // check could not detect it.
    EXPECT_TRUE(std::isnan(frame->getAnchorPoint().x));
    EXPECT_TRUE(std::isnan(frame->getAnchorPoint().y));
    EXPECT_FALSE(frame->hasAnchorPoint());
    EXPECT_FALSE(frame->hasPolygonInfo());
}

TEST_F(SpriteTest, ClonesCopyTheMeshButNotTheAnchor)
{
    SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(texture(8, 8), Rect(0, 0, 8, 8),
                                                                false, Vec2::ZERO, Size(8, 8));
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPolygonInfo(triangle());
    SpriteFrame* copy = frame->clone();
    EXPECT_FALSE(copy->hasAnchorPoint());
    EXPECT_EQ(copy->getRectInPixels(), frame->getRectInPixels());
    ASSERT_TRUE(copy->hasPolygonInfo());
    EXPECT_NE(copy->getPolygonInfo().triangles.verts, frame->getPolygonInfo().triangles.verts);
    // Both frames are autoreleased. This extra reference carries the copy past the clear below, so
    // a mesh shared with the source would now dangle.
    copy->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();  // the source goes
    EXPECT_EQ(copy->getPolygonInfo().triangles.verts[1].vertices, Vec3(5, 6, 0));
    EXPECT_EQ(copy->getPolygonInfo().getFilename(), "mesh.png");
    copy->release();
}

TEST(PolygonInfo, CopiesOwnTheirArraysAndBorrowingFreesThem)
{
    PolygonInfo info = triangle();
    const V3F_C4B_T2F* before = info.triangles.verts;
    // Freeing the old arrays before copying would lose the data here, because source and target
    // are one object.
    info = *&info;  // self-assignment keeps everything
    EXPECT_EQ(info.triangles.verts, before);
    EXPECT_TRUE(info.ownsArrays());

    V3F_C4B_T2F_Quad quad{};
    quad.br.vertices = Vec3(1, 2, 3);
    PolygonInfo borrowed;
    borrowed.setQuad(&quad);
    EXPECT_FALSE(borrowed.ownsArrays());
    // The quad is used in place as four consecutive vertices, from tl at 0 to br at 3. The two
    // triangles share the edge between vertices 1 and 2.
    EXPECT_EQ(borrowed.triangles.verts, &quad.tl);
    EXPECT_EQ(std::vector<unsigned short>(borrowed.triangles.indices,
                                          borrowed.triangles.indices + 6),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));

    PolygonInfo copy;
    copy = borrowed;
    EXPECT_TRUE(copy.ownsArrays());
    EXPECT_NE(copy.triangles.verts, &quad.tl);
    EXPECT_EQ(copy.triangles.verts[3].vertices, Vec3(1, 2, 3));
    EXPECT_EQ(copy.triangles.indexCount, 6);

    // Borrowing after owning frees the copy (the leak checker watches).
    info.setQuad(&quad);
    EXPECT_EQ(info.getVertCount(), 4);
}

}  // namespace
}  // namespace engine
