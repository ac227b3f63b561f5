/*
 * Finds runs of matching tiles, marks them clearing, queues their cells for refill and records
 * events for the caller. runMatchPasses scans the rows, then the columns, and after both replaces
 * each split tile that lost a half with a whole one, repeating until a round uses no half. Within
 * a scan, LineScan walks a line cell by cell, keeps its longest run in _best and handles that run
 * before it walks the next line. The grid's flags, the queue and MatchPass are shared, so later
 * lines and rounds see what earlier ones changed.
 */
#include "game/board/MatchScan.h"

#include "game/board/NewTileTypes.h"

#include <algorithm>

ScanGrid::ScanGrid(int rows, int columns)
    : _rows(rows), _columns(columns), _cells(static_cast<std::size_t>(rows * columns))
{
    // Identity 0 is kept for a tile that has none yet: revealMystery sets it, and recordRun
    // ignores it when it looks for a shared tile.
    for (std::size_t i = 0; i < _cells.size(); ++i)
        _cells[i].identity = freshIdentity();
}

// Gives a cell at most one refill, as the scans and runMatchPasses ask it before they enqueue.
bool ScanGrid::isQueued(int row, int column) const
{
    return std::any_of(
        queue.begin(), queue.end(), [row, column](const ScanCell& cell) { return cell.row == row && cell.column == column; });
}

namespace {

struct CellRef {
    int row = 0;
    int column = 0;
};

TileType wholeType(const ScanTile& tile)
{
    return tile.state.getTypeOnSide(TileState::wholeSide);
}

// The half a run used, named by a side it shows on: the first tile of a run uses its forward
// half, any later tile its back half.
int usedHalfSide(int layout, int direction, bool first)
{
    // In layout 0 the half facing the next row is the one that also shows on side 1, so a column
    // run names side 1 for its first tile, while a row run names 2.
    switch (layout) {
    case 0:
        return first ? (direction == 0 ? 2 : 1) : (direction == 0 ? 1 : 2);
    case 2:
        return first ? 3 : 4;
    default:
        return first ? 2 : 1;
    }
}

// One scan direction over the grid: the walk of each line, then the handling of its best run.
class LineScan {
public:
    // The forward side faces the next cell of the walk and the back side the one before: 2 and 1
    // along a row, 3 and 4 up a column.
    LineScan(ScanGrid& grid, int direction, bool skipClearing, const ScanRules& rules, std::mt19937& random,
        MatchPass& pass, MatchCounters& counters)
        : _grid(grid), _direction(direction), _forward(direction == 0 ? 2 : 3), _back(direction == 0 ? 1 : 4),
          _skipClearing(skipClearing), _rules(rules), _random(random), _pass(pass), _counters(counters)
    {
        _run.reserve(8);
        _best.reserve(8);
    }

    void scanAll()
    {
        const int lines = _direction == 0 ? _grid.rows() : _grid.columns();
        for (int line = 0; line < lines; ++line) {
            // One run per line is handled, and at once, so the walk of the next line meets the
            // tiles this one cleared or revealed.
            walkLine(line);
            if (_best.size() >= 3)
                handleRun();
        }
    }

private:
    int lineLength() const { return _direction == 0 ? _grid.columns() : _grid.rows(); }
    CellRef cellOf(int line, int index) const { return _direction == 0 ? CellRef{line, index} : CellRef{index, line}; }
    ScanTile& tileAt(const CellRef& cell) { return _grid.at(cell.row, cell.column); }

    // Every cell of the board in this direction's order.
    template <typename Visit> void forEachCell(Visit visit)
    {
        const int lines = _direction == 0 ? _grid.rows() : _grid.columns();
        for (int line = 0; line < lines; ++line)
            for (int index = 0; index < lineLength(); ++index)
                visit(cellOf(line, index));
    }

    void emit(ScanEvent::Kind kind, const CellRef& cell)
    {
        ScanEvent event;
        event.kind = kind;
        event.row = cell.row;
        event.column = cell.column;
        event.direction = _direction;
        _pass.events.push_back(std::move(event));
    }

