#pragma once

#include <array>

#include <nlohmann/json_fwd.hpp>

#include "game/board/PowerUpSlots.h"

// The three boxes as a run record and an undo snapshot keep them. Writing and reading go
// through one table of members, so the two directions cannot drift apart.
struct PowerUpRecord {
    // A slot the board has not built is not written; reading marks the slots the record holds.
    std::array<bool, PowerUpSlots::kCount> built{};
    std::array<PowerUpSlot, PowerUpSlots::kCount> slots{};
    // The slot charging next; -1 when the board had no slot.
    int selected = -1;
    int progress = 0;
    int goal = 0;

    void write(nlohmann::json& record) const;
    // Guarded against damaged files: an absent slot or a kind no box can hold reads as an empty
    // box, and with a goal of 0 or less (nothing to divide by) the progress reads as 0.
    static PowerUpRecord read(const nlohmann::json& record);
};
