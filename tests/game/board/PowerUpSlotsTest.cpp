/*
 * Progress towards a goal fills three power-up boxes, and these tests drive PowerUpSlots directly,
 * without a scene. A turn runs in a fixed order: decide says whether progress earns or upgrades a
 * power-up, earn puts an earned one in its slot, and settleDisplay then works out what the charge
 * display shows. Random draws come in as a function, so a test can choose the bag entry or check
 * that no draw was made.
 */
#include <gtest/gtest.h>

#include "game/board/PowerUpSlots.h"

#include <cstdint>
#include <vector>

namespace {

using T = PowerUpType;

// A kind other than none gives a charged box, and none leaves the box empty. Progress, goal and
// bag are set after create, so each test starts from exactly these values, with nothing excluded
// from the bag.
PowerUpSlots chargedSlots(T left, T middle, T right, int progress, int goal = 5)
{
    PowerUpSlots slots;
    slots.create({left, middle, right}, {T::square, T::square, T::square}, {false, false, false}, 0);
    slots.progress = progress;
    slots.goal = goal;
    slots.bag = PowerUpSlots::buildBag({});
    return slots;
}

// The scene's settle: decide, hand an earn to the earn rule (which settles again), then show.
void settle(PowerUpSlots& slots, bool superEnabled, std::uint32_t draw = 0)
{
    // The draw is the same number at every level of the recursion, so two earns in one settle
    // would pick the same bag entry.
    const PowerUpSettle decided = slots.decide(superEnabled, true, [draw] { return draw; });
    if (decided.outcome == PowerUpSettle::Outcome::earn) {
        slots.earn(decided.earned, 5);
        // Progress carried over may fill the goal again, so the decision is repeated until it no
        // longer earns. With 7 of 5 the first round leaves 2, and the second stops.
        settle(slots, superEnabled, draw);
    }
    slots.settleDisplay(superEnabled);
}

TEST(PowerUpSlotsTest, AFullGoalChargesTheFirstEmptySlotAndCarriesTheRest)
{
    PowerUpSlots slots = chargedSlots(T::none, T::none, T::none, 7);
    // Draw 13 picks the fourteenth bag entry, an add.
    settle(slots, false, 13);
    EXPECT_TRUE(slots.slots[0].charged);
    EXPECT_EQ(slots.slots[0].type, T::add);
    EXPECT_FALSE(slots.slots[1].charged);
    EXPECT_EQ(slots.progress, 2);
    EXPECT_EQ(slots.goal, 5);
    EXPECT_EQ(slots.charging, 1);
}

TEST(PowerUpSlotsTest, WithEveryBoxChargedProgressGrowsUntilSuperPowersUpgrade)
{
    // Without super powers nothing more is earned, however much progress piles up.
    PowerUpSlots off = chargedSlots(T::add, T::destroy, T::square, 9);
    // Progress of 9 is well past the goal of 5, but no box is empty and upgrades are off, so it is
    // kept whole.
    settle(off, false);
    EXPECT_EQ(off.progress, 9);
    EXPECT_EQ(off.slots[0].type, T::add);
    EXPECT_FALSE(off.slots[0].super);

    struct Case {
        T charged;
        T expected;
    };
    const Case cases[] = {
        {T::add, T::addAll},
        {T::swapHorizontal, T::swapAll},
        {T::swapVertical, T::swapAll},
        {T::circle, static_cast<T>(102)},
        {T::destroy, T::destroyAll},
    };
    for (const Case& c : cases) {
        // Progress equals the goal exactly, so one upgrade uses all of it and leaves 0. The first
        // slot is upgraded, and charging moves on to slot 1, which is not super yet.
        PowerUpSlots slots = chargedSlots(c.charged, T::add, T::add, 5);
        const PowerUpSettle decided = slots.decide(true, true, [] { return 0u; });
        EXPECT_EQ(decided.outcome, PowerUpSettle::Outcome::upgraded);
        EXPECT_EQ(decided.upgradedSlot, 0);
        EXPECT_EQ(slots.slots[0].type, c.expected) << static_cast<int>(c.charged);
        EXPECT_TRUE(slots.slots[0].super);
        EXPECT_EQ(slots.progress, 0);
        EXPECT_EQ(slots.charging, 1);
    }
}

// With no empty box and nothing left to upgrade, a full goal is kept unspent. Looking for the next
// slot to charge must then leave the index at 2 instead of running past the end or going back to
// 0.
TEST(PowerUpSlotsTest, TheChargingSlotStaysOnceEverySlotIsSuper)
{
    PowerUpSlots slots = chargedSlots(T::add, T::add, T::add, 5);
    for (PowerUpSlot& slot : slots.slots)
        slot.super = true;
    slots.charging = 2;
    EXPECT_EQ(slots.decide(true, true, [] { return 0u; }).outcome, PowerUpSettle::Outcome::kept);
    slots.selectNextToCharge();
    EXPECT_EQ(slots.charging, 2);
    EXPECT_EQ(slots.progress, 5);
}

TEST(PowerUpSlotsTest, AnEmptyBagEarnsNothingAndKeepsTheProgress)
{
    PowerUpSlots slots = chargedSlots(T::none, T::none, T::none, 6);
    // All eight kinds are excluded, so the bag has no entry to pick.
    slots.bag = PowerUpSlots::buildBag({T::square, T::triangle, T::circle, T::hexagon, T::add, T::destroy,
        T::swapHorizontal, T::swapVertical});
    ASSERT_TRUE(slots.bag.empty());
    bool drawn = false;
    const PowerUpSettle decided = slots.decide(false, true, [&drawn] {
        drawn = true;
        return 0u;
    });
    EXPECT_EQ(decided.outcome, PowerUpSettle::Outcome::kept);
    // The empty bag has to be noticed before the draw, because no number could choose an entry
    // from it.
    EXPECT_FALSE(drawn);
    EXPECT_EQ(slots.progress, 6);
    EXPECT_FALSE(slots.slots[0].charged);
}

// Progress of 0 is not below a goal of 0 or -3, so a plain comparison would grant a power-up for
// nothing, and the fraction would divide by 0. Both calls need their own check for such goals.
TEST(PowerUpSlotsTest, AGoalOfZeroOrLessNeitherDividesNorGrants)
{
    for (int goal : {0, -3}) {
        PowerUpSlots slots = chargedSlots(T::none, T::none, T::none, 0, goal);
        EXPECT_EQ(slots.chargeFraction(), 0.0f) << goal;
        bool drawn = false;
        EXPECT_EQ(slots.decide(false, true, [&drawn] {
            drawn = true;
            return 0u;
        }).outcome,
            PowerUpSettle::Outcome::kept)
            << goal;
        EXPECT_FALSE(drawn) << goal;
        slots.repairGoal(5);
        EXPECT_EQ(slots.goal, 5) << goal;
    }
    // A goal above zero is left alone, even when it differs from the value offered.
    PowerUpSlots kept = chargedSlots(T::none, T::none, T::none, 0, 8);
    kept.repairGoal(5);
    EXPECT_EQ(kept.goal, 8);
}

TEST(PowerUpSlotsTest, TheBagHoldsTheKindsNotExcludedByWeight)
{
    // The order matters as well as the weights, since a draw picks by position: entries 12 to 15
    // are the four of kind 4. The 20 entries lose 3 without hexagons, giving 17, and 3 more
    // without circles, giving 14.
    const std::vector<int> full = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6, 7};
    std::vector<int> built;
    for (PowerUpType type : PowerUpSlots::buildBag({}))
        built.push_back(static_cast<int>(type));
    EXPECT_EQ(built, full);
    EXPECT_EQ(PowerUpSlots::buildBag({T::hexagon}).size(), 17u);
    EXPECT_EQ(PowerUpSlots::buildBag({T::circle, T::hexagon}).size(), 14u);
}

