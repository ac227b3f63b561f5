#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "game/board/ArtifactTile.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileSkin.h"
#include "tests/game/visual/SkinArtFixture.h"

namespace engine::test {
namespace {

constexpr float kTile = 96.0f;
constexpr float kInset = 4.0f;

class ArtifactTileTest : public SkinArtTest<288, 96> {
protected:
    static void expectColour(const Frame& frame, float x, float y, const Color3B& expected, const std::string& what)
    {
        const Pixel p = frame.fromBottom(static_cast<int>(x), static_cast<int>(y));
        SCOPED_TRACE(what);
        EXPECT_NEAR(p[0], expected.r, 3);
        EXPECT_NEAR(p[1], expected.g, 3);
        EXPECT_NEAR(p[2], expected.b, 3);
    }
};

TEST_F(ArtifactTileTest, WholeAndSplitTilesShowTheirSkinColoursInTheirCells)
{
    const SkinType skin = SkinType::tilvan2;
    auto* whole = ArtifactTile::createWhole(skin, TileType::circle, 0, Size(kTile, kTile), -207, MoveDirection::none,
        kInset, 5);
    auto* split = ArtifactTile::create(skin, TileType::square, TileType::circle, 3, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    auto* stacked = ArtifactTile::create(skin, TileType::triangle, TileType::hexagon, 2, 0, Size(kTile, kTile), 207,
        MoveDirection::row, kInset, 5);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(split, nullptr);
    ASSERT_NE(stacked, nullptr);
    split->setPosition(Vec2(kTile, 0));
    stacked->setPosition(Vec2(2 * kTile, 0));
    const Frame frame = draw({whole, split, stacked});

    expectColour(frame, 0.2f * kTile, 0.3f * kTile, getSkinTileColor(skin, TileType::circle), "whole");
    expectColour(frame, 1.1f * kTile, 0.5f * kTile, getSkinTileColor(skin, TileType::square), "left half");
    expectColour(frame, 1.88f * kTile, 0.5f * kTile, getSkinTileColor(skin, TileType::circle), "right half");
    expectColour(frame, 2.5f * kTile, 0.9f * kTile, getSkinTileColor(skin, TileType::triangle), "upper half");
    expectColour(frame, 2.5f * kTile, 0.1f * kTile, getSkinTileColor(skin, TileType::hexagon), "lower half");
    EXPECT_EQ(whole->getColor(), getSkinTileColor(skin, TileType::circle));
}

TEST_F(ArtifactTileTest, MovesReachBothSkinsAndDrawOrderFollowsRequests)
{
    auto* tile = ArtifactTile::create(SkinType::tilvan1, TileType::square, TileType::circle, 1, 0,
        Size(kTile, kTile), 2, MoveDirection::none, kInset, 5);
    ASSERT_NE(tile, nullptr);
    tile->useMove(MoveDirection::row, true, false);
    tile->useMove(MoveDirection::column, true, false);
    EXPECT_EQ(tile->getSkin(0)->number, 0);
    EXPECT_EQ(tile->getSkin(1)->number, 0);
    EXPECT_EQ(tile->getSkin(1)->blockedDirection, 1);
    EXPECT_EQ(tile->getTypeOnSide(3), TileType::circle);
    EXPECT_TRUE(tile->hasTypeOnSide(TileType::square, 4));

    EXPECT_EQ(tile->getZOrder(), 5);
    tile->setZOrderRequest(2, 9);
    EXPECT_EQ(tile->getZOrder(), 9);
    tile->clearZOrderRequest(2);
    EXPECT_EQ(tile->getZOrder(), 5);

    tile->connectTo(tile, 3);
    EXPECT_EQ(tile->getState().connectionDirection, 3);
    tile->applySkin(SkinType::figura1);
    tile->disconnect();
    EXPECT_EQ(tile->getPartner(), nullptr);
    EXPECT_EQ(tile->getState().connectionDirection, 0);
}

TEST_F(ArtifactTileTest, ALiftedTileCastsItsShadowAndLiftsItsPartner)
{
    auto* lifted = ArtifactTile::createWhole(SkinType::tilvan1, TileType::square, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    ASSERT_NE(lifted, nullptr);
    lifted->setPosition(Vec2(kTile, 0));
    lifted->setLifted(true, true);
    const Frame frame = draw({lifted});
    const Pixel nearEdge = frame.fromBottom(static_cast<int>(kTile - 8), 48);
    const Pixel far = frame.fromBottom(2, 48);
    EXPECT_LT(static_cast<int>(nearEdge[2]) + 40, static_cast<int>(far[2]));

    auto* below = ArtifactTile::createWhole(SkinType::tilvan1, TileType::square, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    auto* above = ArtifactTile::createWhole(SkinType::tilvan1, TileType::square, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    below->connectTo(above, 3);
    above->connectTo(below, 4);
    below->setZOrderRequest(2, 12);
    below->setLifted(true, true);
    EXPECT_TRUE(above->isLifted());
    EXPECT_EQ(above->getZOrder(), 12);
    below->setLifted(false, true);
    EXPECT_FALSE(above->isLifted());
    EXPECT_EQ(above->getZOrder(), 5);
}

TEST_F(ArtifactTileTest, TheTileClaimsOnlyTouchesOnItAndRunsTheBoardsCallbacks)
{
    int began = 0, ended = 0;
    ArtifactTile* seen = nullptr;
    ArtifactTile::TouchCallbacks callbacks;
    callbacks.began = [&](ArtifactTile* tile, Touch*) {
        ++began;
        seen = tile;
    };
    callbacks.ended = [&](ArtifactTile*, Touch*) { ++ended; };
    auto* tile = ArtifactTile::createWhole(SkinType::tilvan1, TileType::star, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5, callbacks);
    ASSERT_NE(tile, nullptr);
    auto* listener = tile->getTouchListener();
    ASSERT_NE(listener, nullptr);

    Touch outside;
    outside.setTouchInfo(0, 2.5f * kTile, 0.5f * kTile);
    EXPECT_FALSE(listener->onTouchBegan(&outside, nullptr));
    EXPECT_EQ(began, 0);

    Touch inside;
    inside.setTouchInfo(0, 0.5f * kTile, 0.5f * kTile);
    EXPECT_TRUE(listener->onTouchBegan(&inside, nullptr));
    listener->onTouchEnded(&inside, nullptr);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(seen, tile);

    bool destroyed = false;
    tile->retain();
    tile->setDestructionCallback([&](ArtifactTile* gone) { destroyed = gone == tile; });
    PoolManager::getInstance()->getCurrentPool()->clear();
    tile->release();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace engine::test
