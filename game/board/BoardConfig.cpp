/*
 * Fills the board settings from a JSON value, reading anything but an object as an empty one so
 * that both overloads end with complete settings.
 */
#include "game/board/BoardConfig.h"

#include "game/data/JsonIntegers.h"
#include "game/data/Rank.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

bool readBool(const nlohmann::json& config, const char* key)
{
    const auto found = config.find(key);
    // Reads as true unless the key holds an explicit false, so a missing or non-boolean value
    // leaves the feature on.
    return found == config.end() || !found->is_boolean() || found->get<bool>();
}

} // namespace

void BoardConfig::apply(const nlohmann::json& config)
{
    apply(config, getDefaultNumberOfTypes());
}

void BoardConfig::apply(const nlohmann::json& config, int defaultNumberOfTypes)
{
    if (!config.is_object()) {
        apply(nlohmann::json::object(), defaultNumberOfTypes);
        return;
    }
    numberOfTypes = jsonMemberInt(config, "numberOfTypes", defaultNumberOfTypes);
    fourInARowEnabled = readBool(config, "fourInARowEnabled");
    powerUpsEnabled = readBool(config, "powerUpsEnabled");
    const auto starting = config.find("startingMoveNumber");
    if (starting != config.end() && !starting->is_null() && !starting->is_array())
        startingMoveNumber = jsonToInt(*starting, 2);

    excludedPowerUps.clear();
    // Runs down to the first shape out of play: 4 types exclude each value from 4 up to hexagon,
    // and a negative count is treated as 0.
    for (int shape = static_cast<int>(PowerUpType::hexagon); shape >= std::max(numberOfTypes, 0); --shape)
        excludedPowerUps.insert(static_cast<PowerUpType>(shape));
}
