/*
 * Plans how far tiles drop by walking each column upwards and counting the clearing tiles passed
 * so far.
 */
#include "game/board/BoardGravity.h"

#include "game/board/MatchScan.h"

std::vector<FallPlan> planFalls(const ScanGrid& grid)
{
    std::vector<FallPlan> falls;
    for (int column = 0; column < grid.columns(); ++column) {
        int clearingBelow = 0;
        for (int row = 0; row < grid.rows(); ++row) {
            if (grid.at(row, column).clearing) {
                ++clearingBelow;
                continue;
            }
            // With rows 1 and 2 clearing, the tile in row 3 falls to 1. A count above 0 also means
            // that row - 1 exists.
            if (clearingBelow > 0)
                falls.push_back(FallPlan{column, row, row - clearingBelow, grid.at(row - 1, column).clearing});
        }
    }
    return falls;
}
