// Hearts: a locked board spends the last full heart instead of ending the run, and the heart's
// effect gives every tile its moves back.
#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "game/data/GameDataManager.h"
#include "tests/game/modes/tempo/TempoEndFixture.h"

namespace tilvan::test {
namespace {

TEST_F(TempoEndTest, LockedBoardSpendsAFullHeartOrEndsTheRun)
{
    struct Case {
        int full;
        int nextCharge;
        bool ends;
        int spentSlot;
        int slotCharge;
        float slotFill;
    };
    // The spent slot keeps three quarters of the next heart's share (the track's hearts take
    // 150, 200 and 250 tiles); with all three full there is nothing to carry.
    const Case cases[] = {
        {1, 0, false, 0, 0, 0.0f},
        {0, 0, true, -1, 0, 0.0f},
        {1, 100, false, 0, 75, 0.375f},
        {2, 50, false, 1, 37, 0.15f},
        {3, 0, false, 2, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.full) + " full, next " + std::to_string(c.nextCharge));
        TempoEndProbe* run = open(TempoMode::infinite);
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(run->getHeartChargeGoal(1), 200);
        ASSERT_EQ(run->getHeartChargeGoal(2), 250);
        run->setHearts(c.full, c.nextCharge);
        run->lockBoard();
        EXPECT_EQ(run->checkGameOver(), c.ends);
        if (c.ends) {
            EXPECT_EQ(run->heartsUsed(), 0);
            continue;
        }
        EXPECT_EQ(run->heartsUsed(), 1);
        EXPECT_EQ(run->fullHearts(), c.full - 1);
        EXPECT_EQ(run->heartIndex(), c.spentSlot);
        EXPECT_TRUE(run->heartBusy());
        // While the heart is on its way the end test waits.
        EXPECT_FALSE(run->checkGameOver());
        EXPECT_EQ(run->heartsUsed(), 1);
        run->stepSeconds(0.5f);
        EXPECT_EQ(run->charge(c.spentSlot), c.slotCharge);
        EXPECT_FLOAT_EQ(run->fill(c.spentSlot), c.slotFill);
        if (c.spentSlot + 1 < 3) {
            EXPECT_EQ(run->charge(c.spentSlot + 1), 0);
            EXPECT_FLOAT_EQ(run->fill(c.spentSlot + 1), 0.0f);
        }
    }
}

// Pending tile events postpone the answer; a board with one movable line goes on; with every
// line locked and no heart the run ends.
TEST_F(TempoEndTest, EndTestWaitsForPendingEventsAndMovableLines)
{
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    run->lockBoard();
    for (int column = 0; column < 4; ++column)
        run->setMoves(2, column, 2);
    run->updateLineIndicators();
    EXPECT_FALSE(run->checkGameOver()) << "row 2 can still move";

    run->setHearts(1, 0);
    run->addClearedTileEffect(run->getTile(0, 0), true, 0, 0, 2, 1, 2, true);
    EXPECT_FALSE(run->checkGameOver());
    EXPECT_TRUE(run->endTestRequested());
    EXPECT_EQ(run->heartsUsed(), 0);
}

// A tempo run has no power-ups: after a whole time charge of play a locked board with no full
// heart ends the run, and no power-up is held anywhere, under the overlay or beside it.
TEST_F(TempoEndTest, ALockedBoardEndsTheRunWithNoPowerUpAnywhere)
{
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    float charge = run->getChargeTime();
    bool cameRound = false;
    for (int frame = 0; frame < 64 * 60 && !cameRound && run->overlay() == nullptr; ++frame) {
        run->step(1);
        cameRound = run->getChargeTime() < charge;
        charge = run->getChargeTime();
    }
    ASSERT_TRUE(cameRound) << "14 s of tempo time ran";
    run->setHearts(0, 0);
    run->lockBoard();
    run->requestEndTest();
    for (int frame = 0; frame < 600 && run->overlay() == nullptr; ++frame)
        run->step(1);
    ASSERT_NE(run->overlay(), nullptr);
    EXPECT_TRUE(run->runEnded());
    EXPECT_EQ(run->heartsUsed(), 0);
    EXPECT_EQ(tempo_test::countPowerUps(scene), 0);
    for (const auto& slot : run->getPowerUpSlots().slots)
        EXPECT_FALSE(slot.charged);
}

TEST_F(TempoEndTest, HeartEffectGivesTheMovesBackAndRestartsTempoTime)
{
    TempoEndProbe* run = open(TempoMode::finite);
    ASSERT_NE(run, nullptr);
    run->step(40);
    run->setHearts(1, 0);
    run->lockBoard();
    run->setMoves(0, 0, 2);
    run->setMoves(0, 1, 1);
    run->tempoTimer().elapsed = 3.0f;
    ASSERT_FALSE(run->checkGameOver());

    // 0.5 s of fading, one frame for the big heart, then 0.45 s until the effect.
    int frames = 0;
    while (!run->heartEffectDone() && frames < 200) {
        run->step(1);
        ++frames;
    }
    EXPECT_GE(frames, 32 + 1 + 27);
    EXPECT_LE(frames, 32 + 1 + 29);
    EXPECT_LT(run->tempoTimer().elapsed, 0.05f);
    EXPECT_FALSE(run->slowStart().isDone());
    EXPECT_EQ(run->pendingSweeps(), 16u);

    for (int i = 0; i < 600 && run->pendingSweeps() > 0; ++i)
        run->step(1);
    ASSERT_EQ(run->pendingSweeps(), 0u);
    EXPECT_EQ(run->getTile(0, 0)->getNumber(), 3);
    EXPECT_EQ(run->getTile(0, 1)->getNumber(), 2);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_GE(run->getTile(row, column)->getNumber(), 2) << row << ", " << column;
}

// The developer's tap spends a full heart; an empty heart, zen or the switch off do nothing.
TEST_F(TempoEndTest, DeveloperTapOnAFullHeartSpendsIt)
{
    GameDataManager* data = GameDataManager::getInstance();
    data->developerMode = true;
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    run->setHearts(1, 0);
    engine::Touch touch;
    auto tapHeart = [&](int heart) {
        const engine::Vec2 view = engine::Director::getInstance()->convertToUI(run->heartOutline(heart)->getPosition());
        touch.setTouchInfo(0, view.x, view.y);
        run->sceneTouchBegan(&touch, nullptr);
    };
    tapHeart(1);
    EXPECT_EQ(run->heartsUsed(), 0) << "the second heart is not full";
    data->debugTempoTapHearts = false;
    tapHeart(0);
    EXPECT_EQ(run->heartsUsed(), 0);
    data->debugTempoTapHearts = true;
    tapHeart(0);
    EXPECT_EQ(run->heartsUsed(), 1);
    EXPECT_EQ(run->fullHearts(), 0);
    data->developerMode = false;
}

} // namespace
} // namespace tilvan::test
