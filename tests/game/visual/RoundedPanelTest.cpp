/*
 * Builds flat and shadowed rounded panels in the middle of a 640 x 320 window and checks their
 * corner sizes, tint, fill level, shadow and change of height. Geometry is read from the pieces
 * through their getters and then confirmed by probing pixels just inside and just outside the
 * expected outline. Most of the expected numbers follow from one corner size: art of 64 at a scale
 * of 0.5 gives 32 pixels.
 */
#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

// A 640-pixel-wide window: the corners are capped at half the art's size times the factor.
class RoundedPanelTest : public BuiltArtFrameTest<640, 320> {
protected:
    template <class Panel>
    Panel* make(const Size& size, float cornerFactor)
    {
        auto* panel = new Panel(size, cornerFactor);
        panel->autorelease();
        // With the panel centred at (320, 160) its edges are easy to work out: a 200 x 100 panel
        // starts at x 320 - 100 = 220 and y 160 - 50 = 110.
        panel->setPosition(320, 160);
        return panel;
    }
};

TEST_F(RoundedPanelTest, CornersFitTheShorterSideUpToTheWindowsCap)
{
    // The cap depends on the window, so the scales listed below hold only at this width.
    ASSERT_EQ(Director::getInstance()->getWinSizeInPixels().width, 640.0f);
    const Size art(64, 64);
    struct Case {
        Size size;
        float factor;
        float scale;
    };
    // On the 400 x 200 panel the cap decides, 0.5 times the factor: 1.5 gives 0.75, a corner of 48
    // pixels. On the small panels half the shorter side is less than the capped 32 pixels and
    // decides instead, as with 30 / 2 = 15 pixels out of 64.
    const Case cases[] = {
        {Size(400, 200), 1.0f, 0.5f},
        {Size(400, 200), 1.5f, 0.75f},
        {Size(400, 200), 0.3f, 0.15f},
        {Size(50, 30), 1.0f, 15.0f / 64.0f},   // wide: half its height
        {Size(30, 400), 1.0f, 15.0f / 64.0f},  // tall: half its width
        {Size(40, 40), 1.0f, 20.0f / 64.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " factor " << c.factor);
        EXPECT_FLOAT_EQ(RoundedRectangleSprite::cornerScale(c.size, art, c.factor), c.scale);
        auto* flat = make<RoundedRectangleSprite>(c.size, c.factor);
        ASSERT_NE(flat->getCorner(0), nullptr);
        EXPECT_FLOAT_EQ(flat->getCorner(3)->getScaleX(), c.scale);
        auto* shadowed = make<RoundedRectangleShadowSprite>(c.size, c.factor);
        ASSERT_NE(shadowed->getCorner(0), nullptr);
        EXPECT_FLOAT_EQ(shadowed->getCornerSize(), 64.0f * c.scale);
    }
}

TEST_F(RoundedPanelTest, AFlatPanelHasRoundCornersAndStraightSides)
{
    auto* panel = make<RoundedRectangleSprite>(Size(200, 100), 1.0f);
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    const Frame frame = draw({panel});
    // The panel covers x 220..419 and y 110..209; its corners are 32 across, rounded by 16.
    EXPECT_EQ(frame.fromBottom(320, 160), kWhite);
    // The middles of the four sides, then (236, 110) and (220, 126), where the rounding of 16
    // pixels has just ended and the straight sides begin.
    for (const auto& [x, y] : {std::pair{220, 160}, {419, 160}, {320, 110}, {320, 209}, {236, 110}, {220, 126}})
        EXPECT_EQ(frame.fromBottom(x, y), kWhite) << x << ", " << y;
    // The four outermost corner pixels and two a little further in. The middle of pixel (222, 113)
    // is 13.5 and 12.5 away from the arc's centre at (236, 126), about 18.4 in all, so it is still
    // outside the radius of 16.
    for (const auto& [x, y] : {std::pair{220, 110}, {419, 110}, {419, 209}, {220, 209}, {222, 113}, {416, 206}})
        EXPECT_EQ(frame.fromBottom(x, y), kBlue) << x << ", " << y;
    EXPECT_EQ(frame.fromBottom(219, 160), kBlue);
    EXPECT_EQ(frame.fromBottom(320, 210), kBlue);
}

