/*
 * Decides when a power-up box is earned or upgraded, working on plain data only. decide applies an
 * upgrade itself but merely reports an earned kind, which the caller then has to apply through
 * earn. settleDisplay comes after that, because it reads the slots and progress the decision left
 * behind. The charging index is used unchecked to address a slot, so it must stay between 0 and 2.
 */
#include "game/board/PowerUpSlots.h"

#include <algorithm>

PowerUpType PowerUpSlots::superFormOf(PowerUpType type)
{
    switch (type) {
    case PowerUpType::square:
    case PowerUpType::triangle:
    case PowerUpType::circle:
    case PowerUpType::hexagon: return static_cast<PowerUpType>(static_cast<std::int32_t>(type) + 100);
    case PowerUpType::add: return PowerUpType::addAll;
    case PowerUpType::swapHorizontal:
    case PowerUpType::swapVertical: return PowerUpType::swapAll;
    default: return PowerUpType::destroyAll;
    }
}

std::vector<PowerUpType> PowerUpSlots::buildBag(const std::set<PowerUpType>& excluded)
{
    // Indexed by kind. With nothing excluded the bag holds 20 entries, so kind 4 comes up in 4 of
    // 20 draws.
    static constexpr int kWeights[] = {3, 3, 3, 3, 4, 2, 1, 1};
    std::vector<PowerUpType> bag;
    for (int kind = 0; kind < 8; ++kind) {
        const auto type = static_cast<PowerUpType>(kind);
        if (excluded.count(type) == 0)
            bag.insert(bag.end(), static_cast<std::size_t>(kWeights[kind]), type);
    }
    return bag;
}

void PowerUpSlots::create(const std::array<PowerUpType, kCount>& given, const std::array<PowerUpType, kCount>& drawn,
    const std::array<bool, kCount>& rememberedSuper, int chargingIndex)
{
    for (int i = 0; i < kCount; ++i) {
        PowerUpSlot& slot = slots[static_cast<std::size_t>(i)];
        const PowerUpType type = given[static_cast<std::size_t>(i)];
        slot.charged = type != PowerUpType::none;
        slot.type = slot.charged ? type : drawn[static_cast<std::size_t>(i)];
        // An empty slot drops its remembered flag, which keeps the rule that a super slot is also
        // charged.
        slot.super = slot.charged && rememberedSuper[static_cast<std::size_t>(i)];
    }
    charging = chargingIndex >= 0 && chargingIndex < kCount ? chargingIndex : kLeft;
}

bool PowerUpSlots::allCharged() const
{
    return std::all_of(slots.begin(), slots.end(), [](const PowerUpSlot& slot) { return slot.charged; });
}

bool PowerUpSlots::allSuper() const
{
    return std::all_of(slots.begin(), slots.end(), [](const PowerUpSlot& slot) { return slot.super; });
}

int PowerUpSlots::nextToCharge() const
{
    // Empty slots come before upgrades. If only the middle one is empty the result is 1; if all
    // are charged and only the left is super, it is 1 as well.
    for (int i = 0; i < kCount; ++i)
        if (!slots[static_cast<std::size_t>(i)].charged)
            return i;
    for (int i = 0; i < kCount; ++i)
        if (!slots[static_cast<std::size_t>(i)].super)
            return i;
    return -1;
}

void PowerUpSlots::selectNextToCharge()
{
    const int next = nextToCharge();
    if (next >= 0)
        charging = next;
    shownFraction = 0.0f;
}

float PowerUpSlots::chargeFraction() const
{
    if (goal <= 0)
        return 0.0f;
    return std::min(static_cast<float>(progress) / static_cast<float>(goal), 1.0f);
}

void PowerUpSlots::repairGoal(int fallbackGoal)
{
    if (goal <= 0)
        goal = fallbackGoal;
}

void PowerUpSlots::spendGoal(int nextGoal)
{
    // Surplus carries over: 7 against a goal of 5 leaves 2.
    progress = std::max(progress - goal, 0);
    goal = nextGoal;
}

void PowerUpSlots::grant(PowerUpType type)
{
    PowerUpSlot& slot = slots[static_cast<std::size_t>(charging)];
    slot.type = type;
    slot.charged = true;
    // Must follow the charged flag, or the search would find this same slot still empty.
    selectNextToCharge();
}

void PowerUpSlots::empty(int index)
{
    if (index < 0 || index >= kCount)
        return;
    // The kind stays, so recharge can restore the slot by setting the flag alone.
    slots[static_cast<std::size_t>(index)].charged = false;
    slots[static_cast<std::size_t>(index)].super = false;
}

void PowerUpSlots::recharge(int index)
{
    if (index >= 0 && index < kCount)
        slots[static_cast<std::size_t>(index)].charged = true;
}

PowerUpSettle PowerUpSlots::decide(
    bool superEnabled, bool chargingHasFill, const std::function<std::uint32_t()>& draw)
{
    PowerUpSettle settle;
    const bool full = allCharged();
    if (superEnabled && full && !allSuper() && goalReached()) {
        PowerUpSlot& slot = slots[static_cast<std::size_t>(charging)];
        slot.type = superFormOf(slot.type);
        slot.super = true;
        settle.outcome = PowerUpSettle::Outcome::upgraded;
        settle.upgradedSlot = charging;
        // Runs after the super flag is set so that the search passes over this slot. The progress
        // then restarts at 0, with no surplus kept as in spendGoal.
        selectNextToCharge();
        progress = 0;
        return settle;
    }
    if (chargingHasFill && goalReached() && !full && !bag.empty() && draw) {
        settle.outcome = PowerUpSettle::Outcome::earn;
        // The remainder picks an entry: in the full bag of 20 a draw of 47 gives entry 7, which is
        // kind 2. Neither slots nor progress change here.
        settle.earned = bag[draw() % bag.size()];
    }
    return settle;
}

PowerUpChargeDisplay PowerUpSlots::settleDisplay(bool superEnabled)
{
    PowerUpChargeDisplay display;
    const bool full = allCharged();
    if (!superEnabled) {
        if (indicatorShown) {
            indicatorShown = false;
            display.indicatorChange = -1;
        }
    } else {
        const bool wanted = full && !allSuper();
        if (wanted && !indicatorShown) {
            indicatorShown = true;
            display.indicatorChange = 1;
            // Happens only in the call that brings the indicator up, so the super charge starts
            // from nothing. The fill is read further down and already reflects the reset.
            progress = 0;
        } else if (!wanted && indicatorShown) {
            indicatorShown = false;
            display.indicatorChange = -1;
        }
    }
    display.indicatorFill = chargeFraction();
    if (!full) {
        display.grows = true;
        // Just the part not shown yet: a progress of 3 of 5 with 0.4 shown grows by 0.2. A
        // fraction that fell gives 0 rather than a shrinking fill.
        display.growth = std::max(chargeFraction() - shownFraction, 0.0f);
    }
    return display;
}
