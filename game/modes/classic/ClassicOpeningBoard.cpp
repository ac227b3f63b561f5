/*
 * Makes the random and corrective choices for an opening board as plain values, keeping no state
 * between calls. freshTypes fills the grid cell by cell, asking candidates which types would not
 * stretch a pair to three and pick to turn a draw into one of them. Randomness comes in through
 * draw values or the Draw callback, so equal draws give equal boards.
 */
#include "game/modes/classic/ClassicOpeningBoard.h"

#include <algorithm>

#include "game/data/TileSaveRecord.h"

std::vector<int> ClassicOpeningBoard::candidates(int numberOfTypes, int excludedByColumn, int excludedByRow)
{
    std::vector<int> left;
    for (int type = 0; type < numberOfTypes; ++type)
        if (type != excludedByColumn && type != excludedByRow)
            left.push_back(type);
    return left;
}

int ClassicOpeningBoard::pick(const std::vector<int>& candidates, std::uint32_t draw)
{
    if (candidates.empty())
        return 0;
    return candidates[draw % static_cast<std::uint32_t>(candidates.size())];
}

ClassicOpeningBoard::Types ClassicOpeningBoard::freshTypes(int rows, int columns, int numberOfTypes, const Draw& draw)
{
    Types types(static_cast<std::size_t>(std::max(rows, 0)), std::vector<int>(static_cast<std::size_t>(std::max(columns, 0))));
    auto at = [&types](int row, int column) { return types[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; };
    for (int row = 0; row < rows; ++row) {
        int rowRun = 0;
        for (int column = 0; column < columns; ++column) {
            int columnRun = 0;
            // Measures the run of equal types that ends just below this cell. The first step sets
            // 1 without reading row below - 1, which would be -1 there. Types 2, 1, 1 from the
            // bottom leave columnRun at 2, so type 1 is barred.
            for (int below = 0; below < row; ++below)
                columnRun = columnRun > 0 && at(below, column) == at(below - 1, column) ? columnRun + 1 : 1;
            const int byColumn = columnRun >= 2 ? at(row - 1, column) : -1;
            const int byRow = rowRun >= 2 ? at(row, column - 1) : -1;
            // The draw is taken even when no candidate is left. With four types and a pair of 1s
            // to the left, 0, 2 and 3 remain, and a draw of 5 picks index 2, type 3.
            const int type = pick(candidates(numberOfTypes, byColumn, byRow), draw());
            types[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = type;
            rowRun = rowRun > 0 && at(row, column - 1) == type ? rowRun + 1 : 1;
        }
    }
    return types;
}

TileSaveRecord ClassicOpeningBoard::sanitizeRestored(TileSaveRecord record)
{
    // A damaged record must still make a tile: kinds, layouts and directions outside what a
    // tile can show fall back to an empty cell, a whole tile, no block and no partner.
    if (record.type < 0 || record.type > 15)
        record.type = 5;
    if (record.splitType < 0 || record.splitType > 15)
        record.splitType = 15;
    if (record.splitLayout < -1 || record.splitLayout > 3)
        record.splitLayout = -1;
    if (record.firstBlockedDirection < -1 || record.firstBlockedDirection > 1)
        record.firstBlockedDirection = -1;
    if (record.connectionDirection < 0 || record.connectionDirection > 4)
        record.connectionDirection = 0;
    // 7 becomes 3, -4 becomes -1 and 0 stays 0.
    record.number = std::min(record.number, 3);
    if (record.number < 0)
        record.number = -1;
    if (record.specialType < 0 || record.specialType > 1)
        record.specialType = 0;
    return record;
}

int ClassicOpeningBoard::splitSecondType(int ownType, int rightNeighbourLeft, int lowerNeighbourTop, std::uint32_t draw)
{
    std::vector<int> left;
    for (int type = 0; type <= 3; ++type)
        if (type != ownType && type != rightNeighbourLeft && type != lowerNeighbourTop)
            left.push_back(type);
    if (left.empty())
        return -1;
    // Own type 2, a 0 on the right and -1 below leave 1 and 3; a draw of 5 picks index 1, type 3.
    return left[draw % static_cast<std::uint32_t>(left.size())];
}

ClassicOpeningBoard::PairChoice ClassicOpeningBoard::connectedPair(int horizontalPairs, int verticalPairs,
    const Draw& draw)
{
    PairChoice choice;
    // A tie, 3 and 3 say, goes to the vertical pairs; the index then counts within the chosen
    // direction only.
    choice.horizontal = horizontalPairs > verticalPairs;
    const int count = choice.horizontal ? horizontalPairs : verticalPairs;
    if (count > 0)
        choice.index = static_cast<int>(draw() % static_cast<std::uint32_t>(count));
    return choice;
}
