/*
 * Turns a board's tiles into JSON for the undo history and reads an entry back as one record per
 * cell. An entry without a grid still yields rows x columns records, each read from an empty
 * array.
 */
#include "game/board/BoardSnapshot.h"

#include "game/data/GameDataManager.h"

#include <nlohmann/json.hpp>

nlohmann::json BoardSnapshot::create(const TileSource& tiles, int rows, int columns)
{
    nlohmann::json snapshot = nlohmann::json::object();
    snapshot["grid"] = GameDataManager::serializeGrid(tiles, rows, columns);
    return snapshot;
}

std::optional<std::vector<TileSaveRecord>> BoardSnapshot::readCells(const std::vector<nlohmann::json>& history,
    int index, int rows, int columns)
{
    if (index < 0 || static_cast<std::size_t>(index) >= history.size())
        return std::nullopt;
    const nlohmann::json& snapshot = history[static_cast<std::size_t>(index)];
    static const nlohmann::json noGrid = nlohmann::json::array();
    // contains must come before the subscript, because on a const json object the key has to
    // exist.
    const nlohmann::json& grid = snapshot.is_object() && snapshot.contains("grid") ? snapshot["grid"] : noGrid;
    std::vector<TileSaveRecord> cells;
    cells.reserve(static_cast<std::size_t>(rows * columns));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            cells.push_back(GameDataManager::readTileRecord(grid, row * columns + column));
    return cells;
}
