#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "game/app/TempoTrackType.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/ui/BasicPopUp.h"

class TrackInfo;

// One page of the track carousel, in the colours of the track's skin: the cover, name and
// credit lines of an open track with a select button; a tinted blank cover and a note for a
// track still to come; or the lock and its condition. Only the open form can be pressed.
class TrackPopUp : public BasicPopUp {
public:
    TrackPopUp() = default;

    // unlocked picks the open form; otherwise comingSoon picks the coming-soon form and neither
    // the locked one. lockText is the coming-soon note or the unlock condition. False, with
    // nothing built, when the panel cannot be made.
    bool init(TempoTrackType track, std::function<void(TempoTrackType)> onSelect, bool unlocked,
              std::string lockText, bool comingSoon);
    using BasicPopUp::init;

    TempoTrackType getTrack() const { return track; }
    // The pictures a card of that form shows, so a carousel can have them decoded side by side
    // before it builds its cards.
    static std::vector<std::string> pictures(TempoTrackType track, bool unlocked, bool comingSoon);

private:
    void buildUnlocked(const TrackInfo& info, std::function<void(TempoTrackType)> onSelect);
    void buildComingSoon(const std::string& note);
    void buildLocked(const std::string& condition);
    // A music note and one credit line below the name at `at`; returns the middle of the
    // line's lower edge, which the cover is centred against.
    engine::Vec2 addCreditLine(const std::string& text, const engine::Vec2& at, float nameHeight, int line);

    TempoTrackType track = TempoTrackType::vesk1;
    SpriteSheetHold covers;
};
