// One sound of the beat sequence and whether a play of it waits for the next step.
#pragma once

struct SequenceEntry {
    int soundId = 0;
    int marked = 0;
};
