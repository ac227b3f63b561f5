#pragma once

#include "game/board/PowerUpType.h"

#include <nlohmann/json_fwd.hpp>

#include <set>

// The settings every board mode reads from the configuration it starts with. A value of the
// wrong kind falls back to its default without a message: configurations come from the
// modes and from saved runs, and a run must start either way.
struct BoardConfig {
    int numberOfTypes = 4;
    bool fourInARowEnabled = true;
    bool powerUpsEnabled = true;
    // Kept as it was unless the configuration names one.
    int startingMoveNumber = 2;
    // The shape powers of the shapes not in play.
    std::set<PowerUpType> excludedPowerUps;

    // The default type count comes from the player's saved rank.
    void apply(const nlohmann::json& config);
    void apply(const nlohmann::json& config, int defaultNumberOfTypes);
};
