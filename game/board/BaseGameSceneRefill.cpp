/*
 * Chooses types for cells that need a new tile and builds the tile. The choice itself is left to
 * free functions working on a scan of the grid, to which the scene adds the type count and a
 * random number. A separate check looks for a type shared with a neighbour that is itself waiting
 * in the refill queue.
 */
#include "game/board/BaseGameScene.h"

#include "game/board/NewTileTypes.h"

#include <algorithm>

// A refill never hands the player a ready-made run of three, and favours the types the cell's
// row and column show least.
ArtifactTile* BaseGameScene::createTileForCell(const ClearTile& cell)
{
    const TileType chosen = pickWeightedTileType(cell.row, cell.column);
    return createTileAt(cell.row, cell.column, chosen, TileType::none, -1, _newTileSpecialType, true);
}

TileType BaseGameScene::pickWeightedTileType(int row, int column)
{
    return chooseRefillType(makeScanGrid(), row, column, _numberOfTypes, randomUInt());
}

std::vector<int> BaseGameScene::refillPoolForCell(int row, int column, TileType& rowType, TileType& columnType)
{
    // Both types are outputs of this call and inputs of the next, so the order matters.
    chooseNewTileTypes(row, column, 3, rowType, columnType);
    return cellRefillPool(makeScanGrid(), row, column, _numberOfTypes, rowType, columnType);
}

void BaseGameScene::chooseNewTileTypes(int row, int column, int runLength, TileType& rowType, TileType& columnType)
{
    ::chooseNewTileTypes(makeScanGrid(), row, column, runLength, rowType, columnType);
}

bool BaseGameScene::findNeighbourSideType(const ClearTile& cell, TileType& type,
    const std::vector<TileType>& candidates, ArtifactTile*& neighbour)
{
    const bool alongRow = cell.direction == 0;
    if (cell.direction != 0 && cell.direction != 1)
        return false;
    // Direction 0 looks one column back and 1 looks one row down: for row 2, column 3 that is (2,
    // 2) or (1, 3).
    const int row = alongRow ? cell.row : cell.row - 1;
    const int column = alongRow ? cell.column - 1 : cell.column;
    neighbour = getTile(row, column);
    if (neighbour == nullptr)
        return false;
    const int facing = alongRow ? 2 : 3;
    const auto shown = std::find_if(candidates.begin(), candidates.end(),
        [&](TileType candidate) { return neighbour->hasTypeOnSide(candidate, facing); });
    if (shown == candidates.end())
        return false;
    // The type and neighbour are written even when the result below is false, so callers must go
    // by the return value.
    type = *shown;
    const bool waiting = std::any_of(_resolvedRefillQueue.begin(), _resolvedRefillQueue.end(),
        [row, column](const ClearTile& queued) { return queued.row == row && queued.column == column; });
    return waiting && neighbour->hasTypeOnSide(type, facing) && neighbour->getPartner() == nullptr;
}
