#pragma once

#include <cstdint>

// The kinds of game controller the prompts draw art for and the navigation tells apart. The
// values are stable: prompts and the tutorial compare them.
enum class ControllerType : std::int32_t {
    none = 0,
    siriFirstGen = 1,
    siriSecondGen = 2,
    iOSRemote = 3,
    dualShock4 = 4,
    dualSense = 5,
    xboxOne = 6,
    switchPro = 7,
    mfi = 8,
};
