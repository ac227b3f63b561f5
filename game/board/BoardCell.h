#pragma once

#include <array>

// One cell of a fixed board as its file describes it; the reading scene builds the tile.
// The caller sets the defaults below before reading, since the file only overrides.
struct BoardCell {
    int type = 5;
    int splitType = 15;
    int splitLayout = -1;
    int number = 2;
    int special = 0;
    int connectionDirection = 0;
    int blockedDirection = -1;

    bool operator==(const BoardCell&) const = default;
};

// Indexed [row][column], row 0 at the bottom as the board addresses its cells.
using BoardCellGrid = std::array<std::array<BoardCell, 4>, 4>;
