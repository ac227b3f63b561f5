#pragma once

#include <cstdint>

#include "engine/base/Color3B.h"

namespace engine {
class Node;
}
enum class Rank : std::int32_t;

// How a rank's badge is dressed: the plate, the emblem on it, and the plate's two fills under it.
struct RankBadgeLook {
    engine::Color3B plateColour;
    std::uint8_t plateOpacity = 255;
    engine::Color3B emblemColour;
    std::uint8_t emblemOpacity = 255;
    bool withFills = false;
    engine::Color3B fill1;
    engine::Color3B fill2;
};

// A rank's emblem on its plate (and the fills under it when asked): a node `size` wide and tall,
// anchored at its centre, the plate scaled to its height. The board's corner, the mode cards and
// the rank pop-ups all show a rank this way. A lost picture leaves its layer blank.
engine::Node* createRankBadge(Rank rank, const RankBadgeLook& look, float size);

// The plate in `plateColour` with the emblem in `badgeColour`, both opaque, no fills.
engine::Node* createRankBadge(Rank rank, const engine::Color3B& plateColour, const engine::Color3B& badgeColour,
                              float height);
