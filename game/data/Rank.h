#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace engine {
struct Color3B;
class Sprite;
} // namespace engine

// The classic ladder. 7 is no rank: it is what nextRank gives for Gold I, the top of the first
// tier, and callers read it (and 11) as "there is no next rank". Values outside the table are
// shown as unranked.
enum class Rank : std::int32_t {
    BronzeI = 0,
    BronzeII = 1,
    BronzeIII = 2,
    SilverI = 3,
    SilverII = 4,
    SilverIII = 5,
    GoldI = 6,
    GoldII = 8,
    GoldIII = 9,
    Diamond = 10,
};

// The rank's number as the saves store it.
constexpr std::int32_t valueOf(Rank rank)
{
    return static_cast<std::int32_t>(rank);
}

Rank nextRank(Rank rank);
// The tops of the two tiers, Gold I and Diamond, stay where they are.
Rank nextRankInTier(Rank rank);

// The save-facing name: the key of the per-rank records.
std::string getRankName(Rank rank);
// The localised title, for display only.
std::string getRankTitle(Rank rank);
std::string getRankImageName(Rank rank);

// The badge, tinted, centred on (x, y), without a parent. Never null: a badge that cannot load
// is an empty sprite, so callers may add it unchecked.
engine::Sprite* createRankSprite(Rank rank, const engine::Color3B& colour, float x, float y, float scale);

// The game settings a ranked run starts with; callers add their own keys.
nlohmann::json makeRankGameSettings(Rank rank, bool newGame);
// 5 once the player's saved rank is Diamond, else 4.
std::int32_t getDefaultNumberOfTypes();
