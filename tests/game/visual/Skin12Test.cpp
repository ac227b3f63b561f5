/*
 * Checks the figure skins that show a tile's moves as a stack of up to three shaded copies of its
 * shape. makeFigure builds a skin with fixed sizes, and the tests then read the state of its
 * sprites directly: places, colours and visibility. No frame is drawn here, so the expected values
 * are exact rather than within a tolerance.
 */
#include <gtest/gtest.h>

#include "game/visual/Skin12.h"
#include "game/visual/Skin12_3.h"
#include "tests/game/visual/SkinArtFixture.h"

namespace engine::test {
namespace {

class Skin12Test : public SkinArtTest<64, 64> {
protected:
    // The outline content is 80 high at scale 1, so a full stack sits 22.5 off centre.
    static Skin12* makeFigure(int kind, int number, int blocked = -1)
    {
        auto* skin = makeSkin<Skin12>(kind, number, blocked, 0, 100.0f, 5.0f);
        // The copies get round sizes in place of those from the art, so the offsets can be written
        // as plain numbers. Blank kinds have no copies and pass through untouched.
        for (Skin12::TileShape* copy : skin->shapes) {
            copy->outline->setContentSize(Size(80, 80));
            copy->setScale(1.0f);
        }
        // The places are worked out from the sizes, so the state must be refreshed after they
        // change.
        skin->refreshState();
        return skin;
    }
};

TEST_F(Skin12Test, AFullStackOfThreeShadedCopies)
{
    Skin12* skin = makeFigure(0, 3);
    ASSERT_EQ(skin->shapes.size(), 3u);
    const Color3B fills[] = {{229, 179, 50}, {206, 160, 45}, {183, 141, 39}};
    const Color3B outlines[] = {{255, 243, 207}, {255, 243, 207}, {255, 255, 255}};
    const Vec2 places[] = {Vec2(-22.5f, 22.5f), Vec2(22.5f, -22.5f), Vec2(0, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(skin->shapes[i]->isVisible());
        EXPECT_EQ(skin->shapes[i]->fill->getColor(), fills[i]) << i;
        EXPECT_EQ(skin->shapes[i]->outline->getColor(), outlines[i]) << i;
        EXPECT_EQ(skin->shapes[i]->getPosition(), places[i]) << i;
    }
    EXPECT_FALSE(skin->blockedGlyph->isVisible());
}

TEST_F(Skin12Test, FewerMovesFewerCopies)
{
    Skin12* two = makeFigure(0, 2);
    EXPECT_FALSE(two->shapes[2]->isVisible());
    // With two copies the offset is half that of a full stack: 22.5 / 2 = 11.25.
    EXPECT_EQ(two->shapes[0]->getPosition(), Vec2(-11.25f, 11.25f));
    Skin12* one = makeFigure(0, 1);
    EXPECT_TRUE(one->shapes[0]->isVisible());
    EXPECT_FALSE(one->shapes[1]->isVisible());
    EXPECT_EQ(one->shapes[0]->getPosition(), Vec2(0, 0));
    // A single copy has a dark outline, about 0.3 of the face (255, 210, 63): 76, 63 and 18.
    EXPECT_EQ(one->shapes[0]->outline->getColor(), Color3B(76, 63, 18));
}

TEST_F(Skin12Test, BlockedTilesShowTheGlyphAndTheirMark)
{
    struct Case {
        int number, blocked;
        bool dots, row, column;
    };
    // The row or column mark needs both number 0 and a blocked value of 0 or 1; a value of 2 shows
    // the glyph alone. With -1 in either place the dots show instead.
    for (const Case& c : {Case{0, 0, false, true, false}, Case{0, 1, false, false, true}, Case{0, 2, false, false, false},
                          Case{-1, 0, true, false, false}, Case{0, -1, true, false, false}}) {
        Skin12* skin = makeFigure(2, c.number, c.blocked);
        SCOPED_TRACE(c.number * 10 + c.blocked);
        EXPECT_TRUE(skin->blockedGlyph->isVisible());
        EXPECT_EQ(skin->blockedDotsSprite->isVisible(), c.dots);
        EXPECT_EQ(skin->blockedRowSprite->isVisible(), c.row);
        EXPECT_EQ(skin->blockedColumnSprite->isVisible(), c.column);
    }
}

TEST_F(Skin12Test, BombLowerOutlinesAreHalfWayToWhiteAndBlankKindsHaveOnlyAFace)
{
    Skin12* bomb = makeFigure(9, 3);
    // Half way to white: a channel of 75 gives (75 + 255) / 2 = 165.
    EXPECT_EQ(bomb->shapes[0]->outline->getColor(), Color3B(165, 164, 164));
    EXPECT_EQ(bomb->shapes[1]->outline->getColor(), Color3B(165, 164, 164));
    EXPECT_EQ(bomb->blockedGlyph->getOpacity(), 31);
    for (int kind : {5, 11, 15}) {
        Skin12* blank = makeFigure(kind, 3);
        EXPECT_TRUE(blank->shapes.empty());
        EXPECT_EQ(blank->blockedGlyph, nullptr);
        EXPECT_FALSE(blank->blockedDotsSprite->isVisible());
    }
}

TEST_F(Skin12Test, SelectionBrightensTheFace)
{
    Skin12* skin = makeFigure(0, 2);
    skin->setOutlineVisible(true);
    // Each channel is 1.1 times the resting one, capped at 255: 210 gives 231 and 63 gives 69.
    EXPECT_EQ(skin->faceSprite->getColor(), Color3B(255, 231, 69));
    skin->setOutlineVisible(false);
    EXPECT_EQ(skin->faceSprite->getColor(), Color3B(255, 210, 63));
    EXPECT_EQ(makeFigure(0, 2)->getColor(), Color3B(255, 210, 63));
    EXPECT_EQ(makeSkin<Skin12_3>(0)->getColor(), Color3B(48, 151, 139));
}

TEST_F(Skin12Test, CrossShadowsFollowTheStack)
{
    // Shadow number - 1 is the one that shows; with 4 moves no index matches, so all three stay
    // hidden.
    for (int number : {1, 2, 3, 4}) {
        Skin12* cross = makeFigure(6, number);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cross->shadows[i]->isVisible(), i == number - 1) << number << " " << i;
    }
}

}  // namespace
}  // namespace engine::test
