// The step sequence the music's markers set up: marked sounds play as one "sequence" event every
// few beats, at the pattern's pace.
#pragma once

#include "game/app/SequenceEntry.h"

#include <vector>

struct SequenceState {
    std::vector<int> pattern;  // beats per step
    int index = 0;             // next pattern position
    int countdown = 0;         // beats to the next step
    std::vector<SequenceEntry> entries;
    int mode = 2;  // steps run only in mode 2
};
