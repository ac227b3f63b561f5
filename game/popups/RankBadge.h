#pragma once

#include <cstdint>

namespace engine {
struct Color3B;
class Node;
}
enum class Rank : std::int32_t;

// A rank's badge on its round plate, both centred on the returned node's origin and scaled so
// the plate is `height` tall. The rank pop-ups all show their rank this way.
engine::Node* createRankBadge(Rank rank, const engine::Color3B& plateColour, const engine::Color3B& badgeColour,
                              float height);
