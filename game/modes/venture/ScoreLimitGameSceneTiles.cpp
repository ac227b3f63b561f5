// How an explore level deals its tiles: the opening board, and new tiles with the level's
// split, mystery and bomb chances and starting numbers.
#include "game/modes/venture/ScoreLimitGameScene.h"

#include "engine/platform/FileUtils.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/BoardCell.h"
#include "game/board/BoardFileReader.h"
#include "game/board/NewTileTypes.h"
#include "game/board/ZOrder.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/modes/venture/ScoreLimitRules.h"
#include "game/visual/SkinPalette.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The tile type that stands for a bomb both when tiles are dealt and when they are counted.
constexpr TileType kBomb = TileType::silent;

// The tiles of a line so far that match its first one; a tile that does not starts it again.
struct LineRun {
    ArtifactTile* first = nullptr;
    int length = 0;

    // The run keeps its starting tile, and callers compare each new tile with that one, not with
    // the last. Tiles A, A, B give lengths 1, 2, 1, with B as the new first.
    void extend(ArtifactTile* tile, bool matches)
    {
        if (first != nullptr && matches) {
            ++length;
            return;
        }
        first = tile;
        length = 1;
    }
};

} // namespace

std::string ScoreLimitGameScene::exploreBoardFileName() const
{
    return "explore/explore-" + std::to_string(_episode) + "-" + std::to_string(_level) + ".tilvan";
}

// Gives 0 to 0.999 in steps of a thousandth. As rolls are compared with a strict less-than, a
// chance of 1 always succeeds and a chance of 0 never does.
float ScoreLimitGameScene::rollThousandths()
{
    return static_cast<float>(randomUInt() % 1000u) / 1000.0f;
}

// An unknown name reads as 0, so a condition on it is tested against 0. The score fraction is not
// capped: 90 of 225 gives 0.4, and a score past the target gives more than 1.
float ScoreLimitGameScene::getConditionVariable(const std::string& name) const
{
    if (name == "movesCompleted")
        return static_cast<float>(_moveCount);
    if (name == "score")
        return static_cast<float>(_score);
    if (name == "scorePct")
        return static_cast<float>(_score) / static_cast<float>(_targetScore);
    return 0.0f;
}

// A level without the key gets chance 0, so that kind of tile is not dealt. The reader passed on
// looks the variables up at the moment of the call, so the chance follows the current score and
// moves.
float ScoreLimitGameScene::evaluateChance(const std::string& key, int count)
{
    const nlohmann::json& config = getConfig();
    if (!config.is_object() || !config.contains(key))
        return 0.0f;
    return ScoreLimitRules::evaluateChance(
        config.at(key), count, [this](const std::string& name) { return getConditionVariable(name); });
}

// Picks the starting number from the level's rule, which may be one number or an array of
// conditional entries; anything else falls back to _startingMoveNumber. The result can change from
// tile to tile, as the conditions read the current score and moves.
int ScoreLimitGameScene::chooseTileNumber()
{
    if (_episode == 0 && _level == 1) {
        // Past a quarter of the target, a 2 turns up with chance 0.4 * p: at half the target that
        // is 0.2. Up to a quarter no roll is drawn at all.
        const float p = static_cast<float>(_score) / static_cast<float>(_targetScore);
        if (p > 0.25f && rollThousandths() < 0.4f * p)
            return 2;
        return _startingMoveNumber;
    }
    const nlohmann::json& config = getConfig();
    // A config that is not an object yields end() here, so it takes the same path as a missing
    // key.
    const auto it = config.is_object() ? config.find("startingMoveNumber") : config.end();
    if (it == config.end())
        return _startingMoveNumber;
    if (it->is_number())
        return jsonToInt(*it, 2);
    if (!it->is_array())
        return _startingMoveNumber;
    // Entries are tried in order and the first that holds decides; the roll then picks between its
    // two values.
    const nlohmann::json* entry = ScoreLimitRules::findHoldingEntry(
        *it, [this](const std::string& name) { return getConditionVariable(name); });
    if (entry == nullptr)
        return _startingMoveNumber;
    return ScoreLimitRules::pickRuleValue(*entry, rollThousandths());
}

