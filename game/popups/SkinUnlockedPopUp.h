#pragma once

#include <functional>
#include <vector>

#include "game/ui/BasicPopUp.h"

class ArtifactTile;
namespace engine {
class Label;
}

// Announces a newly unlocked skin, dressed like the skin's own card: the panel in the skin's
// colours, four sample tiles of the skin and its name, under "skin unlocked". One button
// ("great") or two ("apply now", "try later"); each runs its creator's action and nothing
// more, so a button whose action is empty leaves the pop-up up.
class SkinUnlockedPopUp : public BasicPopUp {
public:
    SkinUnlockedPopUp() = default;

    // An empty second action picks the one-button form. False, with nothing built, only when
    // the panel cannot be made.
    bool init(SkinType skin, std::function<void()> first, std::function<void()> second);
    using BasicPopUp::init;

    const std::vector<ArtifactTile*>& getSampleTiles() const { return sampleTiles; }
    engine::Label* getNameLabel() const { return nameLabel; }

private:
    std::vector<ArtifactTile*> sampleTiles;
    engine::Label* nameLabel = nullptr;
};