TEST(PowerUpSlotsTest, CreatingSlotsChargesOnlyTheGivenKinds)
{
    PowerUpSlots slots;
    // No kind is given as charged, so the super flags are ignored and the boxes take their types
    // from the second list. The charging index 7 is outside the three slots and becomes 0.
    slots.create({T::none, T::none, T::none}, {T::add, T::destroy, T::circle}, {true, true, true}, 7);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(slots.slots[static_cast<std::size_t>(i)].charged) << i;
        EXPECT_FALSE(slots.slots[static_cast<std::size_t>(i)].super) << i;
    }
    EXPECT_EQ(slots.slots[1].type, T::destroy);
    EXPECT_EQ(slots.charging, 0);

    // Slots 0 and 2 are charged and keep the given kinds. The middle one is empty, so its super
    // flag is dropped, and as index 1 is a slot that can charge, it is kept.
    slots.create({T::add, T::none, T::hexagon}, {T::square, T::destroy, T::circle}, {true, true, false}, 1);
    EXPECT_EQ(slots.slots[0].type, T::add);
    EXPECT_TRUE(slots.slots[0].super);
    EXPECT_EQ(slots.slots[2].type, T::hexagon);
    EXPECT_FALSE(slots.slots[1].super);
    EXPECT_EQ(slots.charging, 1);
}

TEST(PowerUpSlotsTest, TheIndicatorComesWithAFullRowOfBoxesUnderSuperPowers)
{
    PowerUpSlots slots = chargedSlots(T::add, T::add, T::add, 3);
    // All three boxes are charged but none is super, so the indicator appears and the 3 points of
    // progress are reset to 0.
    PowerUpChargeDisplay shown = slots.settleDisplay(true);
    EXPECT_EQ(shown.indicatorChange, 1);
    EXPECT_EQ(slots.progress, 0);
    EXPECT_FALSE(shown.grows);

    // Emptying one box breaks the full row, so the indicator goes away and the bar grows again, to
    // 2 / 5 = 0.4.
    slots.empty(1);
    slots.progress = 2;
    PowerUpChargeDisplay hidden = slots.settleDisplay(true);
    EXPECT_EQ(hidden.indicatorChange, -1);
    EXPECT_TRUE(hidden.grows);
    EXPECT_FLOAT_EQ(hidden.growth, 0.4f);
    // The change is measured against the state left by the previous call, so settling again with
    // nothing altered reports 0.
    EXPECT_EQ(slots.settleDisplay(true).indicatorChange, 0);
}

} // namespace
