#pragma once

#include <functional>
#include <string>

#include "game/app/TempoTrackType.h"
#include "game/ui/BasicPopUp.h"

// Tells the player that finishing a track has opened its infinite mode: the mode's name and
// promise at the top, its cover, the track's name and one "great" button, in the track's skin.
// The button only runs its action; the pop-up never pops itself.
// Children: "header", "description", "cover", "trackLine".
class TrackModeUnlockedPopUp : public BasicPopUp {
public:
    TrackModeUnlockedPopUp() = default;

    // False, with nothing built, when the panel cannot be made.
    bool init(TempoTrackType track, std::function<void()> onGreat);
    using BasicPopUp::init;

    // The track line's markup: the label text with the track's name at each "[x]".
    const std::string& getTrackLineMarkup() const { return trackLineMarkup; }

private:
    std::string trackLineMarkup;
};
