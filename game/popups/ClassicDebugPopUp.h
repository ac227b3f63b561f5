#pragma once

#include "game/ui/BasicPopUp.h"

// The classic run's debug panel: asks a running classic scene for power-ups or a full level
// line (by custom event, so it does nothing elsewhere), steps the debug gold level and
// switches how the next run starts.
class ClassicDebugPopUp : public BasicPopUp {
public:
    // Dispatched without user data on the director's first dispatcher; the classic scene
    // listens for them, grants or fills, then pops every pop-up.
    static constexpr const char* kGetSuperPowersEvent = "debugGetSuperPowers";
    static constexpr const char* kGetPowersEvent = "debugGetPowers";
    static constexpr const char* kFillUpMatchesEvent = "debugFillUpMatches";

    bool init(SkinType skin) override;
    using BasicPopUp::init;
};
