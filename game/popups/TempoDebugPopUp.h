#pragma once

#include "game/ui/BasicPopUp.h"

// The tempo run's debug panel: switches the tempo scene's four debug flags.
class TempoDebugPopUp : public BasicPopUp {
public:
    bool init(SkinType skin) override;
    using BasicPopUp::init;
};
