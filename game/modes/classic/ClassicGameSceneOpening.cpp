/*
 * Fills the grid with the tiles a run opens on and, for some ranks, works a feature tile into a
 * fresh board. Each cell is turned into a TileSaveRecord first, whether dealt or restored, so both
 * kinds pass through the same tile builder. Tiles that still have to drop in are hidden and listed
 * in _openingDropQueue, which has to name the same tiles as _grid. The feature step therefore runs
 * last: it compares finished neighbours, and any tile it swaps is exchanged in both places.
 */
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"
#include "game/modes/classic/ClassicOpeningBoard.h"

namespace {

TileSaveRecord freshRecord(int type, int number)
{
    // A plain whole tile: no second type, no split layout, no blocked direction and no connection.
    // Only the type and the move number differ from cell to cell.
    TileSaveRecord record;
    record.type = type;
    record.splitType = static_cast<std::int32_t>(TileType::none);
    record.splitLayout = -1;
    record.number = number;
    record.firstBlockedDirection = -1;
    record.specialType = 0;
    record.connectionDirection = 0;
    return record;
}

} // namespace

// Three sources: the run being restored, the tutorial's board it continues, or a fresh board
// with no three in a line. A new run then gets the feature tile its rank has introduced.
void ClassicGameScene::createInitialTiles()
{
    // The tutorial's board counts as saved even though the run is new, so nothing is dealt for it.
    // The source switches to the tutorial only while its record is still in the slot; otherwise
    // the grid is read under this scene's own mode.
    const bool saved = !newGame || fromTutorial;
    GameMode source = gameMode;
    const nlohmann::json& document = GameDataManager::getInstance()->slotSave;
    if (fromTutorial && document.is_object() && document.contains(SaveKeys::tutorialRun))
        source = GameMode::tutorial;
    const int number = _startingMoveNumber;
    ClassicOpeningBoard::Types fresh;
    if (!saved)
        fresh = ClassicOpeningBoard::freshTypes(_rows, _columns, _numberOfTypes, [this] { return randomUInt(); });
    for (int row = 0; row < _rows; ++row) {
        // The braces null the whole row, so a cell that has not been built yet reads as empty
        // rather than as a stray pointer.
        _grid[row] = new ArtifactTile*[_columns]{};
        for (int column = 0; column < _columns; ++column) {
            // The fresh types stay empty for a saved board, so they may be indexed only in the
            // branch that dealt them.
            const TileSaveRecord record = saved
                ? ClassicOpeningBoard::sanitizeRestored(
                      GameDataManager::getInstance()->getSavedRunTile(row * _rows + column, source))
                : freshRecord(fresh[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], number);
            _grid[row][column] = makeOpeningTile(row, column, record);
        }
    }
    if (newGame && !fromTutorial)
        addFeatureTile();
}

ArtifactTile* ClassicGameScene::makeOpeningTile(int row, int column, const TileSaveRecord& record)
{
    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(),
        static_cast<TileType>(record.type), static_cast<TileType>(record.splitType), record.splitLayout,
        record.specialType, engine::Size(_tileSize, _tileSize), record.number,
        static_cast<MoveDirection>(record.firstBlockedDirection), _unit, zOrder::tile, tileCallbacks());
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    // The cell is written before connectNeighbour() is handed the grid, so the new tile can
    // already be found there.
    _grid[row][column] = tile;
    if (tile->getType() == TileType::cross)
        tile->startPulse();
    // A mystery tile gets a cover count of 2 anywhere but in the top row, which is row _rows - 1.
    if (tile->getType() == TileType::mystery && row < _rows - 1)
        tile->setCoverCount(2);
    connectNeighbour(row, column, record.connectionDirection, _grid, _columns, _rows);
    // The tutorial's board is already on screen when the run takes it over.
    if (!fromTutorial) {
        // The tile stays invisible while it waits in the queue for its drop.
        tile->setVisible(false);
        _openingDropQueue.push_back(tile);
    }
    addChild(tile, zOrder::tile);
    tile->setZOrderRequest(0, zOrder::tile);
    return tile;
}

