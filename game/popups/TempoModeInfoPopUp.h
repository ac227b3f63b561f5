#pragma once

#include <functional>

#include "game/app/TempoTrackType.h"
#include "game/popups/ModeInfoPopUp.h"

namespace engine {
class Sprite;
}

// The explanation shown before the first tempo run, in the colours of the track about to be
// played: what tempo is, the headphones picture, a word about sound, and play.
class TempoModeInfoPopUp : public ModeInfoPopUp {
public:
    TempoModeInfoPopUp() = default;

    // A track outside the table takes the table's fallback row and its skin. False, with
    // nothing built, only when the panel cannot be made.
    bool init(TempoTrackType track, std::function<void()> onPlay);
    using ModeInfoPopUp::init;

    // Null when the picture is missing.
    engine::Sprite* getPicture() const { return picture; }

private:
    engine::Sprite* picture = nullptr;
};
