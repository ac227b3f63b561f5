#pragma once

#include <functional>

#include "game/popups/ModeUnlockedPopUp.h"

// Offers casual mode: "casual mode", a prompt, three bullet lines, the mode's cover and play
// now / try later, in skin 4.
// Children: "header", "offer", "bullets", "cover".
class CasualModeUnlockedPopUp : public ModeUnlockedPopUp {
public:
    CasualModeUnlockedPopUp() = default;

    // False, with nothing built, when the panel cannot be made.
    bool init(std::function<void()> onPlayNow, std::function<void()> onTryLater);
    using BasicPopUp::init;
};
