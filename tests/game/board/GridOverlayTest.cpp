/*
 * Draws a four by four board of coloured cells under the grid overlay and reads pixels back to see
 * which cells are dimmed and which show through. The fixture builds the coloured squares, a grid
 * of bare marker tiles at the same corners, and the overlay itself. Tests then change the holder
 * count or the holes, draw the squares before the overlay, and sample cell centres. The overlay
 * starts hidden, so a test must call retainShown before dimming can be seen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>

#include "engine/content/DrawNode.h"
#include "game/board/ArtifactTile.h"
#include "game/board/ClearTile.h"
#include "game/board/GridOverlay.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine::test {
namespace {

// The overlay reads only where a grid tile stands, so a bare node in its cell will do.
class CellMarker : public ArtifactTile {
public:
    static CellMarker* at(const Vec2& position)
    {
        auto* marker = new CellMarker();
        // The qualified call runs only the plain node's init, so the marker needs no skin, type or
        // size.
        marker->Node::init();
        marker->setPosition(position);
        marker->autorelease();
        return marker;
    }
};

constexpr float kOrigin = 8.0f;
constexpr float kCell = 12.0f;
constexpr float kOverlayInset = 2.0f;

// Red depends on the column and green on the row, so a sample taken from the wrong cell does not
// match: row 1, column 1 is 120, 190, 200.
Color4B cellColour(int row, int column)
{
    return Color4B(static_cast<uint8_t>(60 + 60 * column), static_cast<uint8_t>(240 - 50 * row), 200, 255);
}

class GridOverlayTest : public DirectorFrameTest<64, 64> {
protected:
    void SetUp() override
    {
        DirectorFrameTest<64, 64>::SetUp();
        cells = DrawNode::create();
        for (int row = 0; row < 4; ++row) {
            // drawCells takes an array of row pointers, which a plain two-dimensional array does
            // not convert to.
            grid[row] = columns[row];
            for (int column = 0; column < 4; ++column) {
                const Vec2 corner(kOrigin + column * kCell, kOrigin + row * kCell);
                cells->drawSolidRect(corner, corner + Vec2(kCell, kCell), Color4F(cellColour(row, column)));
                columns[row][column] = CellMarker::at(corner);
                // The marker comes back autoreleased, so the fixture keeps its own reference until
                // TearDown.
                columns[row][column]->retain();
            }
        }
        // Four cells of 12 and an inset of 2 on both sides make a square of 52.
        overlay = GridOverlay::create(Vec2(kOrigin, kOrigin), 4 * kCell + 2 * kOverlayInset, kOverlayInset);
        ASSERT_NE(overlay, nullptr);
    }

    void TearDown() override
    {
        for (auto& row : columns)
            for (ArtifactTile* tile : row)
                if (tile != nullptr)
                    tile->release();
        DirectorFrameTest<64, 64>::TearDown();
    }

    Pixel centreOf(const Frame& frame, int row, int column) const
    {
        // Row 1, column 1 is sampled at 26, 26, six pixels from the cell's edges and clear of any
        // blending there.
        const int x = static_cast<int>(kOrigin + column * kCell + kCell / 2);
        const int y = static_cast<int>(kOrigin + row * kCell + kCell / 2);
        return frame.fromBottom(x, y);
    }

    DrawNode* cells = nullptr;
    GridOverlay* overlay = nullptr;
    ArtifactTile* columns[4][4] = {};
    ArtifactTile** grid[4] = {};
};

TEST_F(GridOverlayTest, HoldersKeepItShownUntilTheLastLetsGoAndAStrayReleaseKeepsItHidden)
{
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->isVisible());
    overlay->retainShown();
    overlay->retainShown();
    overlay->releaseShown();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->isHidden());
    overlay->releaseShown();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(overlay->isHidden());

    // One release too many takes the count below zero instead of stopping at it, and the overlay
    // must stay hidden.
    overlay->releaseShown();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_LT(overlay->getHolders(), 0);
}

TEST_F(GridOverlayTest, TheBoardDimsToAQuarterExceptThroughTheHoles)
{
    overlay->retainShown();
    // The tile pointer in the entry is null, so the hole's place has to come from the grid by row
    // and column.
    overlay->drawCells({ClearTile{nullptr, 1, 1, 0}}, grid, true, kCell);
    Frame frame = draw({cells, overlay});
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const Color4B colour = cellColour(row, column);
            const bool hole = row == 1 && column == 1;
            const Pixel seen = centreOf(frame, row, column);
            const uint8_t expected[3] = {colour.r, colour.g, colour.b};
            for (int channel = 0; channel < 3; ++channel) {
                // Outside the hole 64/255 of the colour remains, so a channel of 200 is expected
                // as 50. The tolerance of 2 allows for rounding in the blend.
                const int want = hole ? expected[channel] : expected[channel] * 64 / 255;
                EXPECT_LE(std::abs(seen[channel] - want), 2)
                    << "cell " << row << "," << column << " channel " << channel;
            }
        }
    }

    // Clearing first moves the hole; without clearing, holes add up.
    overlay->drawCells({ClearTile{nullptr, 3, 2, 0}}, grid, true, kCell);
    overlay->drawCells({ClearTile{nullptr, 0, 0, 1}}, grid, false, kCell);
    frame = draw({cells, overlay});
    // Green here is 190, so the limit is 95, while the dimmed value is about 47.
    EXPECT_LT(centreOf(frame, 1, 1)[1], cellColour(1, 1).g / 2);
    EXPECT_EQ(centreOf(frame, 3, 2)[0], cellColour(3, 2).r);
    EXPECT_EQ(centreOf(frame, 0, 0)[1], cellColour(0, 0).g);

    overlay->releaseShown();
    frame = draw({cells, overlay});
    // This cell was never a hole, so its full colour shows that the whole overlay has gone.
    EXPECT_EQ(centreOf(frame, 2, 2)[0], cellColour(2, 2).r);
}

} // namespace
} // namespace engine::test
