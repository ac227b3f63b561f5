/*
 * Checks the state a tile skin keeps for its move count, the tear line connectors it builds
 * between tiles, and its behaviour without artwork. Skins come from the fixture's makeSkin, and
 * the tests read their fields and child nodes directly. The base TileSkin and the derived
 * SkinTilvan build different connectors through the same createTearLine call. Both return a node
 * with a gap bar as child 0 and the tear line as child 1, and an empty node for a direction
 * outside 1 to 4.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinTilvan.h"
#include "game/visual/TileSkin.h"
#include "tests/game/visual/SkinArtFixture.h"

namespace engine::test {
namespace {

class TileSkinTest : public SkinArtTest<64, 64> {};

TEST_F(TileSkinTest, AnUncountedTileKeepsTwoMovesAndNothingElseChanges)
{
    auto* skin = makeSkin<TileSkin>(0, 3, 1, 1);
    // Set to a value other than the -1 passed next, so that a change made by setCountState would
    // show.
    skin->numberChange = 1;
    skin->setCountState(0, 0, -1, true);
    EXPECT_EQ(skin->number, 2);
    EXPECT_EQ(skin->blockedDirection, 1);
    EXPECT_EQ(skin->numberChange, 1);
    EXPECT_FALSE(skin->animateNumber);

    // Built without the last two arguments, this skin takes over what the same call passes: zeros
    // for number and direction, -1 for the change, and the animation request.
    auto* counted = makeSkin<TileSkin>(0, 3);
    counted->setCountState(0, 0, -1, true);
    EXPECT_EQ(counted->number, 0);
    EXPECT_EQ(counted->blockedDirection, 0);
    EXPECT_EQ(counted->numberChange, -1);
    EXPECT_TRUE(counted->animateNumber);
}

TEST_F(TileSkinTest, ThePlainSkinIsWhiteAndStill)
{
    auto* skin = makeSkin<TileSkin>(3);
    for (int kind = 0; kind < 16; ++kind)
        EXPECT_EQ(skin->getTileColor(static_cast<TileType>(kind)), Color3B(255, 255, 255));
    EXPECT_FALSE(skin->isPulsing());
}

TEST_F(TileSkinTest, BaseConnectorFillsTheGapAndLaysTheTearLineOnIt)
{
    auto* skin = makeSkin<TileSkin>(0);
    struct Case {
        int direction;
        Size size;
        Vec2 at;
        float rotation;
    };
    // Directions are 1 left, 2 right, 3 top and 4 bottom, each 50 from the centre. Side gaps are
    // 20 wide and 90 tall; top and bottom swap the two sizes and turn the line by 90 degrees.
    for (const Case& c : {Case{2, Size(20, 90), Vec2(50, 0), 0.0f}, Case{4, Size(90, 20), Vec2(0, -50), 90.0f},
                          Case{1, Size(20, 90), Vec2(-50, 0), 0.0f}, Case{3, Size(90, 20), Vec2(0, 50), 90.0f}}) {
        Node* connector = skin->createTearLine(c.direction);
        ASSERT_EQ(connector->getChildren().size(), 2u) << c.direction;
        Node* gap = connector->getChildren().at(0);
        Node* line = connector->getChildren().at(1);
        EXPECT_NE(dynamic_cast<RectangleSprite*>(gap), nullptr);
        EXPECT_EQ(gap->getContentSize(), c.size);
        EXPECT_EQ(gap->getPosition(), c.at);
        EXPECT_EQ(line->getPosition(), c.at);
        EXPECT_FLOAT_EQ(line->getRotation(), c.rotation);
        EXPECT_EQ(line->getOpacity(), 127);
    }
    // An unknown direction still yields a node, so a caller can attach the result without a null
    // check.
    for (int direction : {0, 5, -1}) {
        Node* connector = skin->createTearLine(direction);
        ASSERT_NE(connector, nullptr);
        EXPECT_TRUE(connector->getChildren().empty());
    }
}

TEST_F(TileSkinTest, FamilyConnectorIsAShortBarHangingFromTheTopCorner)
{
    auto* skin = makeSkin<SkinTilvan>(0);
    Node* side = skin->createTearLine(1);
    ASSERT_EQ(side->getChildren().size(), 2u);
    Node* gap = side->getChildren().at(0);
    EXPECT_FLOAT_EQ(gap->getContentSize().width, 10.0f);
    EXPECT_NEAR(gap->getContentSize().height, 63.54f, 1e-3);
    // The anchor is the middle of the top edge, so the bar hangs down from y 45 to about 45 -
    // 63.54 = -18.54, and its 10 width spans x -55 to -45.
    EXPECT_EQ(gap->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(gap->getPosition(), Vec2(-50, 45));
    EXPECT_EQ(gap->getColor(), skin->color);
    Node* line = side->getChildren().at(1);
    EXPECT_FLOAT_EQ(line->getRotation(), 180.0f);
    EXPECT_EQ(line->getPosition(), Vec2(-50, 0));

    Node* bottom = skin->createTearLine(4);
    ASSERT_EQ(bottom->getChildren().size(), 2u);
    // The bottom connector starts at the left end of the lower edge, the side one's place with the
    // two offsets swapped and negated where needed.
    EXPECT_EQ(bottom->getChildren().at(0)->getPosition(), Vec2(-45, -50));
    EXPECT_FLOAT_EQ(bottom->getChildren().at(1)->getRotation(), 90.0f);
    EXPECT_TRUE(skin->createTearLine(7)->getChildren().empty());
}

TEST_F(TileSkinTest, ASkinWithoutItsSheetDrawsWhatItHasAndDoesNotCrash)
{
    // With the frame cache gone the skin finds no sprites, so its sprite pointers stay null. The
    // calls below go through the methods that would use them.
    SpriteFrameCache::destroyInstance();
    auto* skin = makeSkin<SkinTilvan>(0, 0, 1);
    EXPECT_EQ(skin->shapeSprite, nullptr);
    EXPECT_EQ(skin->faceSprite, nullptr);
    // The list keeps its five places even without art, so indexing by digit place stays in range.
    EXPECT_EQ(skin->numberDigits, std::vector<Sprite*>(5, nullptr)) << "an empty place for each digit";
    skin->setCountState(0, 0, -1, true);
    skin->refreshState();
    skin->startAppear();
    skin->startPulse();
    // Sixty steps make one second, enough to run update repeatedly while both the appearance and
    // the pulse have been started.
    for (int i = 0; i < 60; ++i)
        skin->update(1.0f / 60.0f);
    skin->stopPulse();
    skin->applySecondaryColor();
    skin->setOutlineVisible(true);
    EXPECT_NE(skin->createTearLine(2), nullptr);
    draw({skin});
}

}  // namespace
}  // namespace engine::test