TEST_F(RoundedPanelTest, TheColourTintsEveryPieceButNotThePanelNode)
{
    auto* panel = make<RoundedRectangleSprite>(Size(200, 100), 1.0f);
    panel->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(panel->getColor(), Color3B(255, 255, 255));
    const Frame frame = draw({panel});
    EXPECT_EQ(frame.fromBottom(320, 160), (Pixel{255, 0, 0, 255}));
    // A point inside the lower left corner piece, to show that the tint reaches the corners and
    // not just the bodies.
    EXPECT_EQ(frame.fromBottom(228, 118), (Pixel{255, 0, 0, 255}));

    // The shadowed panel behaves differently: its node reports the new colour as well as its
    // pieces.
    auto* shadowed = make<RoundedRectangleShadowSprite>(Size(200, 100), 1.0f);
    shadowed->setColor(Color3B(0, 255, 0));
    EXPECT_EQ(shadowed->getColor(), Color3B(0, 255, 0));
    EXPECT_EQ(shadowed->getStrip(2)->getColor(), Color3B(0, 255, 0));
}

TEST_F(RoundedPanelTest, AFillLevelBelowTheTopCornersHidesThem)
{
    auto* panel = make<RoundedRectangleSprite>(Size(200, 100), 1.0f);
    panel->setColor(Color3B(0, 255, 0));
    const float c = 32.0f;
    // The top corners begin 32 pixels below the top, at 1 - 32 / 100 = 0.68 of the height. The
    // levels tried lie 0.01 to either side of it.
    const float threshold = 1.0f - c / 100.0f;
    panel->setFillLevel(threshold - 0.01f);
    EXPECT_FALSE(panel->getCorner(2)->isVisible());
    EXPECT_FALSE(panel->getCorner(3)->isVisible());
    EXPECT_TRUE(panel->getCorner(0)->isVisible());
    EXPECT_EQ(panel->getHorizontalBody()->getColor(), Color3B(0, 255, 0));
    Frame frame = draw({panel});
    // Filled up to 100 x 0.67 above the bottom edge at y 110.
    EXPECT_EQ(frame.fromBottom(320, 175), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(frame.fromBottom(320, 178), kBlue);
    EXPECT_EQ(frame.fromBottom(320, 205), kBlue);
    EXPECT_EQ(frame.fromBottom(222, 112), kBlue);  // the rounded bottom stays
    EXPECT_EQ(frame.fromBottom(226, 116), (Pixel{0, 255, 0, 255}));

    // Past the threshold the panel is drawn full rather than at its exact level: 0.69 would end at
    // row 178, yet row 209 is filled.
    panel->setFillLevel(threshold + 0.01f);
    EXPECT_TRUE(panel->getCorner(2)->isVisible());
    EXPECT_TRUE(panel->getCorner(3)->isVisible());
    frame = draw({panel});
    EXPECT_EQ(frame.fromBottom(320, 209), (Pixel{0, 255, 0, 255}));
    // Full, it is the whole panel again, top corners rounded.
    EXPECT_EQ(frame.fromBottom(220, 209), kBlue);
    EXPECT_EQ(frame.fromBottom(419, 209), kBlue);
    EXPECT_EQ(frame.fromBottom(228, 201), (Pixel{0, 255, 0, 255}));
    // The vertical body leaves half a corner, 16 pixels, free on the left and on the right, and
    // runs the full height again after the lower level before.
    EXPECT_EQ(panel->getVerticalBody()->getContentSize(), Size(200 - c, 100));

    // An empty gauge keeps its rounded bottom and nothing square outside it.
    panel->setFillLevel(0.0f);
    frame = draw({panel});
    EXPECT_EQ(frame.fromBottom(220, 110), kBlue);
    EXPECT_EQ(frame.fromBottom(320, 150), kBlue);
}

TEST_F(RoundedPanelTest, AShadowPanelCastsItsShadowOutsideItsEdge)
{
    auto* panel = make<RoundedRectangleShadowSprite>(Size(300, 150), 1.0f);
    // Corner 32, inset 64 x 0.26666668 x 0.5, edge allowance 2 x (32 - inset).
    EXPECT_FLOAT_EQ(panel->getInset(), 8.5333338f);
    EXPECT_FLOAT_EQ(panel->getEdgeAllowance(), 2.0f * (32.0f - 8.5333338f));
    EXPECT_EQ(panel->getContentSize(), Size(300, 150));
    const Frame frame = draw({panel});
    // The panel covers x 170..469 and y 85..234.
    for (const auto& [x, y] : {std::pair{320, 160}, {171, 160}, {468, 160}, {320, 86}, {320, 233}, {200, 100}})
        EXPECT_EQ(frame.fromBottom(x, y), kWhite) << x << ", " << y;
    // Two pixels beyond each edge the blue must be darkened but not gone: black blended over it
    // keeps red at 0 and lowers blue into the range checked.
    for (const auto& [x, y] : {std::pair{320, 83}, {320, 236}, {168, 160}, {471, 160}}) {
        const Pixel shadow = frame.fromBottom(x, y);
        EXPECT_EQ(shadow[0], 0) << x << ", " << y;
        EXPECT_LT(shadow[2], 240) << x << ", " << y;
        EXPECT_GT(shadow[2], 100) << x << ", " << y;
    }
    // The shadow has ended by 25 pixels below the panel and 30 pixels to its left.
    EXPECT_EQ(frame.fromBottom(320, 60), kBlue);
    EXPECT_EQ(frame.fromBottom(140, 160), kBlue);
}

TEST_F(RoundedPanelTest, SetHeightKeepsTheTopEdge)
{
    auto* panel = make<RoundedRectangleShadowSprite>(Size(300, 150), 1.0f);
    std::vector<Vec2> before;
    for (int i = 0; i < 4; ++i) {
        // Corner i goes to entry 2i and strip i to entry 2i + 1; the loop below reads them back in
        // that order.
        before.push_back(panel->getCorner(i)->getPosition());
        before.push_back(panel->getStrip(i)->getPosition());
    }
    const float e = panel->getEdgeAllowance();
    panel->setHeight(150);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->getCorner(i)->getPosition(), before[static_cast<std::size_t>(2 * i)]) << i;
        EXPECT_EQ(panel->getStrip(i)->getPosition(), before[static_cast<std::size_t>(2 * i + 1)]) << i;
    }
    // The content height now includes the edge allowance, 150 + 46.93, whereas the constructor
    // left it at 150. The visible panel is still 150 tall, so the content size does not tell where
    // its edges are.
    EXPECT_EQ(panel->getContentSize(), Size(300, 150 + e));

    panel->setHeight(100);
    EXPECT_EQ(panel->getContentSize(), Size(300, 100 + e));
    const Frame frame = draw({panel});
    // Top edge still at 160 + 75; the panel now reaches down to 235 - 100.
    EXPECT_EQ(frame.fromBottom(320, 233), kWhite);
    EXPECT_EQ(frame.fromBottom(320, 137), kWhite);
    // Just under the lower edge at 135 lies the shadow, so only white is ruled out here; at row
    // 110 the shadow has ended too.
    EXPECT_NE(frame.fromBottom(320, 133), kWhite);
    EXPECT_EQ(frame.fromBottom(320, 110), kBlue);
}

}  // namespace
}  // namespace engine::test
