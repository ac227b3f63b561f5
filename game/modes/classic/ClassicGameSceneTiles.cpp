/*
 * Makes the new tiles that refill the classic board. createTileForCell draws a shape from the
 * cell's pool, settles whether the cell takes a special, then asks takeTileKind for a kind from
 * the bags and builds the tile from both answers. Rank, mode and levels done decide which kinds
 * may appear, and two tutorials can override the draw. The bags are shared state that lasts from
 * tile to tile, so the order in which cells are filled decides which cell gets which kind.
 */
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicTileBags.h"

namespace {

// How many of a kind the board may hold at once in a casual run below Gold, by levels done.
int casualSplitLimit(int levels)
{
    // The caller allows a split while the count is below this limit, so 1 means a new one comes
    // when the board has none. Levels done 0 to 2 give 1, 3 to 8 give 2, 9 to 17 give 3, and 18
    // onwards gives 4.
    if (levels <= 2)
        return 1;
    if (levels <= 8)
        return 2;
    return levels <= 17 ? 3 : 4;
}

// The same idea for connected tiles, with other steps: 0 to 6 levels done give 1, 7 to 17 give 2,
// and 18 onwards gives 3.
int casualConnectionLimit(int levels)
{
    if (levels < 7)
        return 1;
    return levels <= 17 ? 2 : 3;
}

} // namespace

// The settings are read at the moment of the refill, so a level or rank gained later does not
// change the kinds already waiting; it takes effect at the next refill.
int ClassicGameScene::refillTileBags()
{
    ClassicTileBags::Settings settings;
    settings.cells = _rows * _columns;
    settings.mode = gameMode;
    settings.rank = valueOf(getRunRank());
    settings.levelsDone = specialsCompleted;
    return ClassicTileBags::refill(_random, settings, bag, breatherBag);
}

// Counts from scratch instead of adjusting the old number, so it holds however the board changed.
// Empty cells are skipped and a tile is judged by its side 0.
void ClassicGameScene::refreshBoardCensus()
{
    crossCount = 0;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && tile->getTypeOnSide(0) == TileType::cross)
                ++crossCount;
}

// A tile that takes the special is not split. Casual runs are capped by casualSplitLimit until
// rank value 6; in the other modes SilverI alone has a cap, two above the levels done, so with
// none done a split may come while the board holds 0 or 1.
bool ClassicGameScene::splitsAllowed(Rank rank, bool special) const
{
    if (special)
        return false;
    const int splits = static_cast<int>(getSplitTiles().size());
    if (gameMode == GameMode::casual)
        return valueOf(rank) >= 6 || splits < casualSplitLimit(specialsCompleted);
    return rank != Rank::SilverI || splits < specialsCompleted + 2;
}

// The kind waiting at the end of the bag; a kind the tile may not take now stays there for the
// next new tile, which deals a plain tile instead.
int ClassicGameScene::takeTileKind(bool splitAllowed, bool connectionAllowed, Rank rank)
{
    // A refill waits until both bags are empty, and bag is used up before breatherBag. If the
    // refill brings nothing, the tile is plain.
    if (bag.empty() && breatherBag.empty())
        refillTileBags();
    std::vector<int>& source = !bag.empty() ? bag : breatherBag;
    if (source.empty())
        return ClassicTileBags::plain;
    const int kind = source.back();
    bool used = true;
    if (kind == ClassicTileBags::diagonalSplit)
        used = valueOf(rank) > 2 && splitAllowed;
    else if (kind == ClassicTileBags::mystery)
        used = valueOf(rank) >= 5;
    else if (kind == ClassicTileBags::connected)
        used = connectionAllowed;
    if (!used)
        return ClassicTileBags::plain;
    source.pop_back();
    return kind;
}

