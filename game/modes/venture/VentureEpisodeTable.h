#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// The explore levels, compiled in: a list of episodes, each a list of level objects. A level
// object is also the board configuration handed unchanged to the scene that plays it, so the
// readers only ever change copies of it. Levels are addressed by episode and level index.
class VentureEpisodeTable {
public:
    // Built on the first call and kept, unchanged, for the rest of the process.
    static const nlohmann::json& getInstance();
    static nlohmann::json build();

    // 0 for an episode outside the table.
    static int getLevelCount(const nlohmann::json& table, std::int32_t episode);
    // A copy that belongs to the caller; an empty object for a place outside the table.
    static nlohmann::json getLevel(const nlohmann::json& table, std::int32_t episode, std::int32_t level);
};
