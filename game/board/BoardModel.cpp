/*
 * Plays the board's rules on a ScanGrid. A move goes in through moveLine, which marks the shifted
 * tiles pending; settle then repeats three stages until a resolution leaves the refill queue
 * empty. resolve scans for runs and queues the cleared cells, fallAndResolve drops tiles and scans
 * again after each drop, and refillQueued places new tiles. Scans and refills draw on one seeded
 * generator, so the order of stages and queue decides which tiles appear.
 */
#include "game/board/BoardModel.h"

#include "game/board/BoardGravity.h"
#include "game/board/LineMoves.h"
#include "game/board/NewTileTypes.h"

BoardModel::BoardModel(int rows, int columns, const ScanRules& rules, std::uint32_t seed)
    : _grid(rows, columns), _rules(rules), _random(seed)
{
}

void BoardModel::placeNew(int row, int column, TileType type)
{
    ScanTile& tile = _grid.at(row, column);
    tile = ScanTile{};
    tile.state.type = type;
    tile.state.number = _startingMoveNumber;
    tile.identity = _grid.freshIdentity();
}

void BoardModel::fillWithoutRuns()
{
    // Every cell is flagged before the first placement, so while one cell's type is chosen, the
    // cells after it still count as clearing.
    for (int row = 0; row < _grid.rows(); ++row)
        for (int column = 0; column < _grid.columns(); ++column)
            _grid.at(row, column).clearing = true;
    for (int row = 0; row < _grid.rows(); ++row)
        for (int column = 0; column < _grid.columns(); ++column)
            placeNew(row, column, chooseRefillType(_grid, row, column, _rules.numberOfTypes, _random()));
}

void BoardModel::setTile(int row, int column, const TileState& state)
{
    ScanTile& tile = _grid.at(row, column);
    tile = ScanTile{};
    tile.state = state;
    tile.identity = _grid.freshIdentity();
}

void BoardModel::moveLine(int axis, int index, int shift)
{
    const int count = axis == 0 ? _grid.columns() : _grid.rows();
    // The line is copied out first because writing in place would overwrite tiles still to be
    // moved.
    std::vector<ScanTile> line;
    for (int i = 0; i < count; ++i)
        line.push_back(axis == 0 ? _grid.at(index, i) : _grid.at(i, index));
    line = rotateLine(line, shift);
    for (int i = 0; i < count; ++i) {
        ScanTile& cell = axis == 0 ? _grid.at(index, i) : _grid.at(i, index);
        cell = line[static_cast<std::size_t>(i)];
        // A shift by whole turns moves nothing: 4 cells on a line of 4 leaves the tiles not
        // pending.
        cell.pending = shift % count != 0;
    }
    _rules.lastMoveAxis = axis;
}

// The scanning part of one resolution; the sweeps it queues hand out their moves at once.
void BoardModel::resolve(SettleReport& report)
{
    MatchPass pass;
    std::vector<std::pair<int, int>> swept;
    MatchPassSteps steps;
    // Sweeps are gathered after each scan because runMatchPasses empties the events before the
    // next one.
    steps.scanned = [&swept](int, const std::vector<ScanEvent>& events) {
        for (const ScanEvent& event : events)
            if (event.kind == ScanEvent::Kind::sweep)
                swept.emplace_back(event.row, event.column);
    };
    runMatchPasses(_grid, _rules, _random, pass, _counters, steps);
    // Moves are given after the last pass, so a tile cleared in a later scan gets none, and one
    // swept by two runs gains twice.
    for (const auto& [row, column] : swept)
        if (ScanTile& tile = _grid.at(row, column); !tile.clearing)
            tile.state.addMove(3);
    for (int row = 0; row < _grid.rows(); ++row)
        for (int column = 0; column < _grid.columns(); ++column) {
            ScanTile& tile = _grid.at(row, column);
            // Pending lasts for one resolution; tickCountdowns passes over tiles that have it, so
            // a flag left behind would hold up a countdown.
            tile.pending = false;
            // An uncovered mystery tile is a new tile, as the scene's would be.
            if (tile.identity == 0)
                tile.identity = _grid.freshIdentity();
        }
    ++report.passes;
    report.runs += static_cast<int>(pass.runs.size());
}

// Tiles fall into cleared cells, the emptied cells wait at the tops of their columns, and
// each landing is resolved, which can clear and drop more.
void BoardModel::fallAndResolve(SettleReport& report)
{
    for (;;) {
        const std::vector<FallPlan> falls = planFalls(_grid);
        if (falls.empty())
            return;
        applyFalls(_grid, falls);
        // The first pass of a resolution still lets clearing tiles join runs; vacated is what
        // keeps the emptied cells out of it.
        for (const ScanCell& cell : _grid.queue)
            _grid.at(cell.row, cell.column).vacated = true;
        resolve(report);
    }
}

void BoardModel::refillQueued(SettleReport& report)
{
    while (!_grid.queue.empty()) {
        const ScanCell cell = _grid.queue.front();
        _grid.queue.erase(_grid.queue.begin());
        std::size_t poolSize = 0;
        const TileType type = chooseRefillType(_grid, cell.row, cell.column, _rules.numberOfTypes, _random(), &poolSize);
        report.poolEverEmpty |= poolSize == 0;
        placeNew(cell.row, cell.column, type);
        ++report.refills;
    }
}

BoardModel::SettleReport BoardModel::settle(int maxRounds)
{
    SettleReport report;
    // The last round's refill is not resolved, so running out of rounds returns settled false even
    // if the board holds no run.
    for (int round = 0; round < maxRounds; ++round) {
        resolve(report);
        if (_grid.queue.empty()) {
            report.settled = true;
            return report;
        }
        fallAndResolve(report);
        refillQueued(report);
    }
    return report;
}
