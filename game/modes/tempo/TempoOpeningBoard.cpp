/*
 * Deals the starting tile types cell by cell, drawing each from the types that pass two run
 * checks. The checks look only at cells already dealt, so the row and column order of the loops
 * matters.
 */
#include "game/modes/tempo/TempoOpeningBoard.h"

#include "game/board/BoardRandom.h"

std::vector<std::vector<TileType>> dealTempoOpeningBoard(std::mt19937& random, int rows, int columns, int types)
{
    std::vector<std::vector<TileType>> board(static_cast<std::size_t>(rows),
        std::vector<TileType>(static_cast<std::size_t>(columns), TileType::none));
    auto at = [&board](int row, int column) {
        return board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    };
    std::vector<TileType> candidates;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            candidates.clear();
            for (int t = 0; t < types; ++t) {
                const auto type = static_cast<TileType>(t);
                // The index guard comes first, so rows 0 and 1 never read below the board.
                const bool below = row >= 2 && at(row - 1, column) == type && at(row - 2, column) == type;
                const bool left = column >= 2 && at(row, column - 1) == type && at(row, column - 2) == type;
                // With three types, two 0s below and two 1s to the left leave only 2.
                if (!below && !left)
                    candidates.push_back(type);
            }
            // With two or more types some type is always left; one type cannot avoid runs.
            const TileType type = candidates.empty()
                ? TileType::square
                : candidates[randomUInt(random) % static_cast<std::uint32_t>(candidates.size())];
            // Stored at once, because later cells to the right and above compare against it.
            board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = type;
        }
    }
    return board;
}
