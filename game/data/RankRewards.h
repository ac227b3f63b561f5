#pragma once

#include "game/board/PowerUpType.h"
#include "game/data/Rank.h"
#include "game/popups/WhatsNew.h"
#include "game/visual/SkinType.h"

#include <cstdint>
#include <vector>

// A skin that a run at a rank earns once it has cleared `levels` levels.
struct LevelSkinReward {
    SkinType skin;
    std::int32_t levels;

    bool operator==(const LevelSkinReward&) const = default;
};

// What each rank of the classic ladder brings: skins, announced features, the pages of the
// rank information pager and its power-ups. Casual runs pass the rank the player picked.
std::vector<SkinType> getRankSkinRewards(Rank rank);
std::vector<LevelSkinReward> getRankLevelSkinRewards(Rank rank);
std::vector<WhatsNew> getRankWhatsNew(Rank rank);
std::vector<WhatsNew> getRankInfoItems(Rank rank);
// The power-up a new run at the rank starts with; Bronze III and Silver II draw it from the
// process generator.
PowerUpType getRankPowerKind(Rank rank);
bool isPowerUpAllowedAtRank(Rank rank, PowerUpType kind);
