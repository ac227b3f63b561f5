#pragma once

#include <string>

#include "game/ui/MenuPopUp.h"

// The casual board's pause menu: the in-game menu with a ranks row between skins and retry.
// Like every menu it asks for the Game Center access point while it is the active pop-up.
class CasualMenuPopUp : public MenuPopUp {
public:
    CasualMenuPopUp() = default;

    // Rows top first; labels are shown as given and a row with an empty label (the retry row
    // of a caller that gives no text) is left out. False, with nothing built, when the panel
    // cannot be made.
    bool init(SkinType skin, const std::string& title, Row home, Row options, Row skins, Row ranks, Row retry);
    using MenuPopUp::init;
};
