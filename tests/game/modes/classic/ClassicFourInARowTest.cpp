// A continued Silver I run in which the player makes a four-in-a-row: the swept squares rise
// over the dimmed board, and the board is bright again soon after the last sweep, untouched.
#include <gtest/gtest.h>

#include "game/board/GridOverlay.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/classic/ClassicRunFixture.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {
namespace {

class SweptRunProbe : public RunProbe {
public:
    using BaseGameScene::_gridOverlay;
    using BaseGameScene::_liftedTiles;
};

using FourInARowTest = ClassicRunTest;

// Moving column 2 down a cell completes the bottom row of squares; the squares at (3, 0) and
// (2, 3) each take a sweep.
constexpr const char* kBeforeFour = "0,2,3,1/2,3,1,0/3,1,0,3/0,0,1,0";

TEST_F(FourInARowTest, TheBoardIsBrightWithinASecondAndAHalfOfTheLastSweep)
{
    classicRun() = savedRun(kBeforeFour, Rank::SilverI);
    RankData::setSavedRank(valueOf(Rank::SilverI));
    auto* board = makeScene<SweptRunProbe>(GameMode::classic, rankSettings(Rank::SilverI, false));
    open(board);
    ASSERT_EQ(static_cast<int>(board->getTile(1, 2)->getType()), 0);
    const ArtifactTile* untouched = board->getTile(3, 1);
    ASSERT_EQ(untouched->getType(), TileType::circle);
    BoardFinger<SweptRunProbe> finger(board, 1, 2);
    finger.moveBy(0.0f, -1.1f);
    finger.release();

    constexpr float kStep = 1.0f / 60.0f;
    int frame = 0;
    std::size_t sweeps = 0;
    for (; frame < 600 && (sweeps == 0 || !board->_tileSweeps.empty()); ++frame) {
        board->stepFrame(kStep);
        sweeps = std::max(sweeps, board->_tileSweeps.size());
    }
    ASSERT_EQ(sweeps, 2u);
    ASSERT_TRUE(board->_tileSweeps.empty());
    EXPECT_TRUE(board->_gridOverlay->isVisible()) << "the swept squares stand over a dimmed board";

    int bright = -1;
    for (int after = 1; after <= 120 && bright < 0; ++after) {
        board->stepFrame(kStep);
        if (!board->_gridOverlay->isVisible())
            bright = after;
    }
    ASSERT_GT(bright, 0) << "still dark two seconds after the last sweep";
    EXPECT_LE(bright * kStep, 1.5f);
    EXPECT_TRUE(board->_liftedTiles.empty());

    // Read back on that frame: a tile no sweep touched shows its own colour on its face again,
    // beside the shape it carries. Nothing has fallen yet.
    const Frame drawn = draw({scene});
    const Vec2 face = board->localToWorld(untouched->getPosition()) +
                      Vec2(0.15f * untouched->getContentSize().width, untouched->getContentSize().height / 2);
    EXPECT_TRUE(showsColour(drawn.fromBottom(static_cast<int>(face.x), static_cast<int>(face.y)),
        getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::circle), 6));
}

} // namespace
} // namespace engine::test
