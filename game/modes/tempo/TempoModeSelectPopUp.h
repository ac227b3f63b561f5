#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "game/app/TempoTrackType.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/ui/HorizontalSelectPopUp.h"

class TempoModePopUp;
enum class GameMode : std::int32_t;

// The chooser of how to play one tempo track: the cards of zen, finite and infinite, twice over
// so the ring turns either way, three pips. Infinite stays locked until the track's record
// says otherwise. It opens on the mode chosen last for the track; a card's play button stores
// the track and mode in the slot, saves, and reports both to the creator. A choice does not
// pop the carousel.
class TempoModeSelectPopUp : public HorizontalSelectPopUp {
public:
    static constexpr int pageCount = 6;

    TempoModeSelectPopUp();
    ~TempoModeSelectPopUp() override;

    // The two sizes are the grid unit and the tile size of a four-column grid. Always true.
    bool init(TempoTrackType track, std::function<void(TempoMode, TempoTrackType)> onSelect, float unit,
              float tileWidth);
    using HorizontalSelectPopUp::init;

    TempoModePopUp* createTempoModePopup(TempoMode mode, TempoTrackType track, bool unlocked,
                                         const std::string& lockText);
    // The infinite card's lock text.
    static std::string getLockText();
    // The card's backdrop colour; black for anything that is no mode card.
    static engine::Color3B getPageColor(engine::Node* page);
    void onCardSelected();

    void onPageChanged(engine::Node* page) override;

    // The page of the mode stored last: zen 0, infinite 2, anything else finite.
    static int startPage(int lastModeSelected);

    TempoMode getCurrentMode() const { return currentMode; }
    TempoTrackType getTrack() const { return track; }

private:
    std::function<void(TempoMode, TempoTrackType)> onSelect;
    GameMode gameMode;
    TempoMode currentMode = TempoMode::finite;
    TempoTrackType track = TempoTrackType::vesk1;
};
