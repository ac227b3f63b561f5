/*
 * Picks the type of a new tile from the tiles around its cell, without changing the grid.
 * chooseRefillType runs the whole path: it finds the types that would complete a run of three,
 * builds a bag weighted against types already frequent in the row and column, and takes one entry
 * by the caller's draw. Nothing here makes its own random numbers, so the same grid and draw give
 * the same type.
 */
#include "game/board/NewTileTypes.h"

#include "game/board/MatchScan.h"

#include <algorithm>

namespace {

bool isFixed(const TileState& state)
{
    return state.hasTypeOnSide(TileType::fixed, 0) || state.hasTypeOnSide(TileType::fixedJoining, 0);
}

struct SideRun {
    int length = 0;
    const TileState* nearest = nullptr;
};

// The tiles next to the cell along one line that match the nearest one; passOver lets a
// column walk go past fixed and clearing tiles instead of stopping there.
SideRun runFrom(const ScanGrid& grid, int row, int column, int dRow, int dColumn, int firstSide, int furtherSide,
    bool passOver)
{
    SideRun run;
    for (int r = row + dRow, c = column + dColumn; grid.contains(r, c); r += dRow, c += dColumn) {
        const ScanTile& tile = grid.at(r, c);
        if (tile.clearing || isFixed(tile.state)) {
            // A tile passed over adds nothing to the length, so matching tiles on both sides of it
            // count as one run.
            if (passOver)
                continue;
            break;
        }
        if (run.nearest == nullptr) {
            run.nearest = &tile.state;
            run.length = 1;
            continue;
        }
        // Tiles are compared with the first one counted, not with their neighbour, using firstSide
        // of that tile and furtherSide of the later one.
        if (!run.nearest->matchesOnSides(tile.state, firstSide, furtherSide))
            break;
        ++run.length;
    }
    return run;
}

void decide(int runLength, const SideRun& before, int beforeFacing, const SideRun& after, int afterFacing,
    TileType& out)
{
    // For a run of 3, f is 2 and g is 1: two matching tiles on one side are enough, or one on each
    // side if they match each other. The side before the cell is tested first, so with a pair of
    // type 2 before and a pair of type 5 after, only 2 is reported. When no test passes, out keeps
    // the caller's value.
    const int f = runLength - 1;
    const int g = (runLength - 1) / 2;
    if (before.length >= f && before.nearest != nullptr)
        out = before.nearest->getTypeOnSide(beforeFacing);
    else if (after.length >= f && after.nearest != nullptr)
        out = after.nearest->getTypeOnSide(afterFacing);
    else if (before.length >= g && after.length >= g && before.nearest != nullptr && after.nearest != nullptr &&
             before.nearest->matchesOnSides(*after.nearest, beforeFacing, afterFacing))
        out = before.nearest->getTypeOnSide(beforeFacing);
}

} // namespace

void chooseNewTileTypes(const ScanGrid& grid, int row, int column, int runLength, TileType& rowType,
    TileType& columnType)
{
    const SideRun left = runFrom(grid, row, column, 0, -1, 1, 2, false);
    const SideRun right = runFrom(grid, row, column, 0, 1, 2, 1, false);
    decide(runLength, left, 2, right, 1, rowType);
    // Lower rows count as before the cell. Side 3 of those tiles is the one towards it, so decide
    // reads that side, and the walk up swaps 3 and 4.
    const SideRun down = runFrom(grid, row, column, -1, 0, 4, 3, true);
    const SideRun up = runFrom(grid, row, column, 1, 0, 3, 4, true);
    decide(runLength, down, 3, up, 4, columnType);
}

std::vector<int> countFacingTypes(const ScanGrid& grid, int row, int column)
{
    std::vector<int> counts(11, 0);
    auto count = [&counts](const ScanTile& tile, int side) {
        if (tile.clearing || isFixed(tile.state))
            return;
        const int type = static_cast<int>(tile.state.getTypeOnSide(side));
        // A countdown tile shows 14 on every side, and an 11 has no place in the table either.
        if (type >= 0 && type <= 10)
            ++counts[static_cast<std::size_t>(type)];
    };
    for (int c = 0; c < grid.columns(); ++c)
        if (c != column)
            count(grid.at(row, c), c < column ? 1 : 2);
    for (int r = 0; r < grid.rows(); ++r)
        if (r != row)
            count(grid.at(r, column), r < row ? 3 : 4);
    return counts;
}

std::vector<int> refillPool(const std::vector<int>& counts, int numberOfTypes, int leftOutA, int leftOutB, int lines)
{
    std::vector<int> pool;
    for (int type = 0; type < std::min(numberOfTypes, 11); ++type) {
        if (type == leftOutA || type == leftOutB)
            continue;
        const int seen = type < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(type)] : 0;
        // On an 8 by 8 grid lines is 12, so a type seen 3 times goes in 9 times, and one seen 12
        // times or more not at all.
        for (int w = lines - seen; w > 0; --w)
            pool.push_back(type);
    }
    return pool;
}

std::vector<int> cellRefillPool(const ScanGrid& grid, int row, int column, int numberOfTypes, TileType leftOutA,
    TileType leftOutB)
{
    return refillPool(countFacingTypes(grid, row, column), numberOfTypes, static_cast<int>(leftOutA),
        static_cast<int>(leftOutB), grid.rows() + grid.columns() - 4);
}

int drawRefillType(const std::vector<int>& pool, int numberOfTypes, int leftOutA, int leftOutB, std::uint32_t draw)
{
    // Repeated entries carry the weighting, so a plain modulo over the bag is enough.
    if (!pool.empty())
        return pool[draw % pool.size()];
    for (int type = 0; type < std::min(numberOfTypes, 11); ++type)
        if (type != leftOutA && type != leftOutB)
            return type;
    // Reached when every type in play is left out, as with two types that are both excluded; 0 is
    // then returned even though it was one of them.
    return 0;
}

int pickWeightedType(const std::vector<int>& counts, int numberOfTypes, int leftOutA, int leftOutB, int lines,
    std::uint32_t draw)
{
    return drawRefillType(refillPool(counts, numberOfTypes, leftOutA, leftOutB, lines), numberOfTypes, leftOutA,
        leftOutB, draw);
}

TileType chooseRefillType(const ScanGrid& grid, int row, int column, int numberOfTypes, std::uint32_t draw)
{
    // Both start as none because chooseNewTileTypes writes them only when it finds a run.
    TileType rowType = TileType::none, columnType = TileType::none;
    chooseNewTileTypes(grid, row, column, 3, rowType, columnType);
    const std::vector<int> pool = cellRefillPool(grid, row, column, numberOfTypes, rowType, columnType);
    return static_cast<TileType>(
        drawRefillType(pool, numberOfTypes, static_cast<int>(rowType), static_cast<int>(columnType), draw));
}
