/*
 * Drives a texture atlas without a texture, to check its bookkeeping of quads, total, capacity and
 * index buffer. Each quad carries a number in its first vertex, so a test fills the slots, edits
 * or resizes the atlas and compares the list of numbers with the one it expects. The atlas must be
 * initialised with enough capacity before it is filled.
 */
#include "engine/content/TextureAtlas.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "tests/engine/renderer/gl/LogCapture.h"

namespace engine {
namespace {

// A quad told apart by the x of its first vertex.
V3F_C4B_T2F_Quad marked(float mark)
{
    V3F_C4B_T2F_Quad quad{};
    quad.tl.vertices.x = mark;
    return quad;
}

class TextureAtlasTest : public ::testing::Test {
protected:
    // Writes marks 1 to count into slots 0 to count - 1. No mark is 0, so a zeroed slot can be
    // told from a filled one.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            atlas.updateQuad(marked(static_cast<float>(i + 1)), i);
    }
    std::vector<float> marks()
    {
        std::vector<float> result;
        // Goes up to the total, not the capacity, so free slots do not appear in the list.
        for (int64_t i = 0; i < atlas.getTotalQuads(); ++i)
            result.push_back(atlas.getQuads()[i].tl.vertices.x);
        return result;
    }

    TextureAtlas atlas;
};

TEST_F(TextureAtlasTest, SlotsHoldSixIndicesInQuadOrder)
{
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 3));
    // Quad n has vertices 4n to 4n + 3 and is drawn as two triangles: for n = 1 the indices are 4,
    // 5, 6 and 7, 6, 5.
    EXPECT_EQ(std::vector<uint16_t>(atlas.getIndices(), atlas.getIndices() + 18),
              (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9}));
    EXPECT_EQ(atlas.getTotalQuads(), 0);
    EXPECT_TRUE(atlas.initWithTexture(nullptr, 0));
}

TEST_F(TextureAtlasTest, InsertRemoveAndUpdateMoveTheRightQuads)
{
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 8));
    fill(3);
    atlas.insertQuad(marked(9), 0);
    EXPECT_EQ(marks(), (std::vector<float>{9, 1, 2, 3}));
    // An index equal to the total appends, and no quad moves.
    atlas.insertQuad(marked(8), 4);
    EXPECT_EQ(marks(), (std::vector<float>{9, 1, 2, 3, 8}));
    atlas.removeQuadAtIndex(4);
    EXPECT_EQ(marks(), (std::vector<float>{9, 1, 2, 3}));
    // Taking out mark 1 closes the gap: 2 and 3 each move down a slot.
    atlas.removeQuadAtIndex(1);
    EXPECT_EQ(marks(), (std::vector<float>{9, 2, 3}));

    // Past the end: the total jumps, the slots between keep what they held.
    atlas.removeAllQuads();
    fill(2);
    atlas.updateQuad(marked(6), 5);
    // A write past the total raises it to the index plus one: 5 gives 6.
    EXPECT_EQ(atlas.getTotalQuads(), 6);
    EXPECT_EQ(atlas.getQuads()[5].tl.vertices.x, 6);
}

TEST_F(TextureAtlasTest, WritesOutsideTheSlotsAreRefusedWithALogLine)
{
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 3));
    // Two of three slots are used, so the refused insert fails on its index and not for want of
    // room.
    fill(2);
    const struct {
        const char* what;
        void (TextureAtlas::*write)(const V3F_C4B_T2F_Quad&, int64_t);
        int64_t index;
    } refused[] = {
        {"update at the capacity", &TextureAtlas::updateQuad, 3},
        {"update far beyond it", &TextureAtlas::updateQuad, 1000},
        {"update before the first slot", &TextureAtlas::updateQuad, -1},
        {"insert past the total", &TextureAtlas::insertQuad, 3},
        {"insert before the first slot", &TextureAtlas::insertQuad, -1},
    };
    for (const auto& each : refused) {
        SCOPED_TRACE(each.what);
        // A new capture for each row, so the count below is of that row's lines alone.
        test::LogCapture log;
        (atlas.*each.write)(marked(7), each.index);
        EXPECT_EQ(log.getLines().size(), 1u);
        EXPECT_EQ(marks(), (std::vector<float>{1, 2}));
    }

    atlas.insertQuad(marked(5), 2);  // the last free slot
    test::LogCapture log;
    atlas.insertQuad(marked(6), 0);  // a full atlas has no slot to move the quads up into
    EXPECT_EQ(log.getLines().size(), 1u);
    EXPECT_EQ(marks(), (std::vector<float>{1, 2, 5}));
}

TEST_F(TextureAtlasTest, ResizingKeepsQuadsZeroesNewSlotsAndRewritesIndices)
{
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 29));
    fill(29);
    ASSERT_TRUE(atlas.resizeCapacity(40));
    EXPECT_EQ(atlas.getCapacity(), 40);
    EXPECT_EQ(atlas.getTotalQuads(), 29);
    EXPECT_EQ(atlas.getQuads()[28].tl.vertices.x, 29);
    // The slots added by growing, 29 to 39, must read as zero.
    for (int i = 29; i < 40; ++i)
        EXPECT_EQ(atlas.getQuads()[i].tl.vertices.x, 0) << i;
    // Forty quads have 240 indices, and the last one belongs to quad 39: 4 * 39 + 1 = 157.
    EXPECT_EQ(atlas.getIndices()[239], 4 * 39 + 1);

    EXPECT_TRUE(atlas.resizeCapacity(40));
    EXPECT_EQ(atlas.getTotalQuads(), 29);
    // Shrinking below the total cuts the total to the new capacity; the first ten quads stay in
    // place.
    ASSERT_TRUE(atlas.resizeCapacity(10));
    EXPECT_EQ(atlas.getTotalQuads(), 10);
    EXPECT_EQ(atlas.getQuads()[9].tl.vertices.x, 10);
}

TEST_F(TextureAtlasTest, DescriptionCountsQuads)
{
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 8));
    fill(7);
    EXPECT_EQ(atlas.getDescription(), "<TextureAtlas | totalQuads = 7>");
}

}  // namespace
}  // namespace engine