    // Does not ask whether the cell is queued; both callers do so first. The direction goes to the
    // refill, while startClear keeps the scan's own.
    void clearAndQueue(const CellRef& cell, int direction)
    {
        ScanTile& tile = tileAt(cell);
        tile.clearing = true;
        emit(ScanEvent::Kind::startClear, cell);
        _grid.enqueue(ScanCell{tile.identity, cell.row, cell.column, direction});
        emit(ScanEvent::Kind::queueRefill, cell);
        _pass.events.back().direction = direction;
    }

    void walkLine(int line)
    {
        _run.clear();
        _best.clear();
        for (int index = 0; index < lineLength(); ++index)
            step(cellOf(line, index));
        closeRun();
        if (_best.size() < 3)
            _best.clear();
    }

    void step(const CellRef& cell)
    {
        const ScanTile& current = tileAt(cell);
        // In the first round clearing tiles still count, so a column can share a tile the row scan
        // has just cleared and form an L. Later rounds skip them, or finished runs would mix with
        // new ones. Vacated cells break a run in every round.
        if (current.vacated || (_skipClearing && current.clearing)) {
            closeRun();
            return;
        }
        if (_run.empty()) {
            add(cell);
            return;
        }
        const CellRef previousCell = _run.back();
        const ScanTile& previous = tileAt(previousCell);
        // A tile whose forward side is joining continues the run whatever came before it.
        const bool wild = current.state.hasTypeOnSide(TileType::fixedJoining, _forward) ||
                          (previous.state.hasTypeOnSide(TileType::fixedJoining, _forward) &&
                              current.state.hasTypeOnSide(TileType::fixedJoining, _back));
        const bool match = current.state.matchesOnSides(previous.state, _back, _forward);
        const bool ends = match && current.state.splitLayout != -1;
        if (wholeType(current) != TileType::empty && (wild || (match && !ends))) {
            add(cell);
        } else if (wholeType(current) != TileType::empty && match) {
            // A split tile ends the run it continues; its other half may begin the next.
            add(cell);
            closeRun();
            add(cell);
        } else {
            // When the tile after a joining one does not continue the run, the joining tile is
            // carried over as the first of the next run and so can count in both.
            const bool restartAtPrevious = wholeType(previous) == TileType::fixedJoining;
            closeRun();
            if (restartAtPrevious)
                add(previousCell);
            add(cell);
        }
    }

    void add(const CellRef& cell)
    {
        _run.push_back(cell);
        ScanTile& tile = tileAt(cell);
        // A countdown run out is cleared wherever it stands; both scans of a pass pass over it,
        // and the queue keeps it to one refill.
        if (wholeType(tile) != TileType::countdown || tile.state.number >= 1 || _grid.isQueued(cell.row, cell.column))
            return;
        // No run is clearing this tile, so its refill gets the direction of the last line move
        // instead of the scan's.
        clearAndQueue(cell, _rules.lastMoveAxis);
        _pass.clearDelayRestarted = true;
    }

    void closeRun()
    {
        const bool allClearing = std::all_of(
            _run.begin(), _run.end(), [this](const CellRef& cell) { return tileAt(cell).clearing; });
        // Only a longer run replaces the best, so of two equal ones the first stays. A run that is
        // wholly clearing has nothing left to clear and must not push out a shorter one that has.
        if (_run.size() > _best.size() && !allClearing)
            _best = _run;
        _run.clear();
    }

    ScanRun describeRun()
    {
        ScanRun run;
        run.reserve(_best.size());
        for (const CellRef& cell : _best)
            run.push_back(ScanCell{tileAt(cell).identity, cell.row, cell.column, _direction});
        return run;
    }

    // An L, T or plus: the first earlier run of this type that shares a tile takes the new one.
    void recordRun(TileType type, const ScanRun& run)
    {
        for (ScanRun& earlier : _pass.runs) {
            const ScanCell& head = earlier.front();
            if (!_grid.at(head.row, head.column).state.hasTypeOnSide(type, _forward))
                continue;
            std::uintptr_t shared = 0;
            for (const ScanCell& cell : earlier)
                if (cell.identity != 0 && std::any_of(run.begin(), run.end(),
                                              [&cell](const ScanCell& other) { return other.identity == cell.identity; }))
                    shared = cell.identity;
            if (shared == 0)
                break;
            // The shared tile is left out so that it counts once: a row of 3 and a column of 3
            // meeting in a corner become one run of 5.
            for (const ScanCell& cell : run)
                if (cell.identity != shared)
                    earlier.push_back(cell);
            return;
        }
        _pass.runs.push_back(run);
    }