// Recounts from the grid instead of keeping running totals, so cleared or changed tiles cannot
// leave the counts stale. The counts feed the "chance_maxCount" limits. The three tests are
// independent, so a split tile with a mystery side adds to both counts.
void ScoreLimitGameScene::countSpecialTiles()
{
    _splitCount = _mysteryCount = _bombCount = 0;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            const ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            _splitCount += tile->getState().splitLayout != -1 ? 1 : 0;
            _mysteryCount += tile->hasTypeOnSide(TileType::mystery, 0) ? 1 : 0;
            _bombCount += tile->getTypeOnSide(0) == kBomb ? 1 : 0;
        }
}

// The base class finishes the drop first, then the counts are taken from the board it leaves.
void ScoreLimitGameScene::onGridInitialDropFinish()
{
    BaseGameScene::onGridInitialDropFinish();
    countSpecialTiles();
}

// Deals one refill tile in stages: recount the specials, draw a plain type and number, then let a
// single roll turn it into a split, mystery or bomb tile. Returns null when the tile cannot be
// created, so the caller must check.
ArtifactTile* ScoreLimitGameScene::createTileForCell(const ClearTile& cell)
{
    countSpecialTiles();
    TileType rowType = TileType::none, columnType = TileType::none;
    std::vector<int> pool = refillPoolForCell(cell.row, cell.column, rowType, columnType);
    int number = chooseTileNumber();
    // The plain type is drawn whatever kind follows; a split tile uses it as its first half, and a
    // plain tile keeps it.
    const int type = drawRefillType(
        pool, _numberOfTypes, static_cast<int>(rowType), static_cast<int>(columnType), randomUInt());

    const float split = evaluateChance("splitChance", _splitCount);
    const float bomb = evaluateChance("bombChance", _bombCount);
    const float mystery = evaluateChance("unknownChance", _mysteryCount);
    // One roll settles all three chances. With split 0.2, mystery 0.3 and bomb 0.1, a roll of 0.45
    // gives mystery, 0.55 a bomb and 0.7 a plain tile.
    const float q = rollThousandths();
    TileType chosen = static_cast<TileType>(type);
    TileType second = TileType::none;
    int layout = -1;
    switch (ScoreLimitRules::chooseKind(q, split, mystery, bomb)) {
    case ScoreLimitRules::NewTileKind::split:
        // Taking the first type out of the pool makes the two halves differ; if nothing else is
        // left, both halves share the one type.
        std::erase(pool, type);
        second = pool.empty() ? chosen : static_cast<TileType>(pool[randomUInt() % pool.size()]);
        layout = 0;
        break;
    case ScoreLimitRules::NewTileKind::mystery:
        // Never a mystery tile that would complete a run of mystery tiles.
        if (rowType != TileType::mystery && columnType != TileType::mystery)
            chosen = TileType::mystery;
        // Where a neighbouring run is already mystery, the tile keeps the plain type drawn above.
        break;
    case ScoreLimitRules::NewTileKind::bomb:
        chosen = kBomb;
        // This replaces the number chosen earlier, but only for bombs and only in levels that ask
        // for it.
        if (jsonMemberBool(getConfig(), "bombStartsAtOne", false))
            number = 1;
        break;
    case ScoreLimitRules::NewTileKind::plain:
        break;
    }

    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), chosen, second, layout, 0,
        engine::Size(_tileSize, _tileSize), number, MoveDirection::none, _unit, zOrder::tile, tileCallbacks());
    if (tile == nullptr)
        return nullptr;
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(cell.column), cellY(cell.row)));
    animateTileIn(tile);
    // Mystery tiles get a cover count of 2, except in row _rows - 1; createInitialTiles follows
    // the same rule.
    if (chosen == TileType::mystery && cell.row < _rows - 1)
        tile->setCoverCount(2);
    return tile;
}

