#pragma once

#include <vector>

class ScanGrid;

// Tiles falling into cells cleared below them, as the rules see it; the scene plays the plan.
struct FallPlan {
    int column = 0;
    int fromRow = 0;
    int toRow = 0;
    // The cell just below the tile was clearing when the plan was made.
    bool belowWasClearing = false;

    int rowsFallen() const { return fromRow - toRow; }
    bool operator==(const FallPlan&) const = default;
};

// Column by column from the left, each column bottom-up: every tile that is not clearing
// falls by the number of clearing tiles below it.
std::vector<FallPlan> planFalls(const ScanGrid& grid);

// The order the refill runs in: by column, then by row, both ascending. Cell is any record
// with a row and a column.
template <typename Cell>
bool refillsBefore(const Cell& a, const Cell& b)
{
    return a.column != b.column ? a.column < b.column : a.row < b.row;
}

// The refill queued for the fall's target cell moves up to the cell the tile leaves, where the
// cleared tile now lies.
template <typename Queue>
void carryQueuedRefill(Queue& queue, const FallPlan& fall)
{
    for (auto& cell : queue)
        if (cell.column == fall.column && cell.row == fall.toRow)
            cell.row = fall.fromRow;
}