    void countLocked(const ScanTile& tile)
    {
        const bool h = tile.state.canMoveInDirection(MoveDirection::row);
        const bool v = tile.state.canMoveInDirection(MoveDirection::column);
        if (!h && !v)
            ++_counters.lockedTiles;
        else if (!h)
            ++_counters.rowLockedTiles;
        else if (!v)
            ++_counters.columnLockedTiles;
        if (!h || !v)
            ++_counters.anyLockedTiles;
    }

    void clearRunTile(const CellRef& cell, const ScanCell& record, bool first)
    {
        ScanTile& tile = tileAt(cell);
        // A mystery tile is not cleared but loses a cover, so it stays in place and takes no
        // refill.
        if (isMysteryTile(wholeType(tile))) {
            ++_counters.mysteryMatches;
            _counters.mysteryUncovered = true;
            emit(ScanEvent::Kind::mysteryMatch, cell);
            const RevealOutcome outcome =
                revealMystery(_grid, cell.row, cell.column, _rules.numberOfTypes, _random, _counters);
            emit(ScanEvent::Kind::reveal, cell);
            _pass.events.back().type = outcome.type;
            return;
        }
        emit(ScanEvent::Kind::tileCleared, cell);
        // A split tile is only noted here and stays split until both directions are scanned, so
        // the column scan can still use its other half.
        if (tile.state.splitLayout != -1) {
            const int side = usedHalfSide(tile.state.splitLayout, _direction, first);
            _pass.splitHalves.push_back(SplitTileInfo{cell.row, cell.column, side, tile.state.getTypeOnSide(side)});
            return;
        }
        tile.clearing = true;
        emit(ScanEvent::Kind::startClear, cell);
        // A tile shared with an earlier run is already queued; going on would refill the cell
        // twice and count its lock twice.
        if (_grid.isQueued(cell.row, cell.column))
            return;
        _grid.enqueue(record);
        emit(ScanEvent::Kind::queueRefill, cell);
        countLocked(tile);
    }

    // A run of crosses takes every cross showing along this direction; a split tile only
    // loses its cross half.
    void clearCrosses()
    {
        forEachCell([this](const CellRef& cell) {
            ScanTile& tile = tileAt(cell);
            const bool forward = tile.state.hasTypeOnSide(TileType::cross, _forward);
            const bool back = tile.state.hasTypeOnSide(TileType::cross, _back);
            if ((!forward && !back) || _grid.isQueued(cell.row, cell.column))
                return;
            emit(ScanEvent::Kind::crossCell, cell);
            _pass.events.back().startLayout = tile.state.splitLayout;
            if ((forward && back) || tile.state.splitLayout == -1) {
                clearAndQueue(cell, _direction);
                return;
            }
            // A half is named by a side that shows it: 1 or 2, except in layout 2, whose halves
            // are told apart by 3 and 4.
            int side = tile.state.hasTypeOnSide(TileType::cross, 1) ? 1 : 2;
            if (tile.state.splitLayout == 2)
                side = tile.state.hasTypeOnSide(TileType::cross, 3) ? 3 : 4;
            // A split tile of the run can be listed here a second time; once its cross half is
            // gone, runMatchPasses finds another type there and drops the entry.
            _pass.splitHalves.push_back(SplitTileInfo{cell.row, cell.column, side, TileType::cross});
        });
        _pass.cross = true;
    }

    // A run as long as its line: every other tile showing its shape gains a move.
    std::vector<CellRef> sweepTargets(TileType type)
    {
        std::vector<CellRef> targets;
        if (!_rules.fullClearCheck || static_cast<int>(_best.size()) != lineLength())
            return targets;
        forEachCell([this, type, &targets](const CellRef& cell) {
            const ScanTile& tile = tileAt(cell);
            // The run's whole tiles are clearing by now, so they gain nothing from their own run.
            if (tile.clearing)
                return;
            for (int side = 1; side <= 4; ++side)
                if (tile.state.hasTypeOnSide(type, side)) {
                    targets.push_back(cell);
                    return;
                }
        });
        return targets;
    }

