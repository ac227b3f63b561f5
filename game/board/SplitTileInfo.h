#pragma once

#include "game/board/TileType.h"

// One half of a split tile that a run used: a side on which that half shows, and its type.
// The half is removed once the scan of both directions is over, never during it.
struct SplitTileInfo {
    int row = 0;
    int column = 0;
    int side = 0;
    TileType type = TileType::none;

    bool operator==(const SplitTileInfo&) const = default;
};
