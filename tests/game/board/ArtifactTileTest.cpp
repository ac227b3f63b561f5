/*
 * Checks the board's tile in two ways: by drawing it into a headless frame and sampling pixels,
 * and by reading its state after calls. Animations are driven by hand through update with chosen
 * time steps, so a test can stop at an exact moment of a drop, pulse or slide. Several tests use
 * two tiles, because lifting reaches a connected partner and pulsing reaches a wrap copy. Created
 * tiles belong to the autorelease pool, which matters where a test waits for one to be destroyed.
 */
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

// The frame is 288 by 96 pixels, room for three tiles of 96 side by side.
class ArtifactTileTest : public SkinArtTest<288, 96> {
protected:
    static void expectColour(const Frame& frame, float x, float y, const Color3B& expected, const std::string& what)
    {
        // Rows are counted from the bottom, as node positions are, so a test can use the same
        // coordinates for placing a tile and for sampling it. Each channel may be off by 3 to
        // allow for rounding.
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
    // The side number says where the second type goes: 3 puts the circle in the right half here,
    // and 2 puts the hexagon in the lower half of the next tile.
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

    // The points keep away from the number at a tile's centre and from its inset edge: 1.1 tiles
    // is 9.6 pixels into the second tile, and 1.88 is 84.5.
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
    // The tile starts with 2 moves, so two uses bring it to 0. Each half has a skin with a number
    // of its own, so both are checked.
    tile->useMove(MoveDirection::row, true, false);
    tile->useMove(MoveDirection::column, true, false);
    EXPECT_EQ(tile->getSkin(0)->number, 0);
    EXPECT_EQ(tile->getSkin(1)->number, 0);
    EXPECT_EQ(tile->getSkin(1)->blockedDirection, 1);
    EXPECT_EQ(tile->getTypeOnSide(3), TileType::circle);
    EXPECT_TRUE(tile->hasTypeOnSide(TileType::square, 4));

    EXPECT_EQ(tile->getZOrder(), 5);
    // A request is filed under a number, here 2, and takes the place of the tile's own order 5,
    // the last argument at creation. Clearing it under the same number brings the 5 back.
    tile->setZOrderRequest(2, 9);
    EXPECT_EQ(tile->getZOrder(), 9);
    tile->clearZOrderRequest(2);
    EXPECT_EQ(tile->getZOrder(), 5);

    // Connecting the tile to itself is enough to check the stored direction and partner with one
    // object. The change of skin in between must not keep disconnect from clearing both.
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
    // Put in the middle cell, so that the shadow to its left falls on empty background inside the
    // frame.
    lifted->setPosition(Vec2(kTile, 0));
    lifted->setLifted(true, true);
    const Frame frame = draw({lifted});
    // The first point is 8 pixels outside the tile's left edge and the second 94. The blue near
    // the tile must be more than 40 levels darker than the background far from it.
    const Pixel nearEdge = frame.fromBottom(static_cast<int>(kTile - 8), 48);
    const Pixel far = frame.fromBottom(2, 48);
    EXPECT_LT(static_cast<int>(nearEdge[2]) + 40, static_cast<int>(far[2]));

    auto* below = ArtifactTile::createWhole(SkinType::tilvan1, TileType::square, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    auto* above = ArtifactTile::createWhole(SkinType::tilvan1, TileType::square, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    // Each side has to be told of the other: 3 one way and the opposite side, 4, back.
    below->connectTo(above, 3);
    above->connectTo(below, 4);
    // The request is made on one tile alone. Its partner takes the order 12 with the lift and
    // falls back to 5 when set down, although the request is still in place.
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
    // 2.5 tiles across is well outside the tile. The height is the middle of the frame, the same
    // point whether counted from the top or the bottom.
    outside.setTouchInfo(0, 2.5f * kTile, 0.5f * kTile);
    EXPECT_FALSE(listener->onTouchBegan(&outside, nullptr));
    EXPECT_EQ(began, 0);

    Touch inside;
    inside.setTouchInfo(0, 0.5f * kTile, 0.5f * kTile);
    // The listener is called directly, without a dispatcher, so no event is passed. A true answer
    // claims the touch, which entitles the tile to the end of it as well.
    EXPECT_TRUE(listener->onTouchBegan(&inside, nullptr));
    listener->onTouchEnded(&inside, nullptr);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(seen, tile);

    bool destroyed = false;
    // Holding a reference while the pool gives up its own makes the release below the last one, so
    // the tile is destroyed at a known point.
    tile->retain();
    tile->setDestructionCallback([&](ArtifactTile* gone) { destroyed = gone == tile; });
    PoolManager::getInstance()->getCurrentPool()->clear();
    tile->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(ArtifactTileTest, EntrancesMoveTheBodyAndScaleTheSkins)
{
    // 1/64 is exact in binary, so the steps add up to the durations without rounding: 0.125 s is 8
    // steps, 0.1875 s is 12 and 0.25 s is 16.
    constexpr float dt = 1.0f / 64.0f;
    auto* tile = ArtifactTile::createWhole(SkinType::tilvan1, TileType::circle, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    ASSERT_NE(tile, nullptr);
    auto steps = [tile](int frames) {
        for (int i = 0; i < frames; ++i)
            tile->update(dt);
    };
    const float centre = kTile / 2;

    tile->startGrow(0.125f);
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 0.0f);
    steps(4);
    // Growth follows the square of the time: half way, 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 0.25f);
    steps(4);
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 1.0f);

    tile->startDrop(0.1875f, 100.0f);
    EXPECT_FALSE(tile->isLanded());
    EXPECT_FLOAT_EQ(tile->getBody()->getPosition().y, centre + 100.0f);
    steps(6);
    // The fall is quadratic as well: after 6 of 12 steps a quarter of the 100 is done and 75 is
    // left.
    EXPECT_FLOAT_EQ(tile->getBody()->getPosition().y, centre + 75.0f);
    // Eleven steps are still short of the ground; the twelfth lands.
    steps(5);
    EXPECT_FALSE(tile->isLanded());
    steps(1);
    EXPECT_TRUE(tile->isLanded());
    EXPECT_FLOAT_EQ(tile->getBody()->getPosition().y, centre);
    // The landing pops the skins: half size plus the elastic overshoot, whole after 0.5 s.
    steps(2);
    EXPECT_NE(tile->getSkin(0)->getScale(), 1.0f);
    // With the two steps above these make 32, which is the 0.5 s of the pop.
    steps(30);
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 1.0f);

    tile->startScaleIn(0.25f);
    steps(1);
    EXPECT_NE(tile->getSkin(0)->getScale(), 1.0f);
    steps(15);
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 1.0f);

    tile->resetAnimations();
    // A reset leaves the skins at scale 0, as before an entrance, and not at full size.
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(tile->getBody()->getPosition().y, centre);
}

TEST_F(ArtifactTileTest, PulseClearCoverAndMoveTimer)
{
    auto* tile = ArtifactTile::createWhole(SkinType::tilvan1, TileType::mystery, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    auto* copy = ArtifactTile::createWhole(SkinType::tilvan1, TileType::mystery, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(copy, nullptr);
    // One of the two places for copies is left null, which the pulse has to cope with.
    tile->setWrapCopies(nullptr, copy);
    tile->startPulse();
    EXPECT_TRUE(copy->isPulsing());
    struct Case {
        float phase, scale;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.25f, 0.98f}, Case{0.5f, 0.96f}, Case{0.75f, 0.98f}}) {
        tile->setPulsePhase(c.phase);
        // An update of no time applies the phase just set without moving it on. The scale dips
        // from 1 to 0.96 at half phase and comes back.
        tile->update(0.0f);
        EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), c.scale) << c.phase;
        EXPECT_FLOAT_EQ(copy->getSkin(0)->getScale(), c.scale) << c.phase;
    }
    tile->stopPulse();
    EXPECT_FALSE(copy->isPulsing());
    // The last phase left the copy at 0.98, so stopping has to put its scale back to 1 too.
    EXPECT_FLOAT_EQ(copy->getSkin(0)->getScale(), 1.0f);

    tile->decrementHits();
    EXPECT_EQ(tile->getCoverCount(), 0);
    EXPECT_TRUE(tile->canShowLineIndicator());
    tile->startClear(1.0f);
    // The tile is hidden at once, though the clear itself goes on for its 1 s.
    EXPECT_FALSE(tile->isVisible());
    EXPECT_TRUE(tile->isClearing());
    EXPECT_FALSE(tile->canShowLineIndicator());

    // Each 5 s under the shade uses one move; the shade goes at 0.
    auto* timed = ArtifactTile::createWhole(SkinType::tilvan1, TileType::square, 0, Size(kTile, kTile), 2,
        MoveDirection::none, kInset, 5);
    timed->showMoveTimer(true);
    EXPECT_TRUE(timed->isMoveTimerShown());
    // 4.5 s set and 0.5 s updated make a full 5 s, which takes the number from 2 to 1.
    timed->setMoveTimerElapsed(4.5f);
    timed->update(0.5f);
    EXPECT_EQ(timed->getNumber(), 1);
    EXPECT_TRUE(timed->isMoveTimerShown());
    timed->update(2.5f);
    // A move made 2.5 s into the count uses one itself and starts the 5 s again. Had the count
    // gone on, the 4.9 s below would bring it to 7.4 s and use another move too soon.
    timed->useMove(MoveDirection::row, true, false);
    EXPECT_EQ(timed->getNumber(), 0);
    timed->update(4.9f);
    EXPECT_EQ(timed->getNumber(), 0);
    timed->update(0.1f);
    EXPECT_EQ(timed->getNumber(), -1);
    EXPECT_FALSE(timed->isMoveTimerShown());
}

