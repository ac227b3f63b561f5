#pragma once

#include "game/board/BoardCell.h"

#include <cstdint>
#include <string>
#include <string_view>

// Puzzle boards that arrive from outside (the download of every puzzle, the test puzzle). The
// board reader accepts any text and fills what it can; a file from outside is played only when
// it is small and every value it gives lies within the board format, so a damaged or hostile
// download never reaches the board.
class DownloadedPuzzleFile {
public:
    static constexpr std::int64_t maxBytes = 4096;

    // Reads the file; false, with the outputs untouched, when it cannot be read, is over
    // maxBytes or gives a value outside the format.
    static bool read(const std::string& path, BoardCellGrid& grid, int& twoStarLimit, int& threeStarLimit);
    // The same for text already in memory; the outputs are the starting values, as for the reader.
    static bool parse(std::string_view text, BoardCellGrid& grid, int& twoStarLimit, int& threeStarLimit);
    // Move numbers -9 to 9, limits 0 to 9, and the kinds, layouts and directions the reader knows.
    static bool isWithinFormat(const BoardCellGrid& grid, int twoStarLimit, int threeStarLimit);
};
