/*
 * Carries out on the board what a dropped power-up does: it rebuilds a tile with another type,
 * adds to its number, clears it or exchanges two cells, and it can take a shape change back. The
 * edits to single tiles leave the slot alone, so the caller spends it afterwards through
 * emptySelectedPowerUp or finishPowerUpUse, while _selectedPowerUp is still set. A tile joined to
 * a partner needs both ends handled, which the shape change, its undo and the swap each do.
 */
#include "game/board/BaseGameScene.h"

#include "game/board/PowerUp.h"

// ---------------------------------------------------------------------------------------------
// The board edits a dropped power-up makes

void BaseGameScene::applyShapePowerUp(ArtifactTile* tile, TileType previous, TileType type, int side, int row,
    int column)
{
    if (tile == nullptr)
        return;
    // A tile that already shows the type on all four sides has nothing to change, so it gets no
    // undo record.
    bool everySide = true;
    for (int s = 1; s <= 4; ++s)
        everySide = everySide && tile->hasTypeOnSide(type, s);
    if (everySide)
        return;
    _undoAvailable = true;
    MoveRecord record;
    record.kind = 1;
    record.axis = -1;
    record.previousType = static_cast<int>(previous);
    record.newType = static_cast<int>(type);
    // Looked up while the power-up is still selected; undoShapeChange recharges the slot at this
    // index.
    record.powerUpSlot = getPowerUpSlotIndex(_selectedPowerUp);
    record.cellRow = row;
    record.cellColumn = column;
    _undoRecords.push_back(record);
    // The partner's cell is found through the tile, so this has to come before the tile's own cell
    // is rebuilt.
    int partnerRow = -1;
    int partnerColumn = -1;
    if (tile->getPartner() != nullptr && findTile(tile->getPartner(), partnerRow, partnerColumn))
        recreateTile(type, partnerRow, partnerColumn, side, false, false, false);
    recreateTile(type, row, column, side, false, false, false);
}

void BaseGameScene::applyAddPowerUp(ArtifactTile* tile)
{
    if (tile == nullptr)
        return;
    // A negative number is raised to 0 first, so the 3 added below does not start from under zero.
    if (tile->getNumber() < 0)
        tile->setMoveNumber(0, true, false);
    tile->addMove(3, true, true);
    tile->startPop(0.5f);
}

void BaseGameScene::applyDestroyPowerUp(ArtifactTile* tile, int row, int column)
{
    if (tile == nullptr)
        return;
    tile->startClear(0.25f);
    queueCellRefill(ClearTile{tile, row, column, _dragAxis});
    spawnLineClearEffect(row, column, false, 1, engine::Color3B(0, 0, 0), -1, -1, false, nullptr);
}

void BaseGameScene::emptySelectedPowerUp()
{
    const int index = getPowerUpSlotIndex(_selectedPowerUp);
    if (index < 0)
        return;
    _powerUpSlots.empty(index);
    syncPowerUpSlot(index);
}

void BaseGameScene::finishPowerUpUse()
{
    _undoAvailable = false;
    emptySelectedPowerUp();
    _clearDelayTimer.restart(0.125f);
    resolveMatchesNow(0);
}

void BaseGameScene::swapCells(int row, int column, int otherRow, int otherColumn)
{
    ArtifactTile* first = getTile(row, column);
    ArtifactTile* second = getTile(otherRow, otherColumn);
    if (first == nullptr || second == nullptr || first == second)
        return;
    // A link belongs to the cells: it is remembered by the partner's cell and direction.
    struct Link {
        bool present = false;
        int direction = 0;
        int row = -1;
        int column = -1;
    };
    auto linkOf = [this](ArtifactTile* tile) {
        Link link;
        if (tile->getPartner() != nullptr && findTile(tile->getPartner(), link.row, link.column)) {
            link.present = true;
            link.direction = tile->getState().connectionDirection;
        }
        return link;
    };
    // Both links are read before either tile is disconnected, because two tiles joined to each
    // other would lose both links at the first disconnect.
    const Link firstLink = linkOf(first);
    const Link secondLink = linkOf(second);
    first->disconnect();
    second->disconnect();
    _grid[row][column] = second;
    _grid[otherRow][otherColumn] = first;
    second->setPosition(engine::Vec2(cellX(column), cellY(row)));
    first->setPosition(engine::Vec2(cellX(otherColumn), cellY(otherRow)));
    auto relink = [this](int r, int c, const Link& link) {
        if (!link.present)
            return;
        ArtifactTile* tile = getTile(r, c);
        ArtifactTile* partner = getTile(link.row, link.column);
        if (tile == nullptr || partner == nullptr || partner == tile)
            return;
        tile->connectTo(partner, link.direction);
        partner->setConnectedTile(tile);
    };
    // If cells (2,3) and (2,4) are joined to each other, the links hold (2,4) and (2,3), so the
    // tiles that changed places are joined again across the same two cells.
    relink(row, column, firstLink);
    relink(otherRow, otherColumn, secondLink);
}

// The slot is found by its position: the boxes may have been rebuilt (a skin change) since the
// power-up was used.
void BaseGameScene::undoShapeChange(const MoveRecord& record)
{
    const auto previous = static_cast<TileType>(record.previousType);
    ArtifactTile* tile = getTile(record.cellRow, record.cellColumn);
    int partnerRow = -1;
    int partnerColumn = -1;
    if (tile != nullptr && tile->getPartner() != nullptr && findTile(tile->getPartner(), partnerRow, partnerColumn))
        recreateTile(previous, partnerRow, partnerColumn, 0, false, true, false);
    recreateTile(previous, record.cellRow, record.cellColumn, 0, false, true, false);
    const int index = record.powerUpSlot;
    // The tile is restored even when no slot stands at the recorded index; only the recharge is
    // skipped.
    if (getPowerUpSlot(index) == nullptr)
        return;
    _powerUpSlots.recharge(index);
    syncPowerUpSlot(index);
    _selectedPowerUp = nullptr;
    useSuperPower();
}