TEST_F(ArtifactTileTest, AnUnsplitSlideWaitsThenSpreadsTheSurvivingHalf)
{
    auto* tile = ArtifactTile::create(SkinType::tilvan1, TileType::square, TileType::circle, 3, 0,
        Size(kTile, kTile), 2, MoveDirection::none, kInset, 5);
    ASSERT_NE(tile, nullptr);
    tile->startUnsplitSlide(3, 0, 0.25f);
    // For the wait and the slide the surviving skin hangs under another parent than the body.
    EXPECT_NE(tile->getSkin(0)->getParent(), tile->getBody());
    // 16 steps of 1/64 are the 0.25 s of waiting. The slide takes 16 more, so the 8 steps before
    // the drawing are half of it.
    for (int i = 0; i < 16; ++i)
        tile->update(1.0f / 64.0f);
    EXPECT_NE(tile->getSkin(0)->getParent(), tile->getBody());
    const Frame halfway = [&] {
        for (int i = 0; i < 8; ++i)
            tile->update(1.0f / 64.0f);
        return draw({tile});
    }();
    // Half way the primary colour has spread past the middle (the number sits at the centre).
    expectColour(halfway, 0.6f * kTile, 0.15f * kTile, getSkinTileColor(SkinType::tilvan1, TileType::square),
        "spread");
    for (int i = 0; i < 8; ++i)
        tile->update(1.0f / 64.0f);
    // At the end of the slide the skin is handed back to the body.
    EXPECT_EQ(tile->getSkin(0)->getParent(), tile->getBody());
}

}  // namespace
}  // namespace engine::test
