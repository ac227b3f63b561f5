#pragma once

#include "game/data/TileSaveRecord.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <vector>

// The undo history's picture of a board: {"grid": [...]}, one tile object per cell, row 0
// first, cell (row, column) at row x columns + column.
class BoardSnapshot {
public:
    using TileSource = std::function<TileSaveRecord(int row, int column)>;

    static nlohmann::json create(const TileSource& tiles, int rows, int columns);
    // The cells of the history's entry at index, in the order they were written; nothing
    // when the index is outside the history, so a stale undo leaves the board alone.
    static std::optional<std::vector<TileSaveRecord>> readCells(const std::vector<nlohmann::json>& history,
        int index, int rows, int columns);
};
