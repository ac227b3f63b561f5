#pragma once

#include <functional>
#include <string>

#include "game/app/TempoTrackType.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/ui/BasicPopUp.h"

enum class GameMode : std::int32_t;

// One card of the tempo mode carousel: for one track and one way of playing it, the mode's
// tinted cover, name and description, the track's name, the player's record in that mode and
// a play button; or, when the mode is locked, the lock and the reason. Dressed in the track's
// skin.
class TempoModePopUp : public BasicPopUp {
public:
    TempoModePopUp() = default;

    // onSelect hears the card's track when play is pressed (an empty one is skipped). The two
    // sizes, the game mode and the last two arguments do not change the card. False, with
    // nothing added, when the panel cannot be made.
    bool init(float width, float height, TempoMode mode, TempoTrackType track, GameMode gameMode,
              std::function<void(TempoTrackType)> onSelect, bool available, std::string lockReason, bool unused,
              std::string unusedText);
    using BasicPopUp::init;

    TempoMode getMode() const { return mode; }
    TempoTrackType getTrack() const { return track; }

private:
    void buildAvailable(std::function<void(TempoTrackType)> onSelect);
    void buildLocked(const std::string& lockReason);

    TempoMode mode = TempoMode::infinite;
    TempoTrackType track = TempoTrackType::vesk1;
};
