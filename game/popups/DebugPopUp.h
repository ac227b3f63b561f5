#pragma once

#include "game/ui/BasicPopUp.h"

class RoundedButton;

// The general debug panel: opens the classic and tempo panels, hides the HUD, unlocks every
// reward skin and the first two tracks, and steps the saved rank (its row shows the rank).
class DebugPopUp : public BasicPopUp {
public:
    bool init(SkinType skin) override;
    using BasicPopUp::init;

    // Moves the saved rank on: 0 to 6 in a ring, and 7 (never saved) to 10 on to 10, then 0.
    void cycleRank();
    // The rank after `saved` on the button's ring.
    static int nextDebugRank(int saved);

    RoundedButton* getRankButton() const { return rankButton; }

private:
    void unlockEverything();
    template <class Panel>
    void pushPanel();

    RoundedButton* rankButton = nullptr;
};
