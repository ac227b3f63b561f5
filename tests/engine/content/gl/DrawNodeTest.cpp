// The draw node's geometry, storage and drawing, read back from headless frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/DrawNode.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine {
namespace {

using test::Frame;
using test::Pixel;

const Color4F kDrawRed(1, 0, 0, 1);
const Color4F kDrawGreen(0, 1, 0, 1);

class DrawNodeTest : public test::DirectorFrameTest<64, 32> {};

std::vector<Vec2> trianglePositions(DrawNode* node)
{
    std::vector<Vec2> out;
    for (int i = 0; i < node->getTriangleCount(); ++i)
        out.push_back(node->getTriangleVertices()[i].vertices);
    return out;
}

TEST_F(DrawNodeTest, StartsWithItsCapacitiesAndDoublesWhenFull)
{
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);
    for (int i = 0; i < 29; ++i)
        node->drawSegment(Vec2(0, static_cast<float>(i)), Vec2(10, static_cast<float>(i)), 1, kDrawRed);
    EXPECT_EQ(node->getTriangleCount(), 522);
    EXPECT_EQ(node->getTriangleCapacity(), 1024);
    // Earlier vertices survive the move to the larger array and buffer.
    EXPECT_EQ(node->getTriangleVertices()[18 * 28 + 3].vertices, Vec2(10, 29));
    EXPECT_EQ(node->getTriangleCommand().getVertexDrawCount(), 522u);

    // A larger request than the capacity grows by the request, not by doubling.
    node->ensureTriangleCapacity(3000);
    EXPECT_EQ(node->getTriangleCapacity(), 4024);

    node->drawLine(Vec2(0, 0), Vec2(1, 1), kDrawRed);
    node->clear();
    EXPECT_EQ(node->getTriangleCount(), 0);
    EXPECT_EQ(node->getLineCount(), 0);
    EXPECT_EQ(node->getLineWidth(), 0.0f);
    EXPECT_EQ(node->getTriangleCapacity(), 4024);
}

TEST_F(DrawNodeTest, ShapesBuildTheirVertices)
{
    DrawNode* node = DrawNode::create();

    // A segment along x: its outermost corners lie a radius beyond both ends.
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, kDrawRed);
    const std::vector<Vec2> segment = trianglePositions(node);
    ASSERT_EQ(segment.size(), 18u);
    for (const Vec2& corner : {Vec2(12, -2), Vec2(12, 2), Vec2(-2, -2), Vec2(-2, 2)})
        EXPECT_NE(std::find(segment.begin(), segment.end(), corner), segment.end())
            << corner.x << ", " << corner.y;
    for (const Vec2& p : segment) {
        EXPECT_GE(p.x, -2.0f);
        EXPECT_LE(p.x, 12.0f);
        EXPECT_LE(std::fabs(p.y), 2.0f);
    }
    // The band's outer edge is fully faded, its axis not at all.
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    EXPECT_FLOAT_EQ(std::hypot(v[2].texCoords.u, v[2].texCoords.v), 1.0f);
    EXPECT_EQ(v[0].colors, Color4B(255, 0, 0, 255));

    // A segment of zero length still adds its 18 vertices.
    node->clear();
    node->drawSegment(Vec2(3, 3), Vec2(3, 3), 2, kDrawRed);
    EXPECT_EQ(node->getTriangleCount(), 18);

    node->clear();
    node->drawSolidRect(Vec2(0, 0), Vec2(4, 2), kDrawGreen);
    EXPECT_EQ(trianglePositions(node), (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 2}, {0, 0}, {4, 2}, {0, 2}}));

    node->clear();
    node->drawSolidCircle(Vec2(10, 10), 5, 0, 4, kDrawGreen);
    EXPECT_EQ(trianglePositions(node), (std::vector<Vec2>{{15, 10}, {10, 15}, {5, 10}, {15, 10}, {5, 10}, {10, 5}}));

    const Vec2 triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    const struct {
        float borderWidth;
        Color4F border;
        int vertices;
    } polygons[] = {
        {0, kDrawRed, 3},
        {1, Color4F(0, 0, 0, 0), 3},   // an invisible border is left out
        {1, kDrawRed, 21},                 // one fill triangle and two per edge
    };
    for (const auto& p : polygons) {
        node->clear();
        node->drawPolygon(triangle, 3, kDrawGreen, p.borderWidth, p.border);
        EXPECT_EQ(node->getTriangleCount(), p.vertices) << p.borderWidth;
    }
    // The border is centred on the outline: the bottom edge's band spans y -1 to 1.
    float lowest = 0;
    for (const Vec2& p : trianglePositions(node))
        lowest = std::min(lowest, p.y);
    EXPECT_FLOAT_EQ(lowest, -1.0f);

    // Too few points or segments draw nothing rather than reading past the points.
    node->clear();
    node->drawPolygon(triangle, 2, kDrawGreen, 1, kDrawRed);
    node->drawPolygon(nullptr, 3, kDrawGreen, 1, kDrawRed);
    node->drawSolidCircle(Vec2(0, 0), 5, 0, 2, kDrawGreen);
    EXPECT_EQ(node->getTriangleCount(), 0);

    // A polygon that turns straight back keeps finite vertices.
    const Vec2 spike[3] = {{0, 0}, {10, 0}, {5, 0}};
    node->drawPolygon(spike, 3, kDrawGreen, 1, kDrawRed);
    for (const Vec2& p : trianglePositions(node))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(DrawNodeTest, ARectangleReadsBackInItsColourAndOnlyFilledStreamsDraw)
{
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(8, 4), Vec2(24, 12), kDrawRed);
    node->setPosition(Vec2(8, 8));  // 16 to 32 across, 12 to 20 up

    Frame frame = draw({node});
    ASSERT_EQ(frame.width, kWidth);
    const Pixel red{255, 0, 0, 255};
    const Pixel blue{0, 0, 255, 255};
    EXPECT_EQ(frame.countInside(red, 17, rowFromBottom(19), 14, 6), 14 * 6);
    EXPECT_EQ(frame.at(14, rowFromBottom(16)), blue);
    EXPECT_EQ(frame.at(33, rowFromBottom(16)), blue);
    EXPECT_EQ(frame.at(24, rowFromBottom(10)), blue);
    EXPECT_EQ(frame.at(24, rowFromBottom(22)), blue);
    EXPECT_EQ(frame.batches, 1u);

    // Half opacity fades the shape over what lies beneath.
    node->setOpacity(128);
    frame = draw({node});
    const Pixel half = frame.at(24, rowFromBottom(16));
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[2], 127, 2);
    node->setOpacity(255);

    // Lines alone issue one command; an empty node none.
    DrawNode* lines = DrawNode::create();
    lines->drawLine(Vec2(0, 30.5f), Vec2(64, 30.5f), kDrawGreen);
    frame = draw({lines});
    EXPECT_EQ(frame.batches, 1u);
    EXPECT_EQ(frame.vertices, 2u);
    EXPECT_EQ(frame.at(32, 1), (Pixel{0, 255, 0, 255}));
    DrawNode* empty = DrawNode::create();
    EXPECT_EQ(draw({empty}).batches, 0u);
    node->clear();
    EXPECT_EQ(draw({node}).batches, 0u);
}

}  // namespace
}  // namespace engine
