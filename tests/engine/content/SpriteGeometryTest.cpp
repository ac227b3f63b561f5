/*
 * Checks the vertices and texture coordinates a sprite computes for plain, rotated, trimmed,
 * stretched, nine-sliced and batched rects. Most tests set a rect or content size and then read
 * back the quad, or the PolygonInfo that points at the current mesh. Batched sprites are read from
 * the batch's texture atlas instead, which is filled when the batch updates its transforms.
 * Expected numbers are worked out by hand from texture sizes that divide evenly.
 */
#include "engine/content/Sprite.h"

#include <gtest/gtest.h>

#include "engine/content/SpriteBatchNode.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/TextureAtlas.h"
#include "tests/engine/content/SpriteTestSupport.h"

namespace engine {
namespace {

using test::SpriteTest;

// The member order matters: the expectation tables below fill it positionally as top left, bottom
// left, top right, bottom right.
struct Corners {
    Tex2F tl, bl, tr, br;
};

void expectTexCoords(const V3F_C4B_T2F_Quad& quad, const Corners& expected)
{
    const std::pair<const V3F_C4B_T2F*, const Tex2F*> pairs[] = {
        {&quad.tl, &expected.tl}, {&quad.bl, &expected.bl},
        {&quad.tr, &expected.tr}, {&quad.br, &expected.br}};
    for (const auto& [vertex, tex] : pairs) {
        EXPECT_FLOAT_EQ(vertex->texCoords.u, tex->u);
        EXPECT_FLOAT_EQ(vertex->texCoords.v, tex->v);
    }
}

TEST_F(SpriteTest, TextureCoordinatesOfPlainAndRotatedRects)
{
    // The plain rect spans u from 64 / 256 = 0.25 to 96 / 256 = 0.375, and v from 32 / 128 = 0.25
    // to 48 / 128 = 0.375. Rotated, it ends at u = 80 / 256 = 5 / 16 and v = 64 / 128 = 0.5, and
    // the sprite's top edge runs down the right side of that area.
    Texture2D* sheet = texture(256, 128);
    const struct {
        bool rotated;
        Corners expected;
    } cases[] = {
        {false, {{0.25f, 0.25f}, {0.25f, 0.375f}, {0.375f, 0.25f}, {0.375f, 0.375f}}},
        // Turned by 90 degrees it occupies 16 x 32 pixels of the texture.
        {true, {{5.0f / 16, 0.25f}, {0.25f, 0.25f}, {5.0f / 16, 0.5f}, {0.25f, 0.5f}}},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTextureRect(sheet, Rect(64, 32, 32, 16), c.rotated);
        SCOPED_TRACE(c.rotated);
        expectTexCoords(sprite->getQuad(), c.expected);
    }
    // Content scale 2: the same rect in points covers twice the pixels.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Sprite* scaled = Sprite::createWithTextureRect(sheet, Rect(32, 16, 16, 8));
    expectTexCoords(scaled->getQuad(),
                    {{0.25f, 0.25f}, {0.25f, 0.375f}, {0.375f, 0.25f}, {0.375f, 0.375f}});

    Sprite* rotated = Sprite::createWithTextureRect(sheet, Rect(0, 0, 8, 8), true);
    // The overload that takes just a rect also clears the rotation, so a caller that wants to keep
    // it has to pass it again.
    rotated->setTextureRect(Rect(0, 0, 8, 8));
    EXPECT_FALSE(rotated->isTextureRectRotated());
}

TEST_F(SpriteTest, TrimmedFramesSitInTheirUntrimmedSizeAndStretch)
{
    // The trimmed picture is centred in the untrimmed size and then shifted: x is (40 - 30) / 2 +
    // 2 = 7 and y is (40 - 20) / 2 - 3 = 7. Adding the 30 x 20 picture gives the upper corner (37,
    // 27).
    SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(
        texture(64, 64), Rect(0, 0, 30, 20), false, Vec2(2, -3), Size(40, 40));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    const struct {
        Size content;
        Vec2 stretch;
        Vec2 offset;
        Vec2 low, high;
    } cases[] = {
        {Size(40, 40), Vec2(1, 1), Vec2(7, 7), Vec2(7, 7), Vec2(37, 27)},
        {Size(80, 80), Vec2(2, 2), Vec2(7, 7), Vec2(14, 14), Vec2(74, 54)},
    };
    for (const auto& c : cases) {
        sprite->setContentSize(c.content);
        EXPECT_EQ(sprite->getStretchFactor(), c.stretch);
        // The offset stays in unstretched units even at twice the size. The stretch reaches the
        // vertices alone: 7 * 2 = 14 and 37 * 2 = 74.
        EXPECT_EQ(sprite->getOffsetPosition(), c.offset);
        const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
        EXPECT_EQ(quad.bl.vertices, Vec3(c.low.x, c.low.y, 0));
        EXPECT_EQ(quad.tr.vertices, Vec3(c.high.x, c.high.y, 0));
        EXPECT_EQ(quad.tl.vertices, Vec3(c.low.x, c.high.y, 0));
        EXPECT_EQ(quad.br.vertices, Vec3(c.high.x, c.low.y, 0));
    }
}

TEST_F(SpriteTest, NineSliceStretchesOnlyTheCentre)
{
    Sprite* sprite = Sprite::createWithTextureRect(texture(128, 128), Rect(0, 0, 80, 80));
    // On an 80 x 80 rect this leaves borders of 20 around a centre of 40. At a width of 160 the
    // centre has 160 - 40 = 120 to fill, a stretch of 3. At a width of 30 the borders need 40, so
    // each gets 15 and the stretch is 0.
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::Slice9);
    const struct {
        Size content;
        Vec2 stretch;
        float columns[4];  // grid x from left to right
        float rows[4];     // grid y from bottom to top
    } cases[] = {
        {Size(160, 80), Vec2(3, 1), {0, 20, 140, 160}, {0, 20, 60, 80}},
        // Too narrow for both sides: they share the width and the centre vanishes.
        {Size(30, 80), Vec2(0, 1), {0, 15, 15, 30}, {0, 20, 60, 80}},
    };
    for (const auto& c : cases) {
        sprite->setContentSize(c.content);
        EXPECT_EQ(sprite->getStretchFactor(), c.stretch);
        const PolygonInfo& grid = sprite->getPolygonInfo();
        ASSERT_EQ(grid.getVertCount(), 16);
        // Four by four vertices enclose nine cells, each of two triangles: 9 * 6 = 54 indices.
        ASSERT_EQ(grid.triangles.indexCount, 54);
        EXPECT_FALSE(grid.ownsArrays());
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Vertices run row by row from the bottom left, so the cell at a row and column
                // starts at index 4 * row + column.
                const Vec3& v = grid.triangles.verts[4 * row + column].vertices;
                EXPECT_FLOAT_EQ(v.x, c.columns[column]) << row << "," << column;
                EXPECT_FLOAT_EQ(v.y, c.rows[row]) << row << "," << column;
            }
        }
    }
    const unsigned short* indices = sprite->getPolygonInfo().triangles.indices;
    // Each cell lists upper left, lower left, upper right, then lower right, upper right, lower
    // left. The last cell starts at vertex 10, which gives 14, 10, 15 and 11, 15, 10.
    EXPECT_EQ(std::vector<unsigned short>(indices, indices + 12),
              (std::vector<unsigned short>{4, 0, 5, 1, 5, 0, 5, 1, 6, 2, 6, 1}));
    EXPECT_EQ(std::vector<unsigned short>(indices + 48, indices + 54),
              (std::vector<unsigned short>{14, 10, 15, 11, 15, 10}));
    // Texture corners of the grid are the rect's own.
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().triangles.verts[15].texCoords.u, 80.0f / 128);
    // Vertex 15 is the top right of the grid, and v counts down from the top of the texture, so it
    // is 0 there.
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().triangles.verts[15].texCoords.v, 0.0f);
}