    void addLineEffect(TileType type, int sweeps)
    {
        const int n = static_cast<int>(_best.size());
        // For 3, 4 and 5 tiles the index is 1, 1 and 2: an even run takes the earlier of its two
        // middle tiles.
        const CellRef middle = _best[static_cast<std::size_t>((n % 2) + n / 2 - 1)];
        ScanEvent event;
        event.kind = ScanEvent::Kind::lineEffect;
        event.row = _best.front().row;
        event.column = _best.front().column;
        event.direction = _direction;
        event.type = type;
        event.length = n;
        // Split tiles of the run still have their layout, as the unsplitting waits until both
        // scans are done.
        event.startLayout = tileAt(_best.front()).state.splitLayout;
        event.endLayout = tileAt(_best.back()).state.splitLayout;
        event.middle = MiddlePopRecord{_direction == 0, middle.row, middle.column, n % 2 == 0, wholeType(tileAt(middle))};
        event.crossRun = type == TileType::cross;
        event.sweeps = sweeps;
        _pass.events.push_back(std::move(event));
    }

    void handleRun()
    {
        const TileType type = tileAt(_best.front()).state.getTypeOnSide(_forward);
        // Copied before the tiles are cleared, because a reveal sets the tile's identity to 0.
        const ScanRun run = describeRun();
        // Runs of the silent types are cleared like others but leave no matched event and no entry
        // in pass.runs.
        if (!isMysteryTile(type) && type != TileType::silent && type != TileType::silentAlt) {
            emit(ScanEvent::Kind::matched, _best.front());
            _pass.events.back().type = type;
            _pass.events.back().run = run;
            recordRun(type, run);
        }
        for (std::size_t i = 0; i < _best.size(); ++i)
            clearRunTile(_best[i], run[i], i == 0);
        if (type == TileType::cross)
            clearCrosses();
        // A mystery run ends here: it gives no line effect or sweep and ticks no countdown.
        if (isMysteryTile(type))
            return;
        const std::vector<CellRef> sweeps = sweepTargets(type);
        addLineEffect(type, static_cast<int>(sweeps.size()));
        for (const CellRef& cell : sweeps) {
            ScanTile& tile = tileAt(cell);
            tile.state.marked = true;
            // Set before tickCountdowns, which passes over pending tiles, so a swept countdown
            // does not tick for the same run.
            tile.pending = true;
            emit(ScanEvent::Kind::sweep, cell);
            ScanEvent& event = _pass.events.back();
            event.runRow = _best.front().row;
            event.runColumn = _best.front().column;
            event.length = static_cast<int>(_best.size());
        }
        _pass.clearDelayRestarted = true;
        tickCountdowns();
    }

    // Called for each handled run that is not a mystery run, so two such runs in one scan tick a
    // resting countdown twice.
    void tickCountdowns()
    {
        for (int row = 0; row < _grid.rows(); ++row)
            for (int column = 0; column < _grid.columns(); ++column) {
                ScanTile& tile = _grid.at(row, column);
                if (wholeType(tile) != TileType::countdown || tile.pending)
                    continue;
                tile.state.addMove(9);
                emit(ScanEvent::Kind::addMove, CellRef{row, column});
            }
    }

    ScanGrid& _grid;
    const int _direction;
    const int _forward;
    const int _back;
    const bool _skipClearing;
    const ScanRules& _rules;
    std::mt19937& _random;
    MatchPass& _pass;
    MatchCounters& _counters;
    std::vector<CellRef> _run;
    std::vector<CellRef> _best;
};

// The replaced tile gets a new identity, and recordRun compares identities, so recorded runs must
// follow or the next round could not join a run to them.
void repointRuns(MatchPass& pass, const SplitTileInfo& half, std::uintptr_t old, std::uintptr_t replacement)
{
    for (ScanRun& run : pass.runs)
        for (ScanCell& cell : run)
            if ((old != 0 && cell.identity == old) || (cell.row == half.row && cell.column == half.column))
                cell.identity = replacement;
}

} // namespace

void scanForMatches(ScanGrid& grid, int direction, bool skipClearing, const ScanRules& rules, std::mt19937& random,
    MatchPass& pass, MatchCounters& counters)
{
    LineScan(grid, direction, skipClearing, rules, random, pass, counters).scanAll();
}

int keptSideOfUnsplit(int side)
{
    // Maps each side to its opposite: using 1 keeps 2 and using 4 keeps 3.
    static constexpr int kept[] = {0, 2, 1, 4, 3};
    return side >= 1 && side <= 4 ? kept[side] : 0;
}

