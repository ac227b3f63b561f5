#pragma once

#include <functional>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/board/TileType.h"
#include "game/ui/HorizontalSelectPopUp.h"

class VenturePopUp;

// The levels of one explore episode, one card each, with a pip per level that shows it locked
// (black), open (white) or completed (white under a crown). Opens on the level tapped on the
// pack page, or on level 0 when that is no level. Play makes the card's skin the current one,
// saved, then reports the level and its two tile types; the carousel stays open.
class VentureSelectPopUp : public HorizontalSelectPopUp {
public:
    using PlayCallback = std::function<void(int level, TileType colorA, TileType colorB)>;

    VentureSelectPopUp() = default;

    // False for an episode without levels: there is nothing to page through.
    bool init(int episode, int startLevel, PlayCallback onPlay, float unit, float tileSize);
    using HorizontalSelectPopUp::init;

    VenturePopUp* createLevelCard(int episode, int level, int status);
    // A card's colour; black for anything that is no card.
    engine::Color3B getPageColor(engine::Node* page) const;
    void onPlayLevel(int level);

    engine::Node* createPipOutline(int index) override;

    // The level statuses as read when the carousel was built, by level.
    const std::vector<int>& getStatuses() const { return statuses; }

private:
    float unit = 0.0f;
    float tileSize = 0.0f;
    PlayCallback onPlay;
    std::vector<int> statuses;
};
