#pragma once

#include "game/board/PowerUpType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

// One of the three boxes above the grid, as the rules see it.
struct PowerUpSlot {
    PowerUpType type = PowerUpType::none;
    bool charged = false;
    // Upgraded to the super form once all three were charged.
    bool super = false;
};

// What a settle decided, for the scene to show: an upgrade of the charging slot or an earn
// drawn from the bag (which the scene hands to its earn hook).
struct PowerUpSettle {
    enum class Outcome { kept, upgraded, earn };
    Outcome outcome = Outcome::kept;
    // The slot that took its super form.
    int upgradedSlot = -1;
    PowerUpType earned = PowerUpType::none;
};

// What the super-charge indicator and the charging fill should do after a settle.
struct PowerUpChargeDisplay {
    // +1 the indicator appears now, -1 it goes now, 0 unchanged.
    int indicatorChange = 0;
    float indicatorFill = 0.0f;
    // Set when the charging fill should grow by `growth` over the charge time.
    bool grows = false;
    float growth = 0.0f;
};

// The power-up boxes' charging rules, kept free of nodes: three slots, the slot that charges
// next, the progress towards the goal, and the bag earned kinds are drawn from.
class PowerUpSlots {
public:
    static constexpr int kCount = 3;
    static constexpr int kLeft = 0;
    static constexpr int kMiddle = 1;
    static constexpr int kRight = 2;

    std::array<PowerUpSlot, kCount> slots{};
    // Index of the slot that fills next.
    int charging = 0;
    int progress = 0;
    int goal = 5;
    // The part of the charging box shown filled, and whether the super-charge indicator is up.
    float shownFraction = 0.0f;
    bool indicatorShown = false;
    std::vector<PowerUpType> bag;

    // 0-3 to 100-103, add to add-all, swaps to swap-all, anything else to destroy-all.
    static PowerUpType superFormOf(PowerUpType type);
    // Kinds 0-7 not excluded, repeated by weight (3, 3, 3, 3, 4, 2, 1, 1), in ascending order.
    static std::vector<PowerUpType> buildBag(const std::set<PowerUpType>& excluded);

    // The given kinds; a given 8 keeps its drawn kind but stays empty. A charged slot keeps its
    // remembered super flag. A charging index outside 0-2 means the left slot.
    void create(const std::array<PowerUpType, kCount>& given, const std::array<PowerUpType, kCount>& drawn,
        const std::array<bool, kCount>& rememberedSuper, int chargingIndex);

    bool allCharged() const;
    bool allSuper() const;
    // The first empty slot, else the first not yet super; -1 when every slot is super.
    int nextToCharge() const;
    // Moves the charging slot there (it stays when none qualifies) and empties the shown fill.
    void selectNextToCharge();

    // min(progress / goal, 1); a goal of 0 or less shows nothing rather than dividing by it.
    float chargeFraction() const;
    // A goal that could never be reached as a goal (restored or stored as 0 or less) would
    // hand out a power-up at every settle: the scene's own goal stands in.
    void repairGoal(int fallbackGoal);
    bool goalReached() const { return goal > 0 && progress >= goal; }

    // Spends one goal's worth of progress (never below 0) and takes the next goal.
    void spendGoal(int nextGoal);
    // Charges the charging slot with `type` and moves charging on.
    void grant(PowerUpType type);
    void earn(PowerUpType type, int nextGoal)
    {
        spendGoal(nextGoal);
        grant(type);
    }
    // Using a slot empties it, super form and all.
    void empty(int index);
    // Undoing a shape power gives its slot back charged.
    void recharge(int index);

    // Steps 1 to 3 of settling: the upgrade when super powers are on and every box is charged,
    // else an earn drawn from the bag (only while the charging slot has its fill). An empty bag
    // earns nothing and keeps the progress. `draw` is called only when an earn is due.
    PowerUpSettle decide(bool superEnabled, bool chargingHasFill, const std::function<std::uint32_t()>& draw);
    // The indicator and the charging fill after the decision (and after any earn it led to).
    PowerUpChargeDisplay settleDisplay(bool superEnabled);
};
