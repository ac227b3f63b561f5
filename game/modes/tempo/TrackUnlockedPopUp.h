#pragma once

#include <functional>

#include "game/app/TempoTrackType.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/ui/BasicPopUp.h"

// Greets a tempo track the player has just been given: its cover, its name beside a music note,
// its credit and one confirming button, all in the track's skin.
class TrackUnlockedPopUp : public BasicPopUp {
public:
    TrackUnlockedPopUp() = default;

    // onDone is the button's action. False, with nothing added, when the panel cannot be made.
    bool init(TempoTrackType track, std::function<void()> onDone);
    using BasicPopUp::init;

private:
    SpriteSheetHold coverHold;
};
