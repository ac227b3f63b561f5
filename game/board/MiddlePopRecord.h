#pragma once

#include "game/board/TileType.h"

// Where the pop over a cleared run goes: the run's middle tile, and whether the run is even,
// in which case the pop sits on the seam between its two middle tiles.
struct MiddlePopRecord {
    bool alongRows = true;
    int row = 0;
    int column = 0;
    bool even = false;
    TileType type = TileType::square;
};
