#pragma once

#include "game/board/TileType.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ScanGrid;

// How a new tile's type is chosen so that it hands the player no ready-made run, and favours
// the types its row and column show least.

// The types that would complete a run of `runLength` through the cell, along its row and
// along its column; each out value is written only when such a run is found. Fixed (12, 13)
// and clearing tiles end the row walk but are passed over in the column.
void chooseNewTileTypes(const ScanGrid& grid, int row, int column, int runLength, TileType& rowType,
    TileType& columnType);

// How often each type 0-10 shows towards the cell on the sides of the other tiles of its row
// and column; fixed and clearing tiles, and sides showing kinds past the table, count nothing.
std::vector<int> countFacingTypes(const ScanGrid& grid, int row, int column);

// The bag a new type is drawn from: each type in play but the two left out goes in
// (lines - count) times, where lines is rows + columns - 4.
std::vector<int> refillPool(const std::vector<int>& counts, int numberOfTypes, int leftOutA, int leftOutB, int lines);

// The bag for the cell from what its row and column show, leaving out the two types given;
// lines comes from the grid's size.
std::vector<int> cellRefillPool(const ScanGrid& grid, int row, int column, int numberOfTypes, TileType leftOutA,
    TileType leftOutB);

// One draw from a bag; with an empty bag, the lowest type in play not left out, else 0.
int drawRefillType(const std::vector<int>& pool, int numberOfTypes, int leftOutA, int leftOutB, std::uint32_t draw);

// One draw from the bag that the counts make (drawRefillType of refillPool).
int pickWeightedType(const std::vector<int>& counts, int numberOfTypes, int leftOutA, int leftOutB, int lines,
    std::uint32_t draw);

// The whole choice for an emptied cell.
TileType chooseRefillType(const ScanGrid& grid, int row, int column, int numberOfTypes, std::uint32_t draw);
