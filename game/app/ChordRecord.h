// A chord the music may release in one event: the sounds it folds together.
#pragma once

#include <vector>

struct ChordRecord {
    int chordId = 0;            // 44, 45 or 46: "eventA", "eventB", "eventC"
    std::vector<int> soundIds;  // without duplicates
};
