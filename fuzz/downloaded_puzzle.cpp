// Feeds arbitrary bytes as a downloaded puzzle file: the reader and the check of the format
// always reach a verdict, a refused file leaves the caller's board and limits as they were,
// and an accepted one holds only values the format gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/modes/venture/DownloadedPuzzleFile.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Copied so that a read past the end is caught, whatever the caller's buffer.
    char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        __builtin_memcpy(copy, data, size);
    const std::string_view text(copy, size);

    BoardCellGrid before{};
    before[1][2].type = 3;
    BoardCellGrid grid = before;
    int twoStar = 7;
    int threeStar = 4;
    const bool accepted = DownloadedPuzzleFile::parse(text, grid, twoStar, threeStar);
    std::free(copy);

    if (!accepted) {
        check(grid == before && twoStar == 7 && threeStar == 4);
        return 0;
    }
    check(size <= static_cast<std::size_t>(DownloadedPuzzleFile::maxBytes));
    check(DownloadedPuzzleFile::isWithinFormat(grid, twoStar, threeStar));
    for (const auto& row : grid)
        for (const BoardCell& cell : row)
            check(cell.number >= -9 && cell.number <= 9);
    check(twoStar >= 0 && twoStar <= 9 && threeStar >= 0 && threeStar <= 9);
    return 0;
}
