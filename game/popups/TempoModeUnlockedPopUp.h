#pragma once

#include <functional>

#include "game/app/TempoTrackType.h"
#include "game/popups/ModeUnlockedPopUp.h"

// Tells the player tempo mode is open: its name over a line between two notes, its cover and
// play now / try later, in the skin of the given track.
// Children: "header", "subtitle", "note0", "note1", "cover".
class TempoModeUnlockedPopUp : public ModeUnlockedPopUp {
public:
    TempoModeUnlockedPopUp() = default;

    // False, with nothing built, when the panel cannot be made.
    bool init(TempoTrackType track, std::function<void()> onPlayNow, std::function<void()> onTryLater);
    using BasicPopUp::init;
};
