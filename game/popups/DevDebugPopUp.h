#pragma once

#include "game/ui/BasicPopUp.h"

// The developer's tool panel: resets the tutorial hints and the achievements, reports a test
// achievement, switches the debug undo aid and the high-resolution setting, and (in developer
// mode) stacks one of every announcement to look at. Labels are the developers' own English.
class DevDebugPopUp : public BasicPopUp {
public:
    bool init(SkinType skin) override;
    using BasicPopUp::init;

    // The tutorial hints that "reset tutorials" shows again, in the order they are reset.
    static const char* const kTutorialStats[11];

private:
    void resetTutorials();
    void toggleHighResolution();
};