TileState unsplitState(const TileState& split, int usedSide)
{
    // Fields not copied below return to the defaults of TileState.
    TileState whole;
    whole.type = split.getTypeOnSide(keptSideOfUnsplit(usedSide));
    whole.specialType = split.specialType;
    whole.number = split.number;
    whole.firstBlockedDirection = split.firstBlockedDirection;
    whole.connectionDirection = split.connectionDirection;
    return whole;
}

void runMatchPasses(ScanGrid& grid, const ScanRules& rules, std::mt19937& random, MatchPass& pass,
    MatchCounters& counters, const MatchPassSteps& steps)
{
    bool skipClearing = false;
    do {
        // Emptied at the start of a round, not the end, since the loop's condition reads the
        // halves of the round just finished.
        pass.splitHalves.clear();
        for (int direction : {0, 1}) {
            // Events cover one direction of one round, so the scanned callback must take what it
            // needs during the call.
            pass.events.clear();
            scanForMatches(grid, direction, skipClearing, rules, random, pass, counters);
            if (steps.scanned)
                steps.scanned(direction, pass.events);
        }
        for (const SplitTileInfo& half : pass.splitHalves) {
            ScanTile& tile = grid.at(half.row, half.column);
            const int layout = tile.state.splitLayout;
            if (layout == 2 || layout == 3)
                ++pass.straightUnsplits;
            else if (layout == 0 || layout == 1)
                ++pass.diagonalUnsplits;
            // Say a tile gives its half of type 1 to a row run and its half of type 2 to a column
            // run: the first entry turns it into a whole 2, and the second entry then clears it.
            if (layout != -1) {
                const std::uintptr_t old = tile.identity;
                tile.state = unsplitState(tile.state, half.side);
                tile.identity = steps.unsplit ? steps.unsplit(half) : grid.freshIdentity();
                repointRuns(pass, half, old, tile.identity);
                continue;
            }
            // Both halves were used: the first removal left a whole tile of the second's type.
            if (wholeType(tile) != half.type || grid.isQueued(half.row, half.column))
                continue;
            // This clear comes after both scans, so it has no event; clearedWhole is the notice a
            // caller gets.
            tile.clearing = true;
            grid.enqueue(ScanCell{tile.identity, half.row, half.column, rules.lastMoveAxis});
            if (steps.clearedWhole)
                steps.clearedWhole(half.row, half.column);
        }
        skipClearing = true;
    } while (!pass.splitHalves.empty());
}

RevealOutcome revealMystery(ScanGrid& grid, int row, int column, int numberOfTypes, std::mt19937& random,
    MatchCounters& counters)
{
    ScanTile& tile = grid.at(row, column);
    // Two covers take two reveals: the first returns a default outcome and changes nothing but the
    // count.
    --tile.state.coverCount;
    if (tile.state.coverCount > 0)
        return {};
    TileType rowType = TileType::empty, columnType = TileType::empty;
    chooseNewTileTypes(grid, row, column, 3, rowType, columnType);
    std::vector<int> candidates;
    // With 4 types in play and 1 and 2 excluded, 0 and 3 remain and one draw picks between them.
    for (int type = 0; type < numberOfTypes; ++type)
        if (type != static_cast<int>(rowType) && type != static_cast<int>(columnType))
            candidates.push_back(type);
    // With one or two types in play both exclusions can cover them all: any type in play then.
    if (candidates.empty())
        for (int type = 0; type < numberOfTypes; ++type)
            candidates.push_back(type);
    // Kept without a draw when no type is in play.
    TileType chosen = TileType::square;
    if (!candidates.empty())
        chosen = static_cast<TileType>(candidates[random() % candidates.size()]);
    TileState fresh;
    fresh.type = chosen;
    fresh.specialType = tile.state.specialType;
    fresh.number = tile.state.number;
    fresh.firstBlockedDirection = tile.state.firstBlockedDirection;
    fresh.connectionDirection = tile.state.connectionDirection;
    tile.state = fresh;
    tile.clearing = false;
    tile.vacated = false;
    // Marks the tile as new until the caller assigns an identity, as BoardModel::resolve does
    // after the passes.
    tile.identity = 0;
    ++counters.uncovered;
    return {true, chosen};
}