void ClassicGameScene::addFeatureTile()
{
    const auto draw = [this] { return randomUInt(); };
    switch (getRunRank()) {
    case Rank::SilverI: {
        // Until the split tutorial has been seen, the board stays as it was dealt.
        if (GameDataManager::getInstance()->getPlayerStat(SaveKeys::seenSplitTutorial) < 1)
            return;
        const int row = static_cast<int>(randomUInt() % static_cast<std::uint32_t>(_rows));
        const int column = static_cast<int>(randomUInt() % static_cast<std::uint32_t>(_columns));
        const ArtifactTile* tile = getTile(row, column);
        // Row numbers grow upwards, so the tile below is at row - 1. Each neighbour is asked for
        // the side that touches this cell: side 1 is its left and side 3 its top. At the board's
        // edge there is no neighbour and -1 is passed instead.
        const ArtifactTile* right = getTile(row, column + 1);
        const ArtifactTile* below = getTile(row - 1, column);
        const int second = ClassicOpeningBoard::splitSecondType(static_cast<int>(tile->getType()),
            right != nullptr ? static_cast<int>(right->getTypeOnSide(1)) : -1,
            below != nullptr ? static_cast<int>(below->getTypeOnSide(3)) : -1, randomUInt());
        // A negative second type means that no split is made here.
        if (second >= 0)
            replaceTileAt(row, column, tile->getType(), static_cast<TileType>(second), 0);
        return;
    }
    case Rank::SilverII: {
        // Collects the pairs whose touching sides match, each noted by its left or lower cell. The
        // bounds tests come first, so the neighbour that is dereferenced lies on the grid: 8 by 8
        // cells give 56 tests across and 56 upwards.
        std::vector<std::pair<int, int>> horizontal, vertical;
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column) {
                const ArtifactTile* tile = getTile(row, column);
                if (column < _columns - 1 && tile->matchesOnSides(*getTile(row, column + 1), 2, 1))
                    horizontal.emplace_back(row, column);
                if (row < _rows - 1 && tile->matchesOnSides(*getTile(row + 1, column), 3, 4))
                    vertical.emplace_back(row, column);
            }
        }
        const auto choice = ClassicOpeningBoard::connectedPair(static_cast<int>(horizontal.size()),
            static_cast<int>(vertical.size()), draw);
        // A negative index means no pair was chosen; otherwise it counts within the list that
        // choice.horizontal selects.
        if (choice.index < 0)
            return;
        const auto [row, column] = (choice.horizontal ? horizontal : vertical)[static_cast<std::size_t>(choice.index)];
        ArtifactTile* tile = getTile(row, column);
        ArtifactTile* partner = choice.horizontal ? getTile(row, column + 1) : getTile(row + 1, column);
        // Both tiles must record the link, each from its own side: right (2) meets left (1), and
        // top (3) meets bottom (4).
        tile->connectTo(partner, choice.horizontal ? 2 : 3);
        partner->connectTo(tile, choice.horizontal ? 1 : 4);
        return;
    }
    case Rank::SilverIII: {
        // No mystery tile is placed while its tutorial is still due.
        if (needsMysteryTileTutorial())
            return;
        const int row = static_cast<int>(randomUInt() % static_cast<std::uint32_t>(_rows));
        const int column = static_cast<int>(randomUInt() % static_cast<std::uint32_t>(_columns));
        ArtifactTile* mystery = replaceTileAt(row, column, TileType::mystery, TileType::none, -1);
        if (mystery != nullptr && row < _rows - 1)
            mystery->setCoverCount(2);
        return;
    }
    default:
        return;
    }
}

ArtifactTile* ClassicGameScene::replaceTileAt(int row, int column, TileType type, TileType splitType, int splitLayout)
{
    ArtifactTile* old = getTile(row, column);
    if (old == nullptr)
        return nullptr;
    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), type, splitType,
        splitLayout, 0, engine::Size(_tileSize, _tileSize), _startingMoveNumber,
        MoveDirection::none, _unit, zOrder::tile, tileCallbacks());
    // The queue must drop the old pointer before the tile is removed below, or the opening drop
    // would reach for a tile that is gone. The position is copied before the removal for the same
    // reason.
    std::replace(_openingDropQueue.begin(), _openingDropQueue.end(), old, tile);
    addChild(tile, zOrder::tile);
    tile->setZOrderRequest(0, zOrder::tile);
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(old->getPosition());
    tile->setVisible(false);
    tile->startPulse();
    old->removeFromParent(true);
    _grid[row][column] = tile;
    return tile;
}
