#pragma once

#include <random>
#include <vector>

#include "game/board/TileType.h"

// The types of a tempo run's opening board, indexed [row][column]: dealt row by row from row 0,
// each cell a uniform draw among the types 0 to types - 1 that would not complete a run of three
// with the two cells below it or the two to its left. So the board opens with no run of three.
std::vector<std::vector<TileType>> dealTempoOpeningBoard(std::mt19937& random, int rows, int columns, int types);
