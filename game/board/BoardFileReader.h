#pragma once

#include "game/board/BoardCell.h"

#include <string>
#include <string_view>

// Reads ".tilvan" boards: four lines of cells, top row first, then an optional trailer with
// the move limits ("m3,4" the most moves for three stars, "m2,6" for two). Each character
// updates the current cell; nothing outside the text or the grid is ever touched.
class BoardFileReader {
public:
    // Fills the grid and the limits the text gives; the rest keep the caller's values.
    static void parse(std::string_view text, BoardCellGrid& grid, int& twoStarLimit, int& threeStarLimit);
    // A board from the resources or the data directory; a file that cannot be read leaves
    // everything as the caller set it.
    static void parsePuzzleFile(const std::string& fileName, BoardCellGrid& grid, int& twoStarLimit,
        int& threeStarLimit);
    static void loadPuzzleCells(const std::string& fileName, BoardCellGrid& grid);
};
