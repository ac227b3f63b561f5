#include "game/board/BoardGravity.h"

#include "game/board/MatchScan.h"

#include <algorithm>
#include <utility>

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
            if (clearingBelow > 0)
                falls.push_back(FallPlan{column, row, row - clearingBelow, grid.at(row - 1, column).clearing});
        }
    }
    return falls;
}

void applyFalls(ScanGrid& grid, const std::vector<FallPlan>& falls)
{
    for (const FallPlan& fall : falls) {
        std::swap(grid.at(fall.fromRow, fall.column), grid.at(fall.toRow, fall.column));
        grid.at(fall.fromRow, fall.column).vacated = true;
        carryQueuedRefill(grid.queue, fall);
    }
    sortRefillQueue(grid);
}

void sortRefillQueue(ScanGrid& grid)
{
    std::stable_sort(grid.queue.begin(), grid.queue.end(), refillsBefore<ScanCell>);
}
