#pragma once

#include <string>

#include "game/visual/SkinType.h"

// What the game shows and stores of one skin.
struct SkinInfo {
    SkinInfo(SkinType type, const std::string& displayName, const std::string& family, const std::string& id)
        : type(type), displayName(displayName), family(family), id(id)
    {
    }

    SkinType type;
    std::string displayName;
    // Chooses the skin's sound set.
    std::string family;
    // The skin as the save data knows it.
    std::string id;
};