ArtifactTile* ClassicGameScene::createTileForCell(const ClearTile& cell)
{
    const int row = cell.row, column = cell.column;
    TileType rowType = TileType::none, columnType = TileType::none;
    const std::vector<int> pool = refillPoolForCell(row, column, rowType, columnType);
    const int number = _startingMoveNumber;
    // The empty pool is handled first, as the modulo below would otherwise divide by zero.
    TileType shape = pool.empty() ? static_cast<TileType>(_numberOfTypes)
                                  : static_cast<TileType>(pool[randomUInt() % static_cast<std::uint32_t>(pool.size())]);

    bool special = false;
    // specialCellPicks is the number of specials still to hand out, and one is taken off for each
    // cell that gets one. With 2 left and one entry in the refill queue, 2 >= 1 + 1 holds, so this
    // cell takes a special even if it is not listed.
    if (specialCellPicks >= 1) {
        const auto listed = std::remove_if(specialCells.begin(), specialCells.end(),
            [row, column](const ClearTile& s) { return s.row == row && s.column == column; });
        const bool removed = listed != specialCells.end();
        specialCells.erase(listed, specialCells.end());
        // The last waiting cells take the special whether or not they were picked.
        if (removed || specialCellPicks >= static_cast<int>(_refillQueue.size()) + 1) {
            special = true;
            --specialCellPicks;
        }
    }

    const Rank rank = getRunRank();
    const bool splitAllowed = splitsAllowed(rank, special);
    TileType connectShape = shape;
    ArtifactTile* neighbour = nullptr;
    bool connectionAllowed = false;
    // connectShape starts as the drawn shape and is used further down just for a connected tile.
    // Special tiles and ranks below 4 skip the search, so connectionAllowed stays false and a
    // connected kind waits in the bag.
    if (!special && valueOf(rank) >= 4) {
        std::vector<TileType> candidates;
        for (int type : pool)
            candidates.push_back(static_cast<TileType>(type));
        connectionAllowed = findNeighbourSideType(cell, connectShape, candidates, neighbour);
        if (gameMode == GameMode::casual && valueOf(rank) < 6)
            connectionAllowed = connectionAllowed &&
                static_cast<int>(getConnectedTiles().size()) < casualConnectionLimit(specialsCompleted);
    }

    // The draw comes before the tutorial overrides below, so a kind taken from the bag and then
    // replaced is not put back.
    int kind = takeTileKind(splitAllowed, connectionAllowed, rank);
    GameDataManager* data = GameDataManager::getInstance();
    // Forces a diagonal split past the limits above while the board has none, so the split
    // tutorial has a tile to work with.
    if (rank == Rank::SilverI && getSplitTiles().empty() &&
        ((classicTutorialStep >= 24 && classicTutorialStep <= 29) ||
            data->getPlayerStat(SaveKeys::seenSplitTutorial) < 1))
        kind = ClassicTileBags::diagonalSplit;
    if (rank == Rank::SilverIII && needsMysteryTileTutorial() && clearCounter <= 6) {
        if (getType7Tiles().empty())
            kind = ClassicTileBags::mystery;
        else if (kind == ClassicTileBags::mystery)
            kind = 7;
    }

    TileType type = shape, second = TileType::none;
    int layout = -1;
    // The second side is drawn from the pool without the first shape, so the two differ unless the
    // pool offers nothing else. Straight splits get layout 3 about 60 times in 100 and 2
    // otherwise; diagonal ones get 0 or 1 evenly. Unsplit tiles keep -1, which the pulse test near
    // the end relies on.
    if (kind == ClassicTileBags::diagonalSplit || kind == ClassicTileBags::straightSplit) {
        std::vector<int> others;
        std::copy_if(pool.begin(), pool.end(), std::back_inserter(others),
            [shape](int t) { return t != static_cast<int>(shape); });
        second = others.empty() ? shape
                                : static_cast<TileType>(others[randomUInt() % static_cast<std::uint32_t>(others.size())]);
        if (kind == ClassicTileBags::straightSplit)
            layout = randomFloat(0.0f, 100.0f) <= 60.0f ? 3 : 2;
        else
            layout = randomInt(0, 1) != 0 ? 1 : 0;
    } else if (kind == ClassicTileBags::mystery && rowType != TileType::mystery && columnType != TileType::mystery) {
        // When the cell's row or column type is already mystery this branch is passed over and the
        // tile keeps its plain shape.
        type = TileType::mystery;
    } else if (kind == ClassicTileBags::connected) {
        type = connectShape;
    }

    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), type, second, layout,
        _newTileSpecialType, engine::Size(_tileSize, _tileSize), number, MoveDirection::none, _unit, zOrder::tile,
        tileCallbacks());
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    animateTileIn(tile);
    if (type == TileType::mystery && row < _rows - 1)
        tile->setCoverCount(2);
    // Both tiles must record the link, with opposite sides: 2 on the neighbour pairs with 1 on the
    // new tile along a row, 3 with 4 along a column.
    if (kind == ClassicTileBags::connected && neighbour != nullptr) {
        if (cell.direction == 0) {
            neighbour->connectTo(tile, 2);
            tile->connectTo(neighbour, 1);
        } else {
            neighbour->connectTo(tile, 3);
            tile->connectTo(neighbour, 4);
        }
    }
    if (special)
        placeSpecialOnTile(tile);
    if (classicTutorialStep >= 24 && classicTutorialStep <= 30 && layout >= 0)
        tile->startPulse();
    return tile;
}
