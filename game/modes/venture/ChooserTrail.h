#pragma once

#include <cstddef>
#include <optional>
#include <typeindex>
#include <vector>

#include "game/app/TempoTrackType.h"
#include "game/board/GameMode.h"

class PopUp;
class PopUpManager;

// Where a player is among the choosers a run is picked in: the pop-ups open, bottom first,
// each with the card its carousel shows. A selection scene built anew for another window size
// stacks its first choosers again; the trail turns them to the player's cards and opens again
// the page a chosen card leads on to (a casual rank's skins, a tempo track's modes), so a
// resize leaves the player on the cards they turned to.
class ChooserTrail {
public:
    struct Step {
        std::type_index kind;
        // The carousel's current page; none for a pop-up that is no carousel.
        std::optional<int> card;
        // What reopening the page needs: the skins' mode, the modes' track.
        GameMode mode = GameMode::classic;
        TempoTrackType track{};
        // A mode's first-visit explanation: once read, a new scene no longer stacks it.
        bool explanation = false;
    };

    // Ends below the first pop-up that is leaving.
    static ChooserTrail record(const PopUpManager& manager);
    // On the stack a new selection scene made: the pop-ups that match the trail turn to their
    // cards, a page a card leads on to opens again, and all rest at once, without slides and
    // sounds. An explanation the new stack lacks is passed over, so the chooser it opened
    // keeps its card; otherwise the trail ends at the first pop-up that differs or cannot be
    // opened again.
    void reopen(PopUpManager& manager) const;

    const std::vector<Step>& getSteps() const { return steps; }

private:
    // The pop-up at that height of the stack, opened again when the stack ends below it.
    static PopUp* popUpFor(PopUpManager& manager, std::size_t height, const Step& step);

    std::vector<Step> steps;
};
