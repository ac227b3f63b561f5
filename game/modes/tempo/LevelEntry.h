#pragma once

// One level of a tempo run's queue: the speed zone its tempo timer takes and the matches it
// needs before the next level may start.
struct LevelEntry {
    int speed = 0;
    int matches = 0;
    bool active = false;
};
