/*
 * Checks two kinds of line-clear nodes: one sweeps a bar along a run inside a straight or slanted
 * clipping outline, the other sends bars from a tile to the grid edges and shares its sound among
 * nodes made in one frame. Time is mostly fed in by hand through update(), with scales, positions
 * and flags read back between steps; one test reads drawn pixels instead. The fixture swaps the
 * global sound sink for one that records ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/UISound.h"
#include "game/visual/TileBlockedClearNode.h"
#include "game/visual/TileClearNode.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class LineClearEffectsTest : public BuiltArtFrameTest<240, 80> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest<240, 80>::SetUp();
        _previousSink = UISound::setSink([this](int id, bool) { sounds.push_back(id); });
    }

    void TearDown() override
    {
        // The sink captures this fixture, so it must be replaced before the fixture is destroyed.
        UISound::setSink(_previousSink);
        BuiltArtFrameTest<240, 80>::TearDown();
    }

    // The bar of a clear: the only child of its clipping node.
    static Node* barOf(TileClearNode* clear) { return clear->getChildren().at(0)->getChildren().at(0); }

    std::vector<int> sounds;

private:
    UISound::Sink _previousSink;
};

// Corners come as the two of the start, then the two of the end. Types 2 and 3 are square ends: in
// a row 2 keeps the full length and 3 pulls the end in by half the thickness plus the cut (10 + 20
// + 5 = 35), while in a column the two swap. Type 0 slants up to the right and type 1 down to the
// right, at either end, and the slant begins twice the cut, 10, inside the run.
TEST_F(LineClearEffectsTest, ClipOutlinesFollowTheEndTypes)
{
    struct Case {
        int vertical, start, end;
        std::vector<Vec2> corners;
    };
    // A row run 200 long and 40 thick from (10, 40), or a column run from (40, 10); cut 5.
    const Case cases[] = {
        {0, 2, 2, {{10, 60}, {10, 20}, {210, 20}, {210, 60}}},
        {0, 3, 3, {{35, 60}, {35, 20}, {185, 20}, {185, 60}}},
        {0, 1, 0, {{20, 60}, {60, 20}, {160, 20}, {200, 60}}},
        {0, 0, 1, {{60, 60}, {20, 20}, {200, 20}, {160, 60}}},
        {1, 3, 3, {{20, 10}, {60, 10}, {60, 210}, {20, 210}}},
        {1, 2, 2, {{20, 35}, {60, 35}, {60, 185}, {20, 185}}},
        {1, 1, 0, {{20, 60}, {60, 20}, {60, 200}, {20, 160}}},
        {1, 0, 1, {{20, 20}, {60, 60}, {60, 160}, {20, 200}}},
    };
    for (const Case& c : cases) {
        const Size size = c.vertical == 0 ? Size(200, 40) : Size(40, 200);
        const Vec2 start = c.vertical == 0 ? Vec2(10, 40) : Vec2(40, 10);
        Vec2 corners[4];
        TileClearNode::clipCorners(c.vertical, size, c.start, c.end, start.x, start.y, 5, corners);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(corners[i], c.corners[static_cast<std::size_t>(i)])
                << "vertical " << c.vertical << " types " << c.start << "/" << c.end << " corner " << i;
    }
}

TEST_F(LineClearEffectsTest, ASlantedClearIsDrawnInsideItsSlant)
{
    const Pixel red{255, 0, 0, 255};
    TileClearNode* clear =
        TileClearNode::create(0, Size(200, 40), Color3B(255, 0, 0), 1, 0, false, nullptr, 10, 40, 0, 0.5f, 0, 0.3f, 0.375f);
    ASSERT_NE(clear, nullptr);
    const Frame frame = draw({clear});
    // The left end runs from (50, 20) up to (10, 60), the right end from (170, 20) up to (210, 60).
    struct Probe {
        int x, y;
        bool inside;
    };
    // The slanted edges are probed on both sides: at y = 25 the left edge is at x = 10 + (60 - 25)
    // = 45, so 40 is out and 50 is in.
    for (const Probe& p : {Probe{40, 25, false}, Probe{50, 25, true}, Probe{20, 55, true}, Probe{12, 30, false},
             Probe{180, 25, false}, Probe{168, 25, true}, Probe{200, 55, true}, Probe{110, 65, false},
             Probe{110, 15, false}, Probe{110, 40, true}}) {
        EXPECT_EQ(frame.fromBottom(p.x, p.y) == red, p.inside) << p.x << ", " << p.y;
    }
}

// After the delay the 0.375 seconds fall into three stages of 0.125: the bar sweeps in, thins to
// 0.3, and ends at length 0.
TEST_F(LineClearEffectsTest, ADelayedClearWaitsAtLengthZeroAndCallsBackOnce)
{
    int calls = 0;
    TileClearNode* clear = TileClearNode::create(0, Size(200, 40), Color3B(1, 2, 3), 2, 2, true, [&calls] { ++calls; },
        10, 40, 0, 0.5f, 4, 0.3f, 0.375f);
    ASSERT_NE(clear, nullptr);
    Node* bar = barOf(clear);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 1.0f);
    clear->update(0.05f);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0.0f);
    clear->update(0.025f);  // the delay ends; the sweep has not begun
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0.0f);
    clear->update(0.05f);
    // The sweep is quadratic: 0.05 of 0.125 is 0.4, and 0.4 squared is 0.16.
    EXPECT_NEAR(bar->getScaleX(), 0.16f, 1e-5);
    clear->update(0.075f);  // the sweep in ends: the bar now shrinks about the run's middle
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getPosition(), Vec2(110, 40));
    clear->update(0.0625f);
    // Half of the stage is through: 1 - 0.5 squared = 0.75 of the 0.7 is still left above 0.3.
    EXPECT_NEAR(bar->getScaleY(), 0.3f + 0.7f * 0.75f, 1e-5);
    clear->update(0.0625f);
    EXPECT_NEAR(bar->getScaleY(), 0.3f, 1e-5);
    clear->update(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(clear->isFinished());
    clear->update(0.025f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(clear->isFinished());
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0.0f);
    clear->update(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(LineClearEffectsTest, BlockedClearsOfOneFrameShareOneSound)
{
    auto make = [](int orientation, int row, int column) {
        return TileBlockedClearNode::create(orientation, row, column, 0, 4, Color3B(9, 9, 9), 40, 4, 0.375f);
    };
    const float frame = 1.0f / 60.0f;
    engine::Director* director = engine::Director::getInstance();
    // Starts a new frame, so a sound played in an earlier test's frame cannot be shared with these
    // nodes.
    director->mainLoopWithDelta(frame);
    ASSERT_NE(make(2, 1, 1), nullptr);
    TileBlockedClearNode* second = make(2, 2, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sounds, std::vector<int>{71});
    second->update(0.01f);
    ASSERT_NE(make(2, 0, 0), nullptr);
    EXPECT_EQ(sounds, std::vector<int>{71}) << "still the same frame";
    // A frame in which no node was updated (they went with their board) still ends the sharing.
    director->mainLoopWithDelta(frame);
    ASSERT_NE(make(2, 0, 0), nullptr);
    ASSERT_NE(make(2, 3, 3), nullptr);
    EXPECT_EQ(sounds, (std::vector<int>{71, 71}));
}

TEST_F(LineClearEffectsTest, BlockedClearBarsReachTheGridEdgesRetractAndSwell)
{
    // Tile 40, inset 4: k = 10, the bars 32 thick. Children: right, left, up, down.
    TileBlockedClearNode* clear = TileBlockedClearNode::create(2, 3, 0, 0, 4, Color3B(9, 9, 9), 40, 4, 0.3f);
    ASSERT_NE(clear, nullptr);
    const auto& bars = clear->getChildren();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars.at(1)->getContentSize(), Size(10, 32));   // column 0: the left bar is k long
    EXPECT_EQ(bars.at(2)->getContentSize(), Size(32, 10));   // row 3 of 4: so is the upward one
    // Three tiles lie to the right and three below, so those bars are 3 * 40 + 10 = 130 long.
    EXPECT_EQ(bars.at(0)->getContentSize(), Size(130, 32));
    EXPECT_EQ(bars.at(3)->getContentSize(), Size(32, 130));
    EXPECT_FLOAT_EQ(bars.at(0)->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(bars.at(0)->getScaleY(), 0.25f);

    clear->update(0.1f);
    EXPECT_FLOAT_EQ(bars.at(0)->getScaleX(), 1.0f);
    EXPECT_EQ(bars.at(0)->getPosition(), Vec2(168, 144));
    EXPECT_EQ(bars.at(3)->getPosition(), Vec2(24, 0));
    // The bar is anchored at the grid edge it has reached, so scaling it down pulls it towards
    // that edge rather than back to the tile.
    EXPECT_EQ(bars.at(3)->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FALSE(clear->impact);
    clear->update(0.1f);
    EXPECT_TRUE(clear->impact);
    EXPECT_FLOAT_EQ(bars.at(0)->getScaleX() * 130, 8.0f);  // retracted to twice the inset
    EXPECT_FLOAT_EQ(bars.at(1)->getScaleX() * 10, 8.0f);
    // The test takes the flag down itself; that it is still false at the end shows the node raises
    // it once.
    clear->impact = false;
    clear->update(0.05f);
    // For an upward bar scaleX is its thickness: it grows from 8 / 130 towards 0.25, and half the
    // stage gives 0.5 squared, a quarter of the way.
    EXPECT_NEAR(bars.at(2)->getScaleX(), 8.0f / 130 + (0.25f - 8.0f / 130) * 0.25f, 1e-5);
    EXPECT_FALSE(clear->isFinished());
    clear->update(0.05f);
    EXPECT_TRUE(clear->isFinished());
    EXPECT_FALSE(clear->impact);

    struct Case {
        int orientation;
        bool rowBars, columnBars;
    };
    // Unwanted bars are hidden, not left out: 0 shows the row pair, 1 the column pair, 5 both.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{5, true, true}}) {
        TileBlockedClearNode* shown = TileBlockedClearNode::create(c.orientation, 1, 1, 0, 4, Color3B(), 40, 4, 0.3f);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getChildren().at(0)->isVisible(), c.rowBars) << c.orientation;
        EXPECT_EQ(shown->getChildren().at(1)->isVisible(), c.rowBars) << c.orientation;
        EXPECT_EQ(shown->getChildren().at(2)->isVisible(), c.columnBars) << c.orientation;
        EXPECT_EQ(shown->getChildren().at(3)->isVisible(), c.columnBars) << c.orientation;
    }
}

}  // namespace
}  // namespace engine::test
