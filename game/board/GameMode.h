#pragma once

#include <cstdint>

// Which kind of run a scene plays. The numbers pick leaderboards and saved boards; 1, 2 and 6
// name no mode.
enum class GameMode : std::int32_t {
    classic = 0,
    casual = 3,
    explore = 4,
    tutorial = 5,
    tempo = 7,
    // Not a run: the skin chooser opened from the main menu.
    menu = 8,
};
