/*
 * Accepts a puzzle text only when every cell and both star limits are in range. Reading checks the
 * file's size and hands its text to parsing, which works on copies and writes them back together,
 * so a refusal leaves the caller's values untouched.
 */
#include "game/modes/venture/DownloadedPuzzleFile.h"

#include "engine/platform/FileUtils.h"
#include "game/board/BoardFileReader.h"

namespace {

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// 0 to 9 and 15 pass; 10 to 14 are refused.
bool isKnownType(int type)
{
    return inRange(type, 0, 9) || type == 15;
}

bool isWithinFormat(const BoardCell& cell)
{
    return isKnownType(cell.type) && isKnownType(cell.splitType) && inRange(cell.splitLayout, -1, 3) &&
           inRange(cell.number, -9, 9) && cell.special == 0 && inRange(cell.connectionDirection, 0, 4) &&
           inRange(cell.blockedDirection, -1, 1);
}

} // namespace

bool DownloadedPuzzleFile::isWithinFormat(const BoardCellGrid& grid, int twoStarLimit, int threeStarLimit)
{
    if (!inRange(twoStarLimit, 0, 9) || !inRange(threeStarLimit, 0, 9))
        return false;
    for (const auto& row : grid)
        for (const BoardCell& cell : row)
            if (!::isWithinFormat(cell))
                return false;
    return true;
}

bool DownloadedPuzzleFile::parse(std::string_view text, BoardCellGrid& grid, int& twoStarLimit, int& threeStarLimit)
{
    // Checked here as well, for text that did not come through read.
    if (static_cast<std::int64_t>(text.size()) > maxBytes)
        return false;
    // Starts from the caller's values, so whatever the parser leaves unset is range-checked too.
    BoardCellGrid cells = grid;
    int two = twoStarLimit;
    int three = threeStarLimit;
    BoardFileReader::parse(text, cells, two, three);
    if (!isWithinFormat(cells, two, three))
        return false;
    grid = cells;
    twoStarLimit = two;
    threeStarLimit = three;
    return true;
}

bool DownloadedPuzzleFile::read(const std::string& path, BoardCellGrid& grid, int& twoStarLimit, int& threeStarLimit)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::int64_t size = files->getFileSize(path);
    // Comes before loading, so an oversized file is not read into memory; exactly maxBytes passes.
    if (size < 0 || size > maxBytes)
        return false;
    const std::string text = files->getStringFromFile(path);
    return parse(text, grid, twoStarLimit, threeStarLimit);
}