// A random board without a ready run of three, or the level's own board file where it has one.
void ScoreLimitGameScene::createInitialTiles()
{
    BoardCellGrid cells{};
    const std::string fileName = exploreBoardFileName();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The file is looked up by episode and level; without it every cell comes from the random draw
    // below.
    const bool fromFile = files->isFileExist(fileName);
    if (fromFile)
        BoardFileReader::loadPuzzleCells(files->fullPathForFilename(fileName), cells);

    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    // All rows are allocated with null cells before the first tile is placed, because
    // connectNeighbour receives the whole grid while later cells are still empty.
    for (int row = 0; row < _rows; ++row)
        _grid[row] = new ArtifactTile*[_columns]{};
    // Column runs live across the whole board, one for each column, while the row run starts
    // afresh with each row.
    std::vector<LineRun> columnRuns(static_cast<std::size_t>(_columns));
    for (int row = 0; row < _rows; ++row) {
        LineRun rowRun;
        for (int column = 0; column < _columns; ++column) {
            LineRun& columnRun = columnRuns[static_cast<std::size_t>(column)];
            const int number = chooseTileNumber();
            std::vector<int> candidates;
            // A type is left out if it would make a third match in the row or column. With three
            // types and a row run of two tiles of type 1, only 0 and 2 remain, less whatever the
            // column rules out.
            for (int t = 0; t < _numberOfTypes; ++t) {
                const auto type = static_cast<TileType>(t);
                const bool completesColumn = columnRun.length >= 2 && columnRun.first->hasTypeOnSide(type, 3);
                const bool completesRow = rowRun.length >= 2 && rowRun.first->hasTypeOnSide(type, 2);
                if (!completesColumn && !completesRow)
                    candidates.push_back(t);
            }
            BoardCell cell;
            cell.number = number;
            // If every type would complete a run, the cell falls back to type 0.
            cell.type = candidates.empty() ? 0 : candidates[randomUInt() % candidates.size()];
            // The file's cell replaces the drawn number and type as a whole, so the run-of-three
            // rule does not apply to it. Its special value is dropped.
            if (fromFile) {
                const BoardCell& read = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                cell = read;
                cell.special = 0;
            }
            ArtifactTile* tile = ArtifactTile::create(skin, static_cast<TileType>(cell.type),
                static_cast<TileType>(cell.splitType), cell.splitLayout, 0, engine::Size(_tileSize, _tileSize),
                cell.number, static_cast<MoveDirection>(cell.blockedDirection), _unit, zOrder::tile, tileCallbacks());
            // A failed tile leaves its cell null; countSpecialTiles and clearWholeBoard skip such
            // cells.
            if (tile == nullptr)
                continue;
            tile->setAnchorPoint(engine::Vec2(0, 0));
            tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
            if (tile->getType() != TileType::empty) {
                _matchColour = getSkinTileColor(skin, static_cast<TileType>(_colourA));
                if (tile->getType() == TileType::cross)
                    tile->startPulse();
                if (tile->getType() == TileType::mystery && row < _rows - 1)
                    tile->setCoverCount(2);
            }
            // The tile goes into the grid before connectNeighbour is called for its position.
            // Neighbours in later columns and rows do not exist yet at this point.
            _grid[row][column] = tile;
            connectNeighbour(row, column, cell.connectionDirection, _grid, _columns, _rows);
            // Tiles start hidden and are queued in row order from row 0; checkCharge holds the
            // super power back until this queue is empty.
            tile->setVisible(false);
            _openingDropQueue.push_back(tile);
            addChild(tile, zOrder::tile);
            // The runs are extended only after the tile exists, as the comparison needs its real
            // sides. A run without a first tile has nothing to compare with, so extend starts it
            // here.
            const ArtifactTile* below = columnRun.first;
            columnRun.extend(tile, below != nullptr && tile->matchesOnSides(*below, 4, 3));
            rowRun.extend(tile, rowRun.first != nullptr && rowRun.first->matchesOnSides(*tile, 1, 2));
        }
    }
}