TEST_F(SpriteTest, CentreRectsSwitchBetweenQuadAndNineSlice)
{
    Sprite* sprite = Sprite::createWithTextureRect(texture(64, 64), Rect(0, 0, 40, 20));
    // This rect is in points and is stored as fractions of the size: 10 / 40 and 5 / 20 are both
    // 0.25.
    sprite->setCenterRect(Rect(10, 5, 20, 10));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::Slice9);
    EXPECT_EQ(sprite->getCenterRectNormalized(), Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(sprite->getCenterRect(), Rect(10, 5, 20, 10));

    // A centre that covers everything leaves no borders, so the sprite returns to its plain quad
    // and the mesh points at that again.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::Quad);
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, &sprite->getQuad().tl);

    // Ignored without an untrimmed size, and in batch mode.
    Sprite* empty = Sprite::create();
    empty->setCenterRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(empty->getRenderMode(), Sprite::RenderMode::Quad);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture(64, 64));
    Sprite* batched = Sprite::createWithTextureRect(batch->getTexture(), Rect(0, 0, 8, 8));
    batch->addChild(batched);
    // A batched sprite writes one quad into the shared atlas, which has no room for a
    // sixteen-vertex grid.
    batched->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(batched->getRenderMode(), Sprite::RenderMode::BatchQuad);
}

TEST_F(SpriteTest, HiddenBatchedSpritesWriteEmptyQuads)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture(64, 64));
    Sprite* parent = Sprite::createWithTextureRect(batch->getTexture(), Rect(0, 0, 8, 8));
    Sprite* child = Sprite::createWithTextureRect(batch->getTexture(), Rect(8, 0, 8, 8));
    parent->addChild(child);
    batch->addChild(parent);
    parent->setPosition(Vec2(100, 50));
    child->setPosition(Vec2(10, 0));
    batch->updateTransform();

    V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    // Anchored at the centre: the parent spans 96..104, the child 10 further in its space.
    EXPECT_EQ(quads[parent->getAtlasIndex()].bl.vertices, Vec3(96, 46, 0));
    // The child's position counts from the parent's lower left corner (96, 46), so its centre is
    // at (106, 46) and its own corner 4 less on both axes.
    EXPECT_EQ(quads[child->getAtlasIndex()].bl.vertices, Vec3(102, 42, 0));
    EXPECT_FLOAT_EQ(quads[child->getAtlasIndex()].br.texCoords.u, 16.0f / 64);

    // Hiding the parent must blank the child too, although the child's own flag is untouched. Both
    // keep their atlas slots, and a quad with all corners in one point covers no pixels.
    parent->setVisible(false);
    batch->updateTransform();
    for (Sprite* s : {parent, child}) {
        const V3F_C4B_T2F_Quad& quad = quads[s->getAtlasIndex()];
        for (const V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
            EXPECT_EQ(v->vertices, Vec3(0, 0, 0));
    }
}

}  // namespace
}  // namespace engine
