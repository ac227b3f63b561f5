#pragma once

#include "game/board/MiddlePopRecord.h"
#include "game/board/SplitTileInfo.h"
#include "game/board/TileState.h"

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

// The board's rules for runs, kept free of nodes: the scan works on a copy of the tiles'
// states, changes that copy as it goes (later lines see earlier clears) and tells the caller,
// in order, what it did so the scene can play it on the real tiles.

// One cell as the scan sees it. The identity tells tiles apart across cells and passes; 0 is
// a tile made during the scan, equal to no other.
struct ScanTile {
    TileState state;
    bool clearing = false;
    // The cell waits for its refill; the scan walks past it.
    bool vacated = false;
    // Placed, moved or swept since the last resolution; countdown tiles on this list keep
    // their number when a run is found.
    bool pending = false;
    std::uintptr_t identity = 0;
};

// One cell of a run or of the refill queue, with the direction that cleared it.
struct ScanCell {
    std::uintptr_t identity = 0;
    int row = 0;
    int column = 0;
    int direction = 0;

    bool operator==(const ScanCell&) const = default;
};
using ScanRun = std::vector<ScanCell>;

class ScanGrid {
public:
    ScanGrid(int rows, int columns);

    int rows() const { return _rows; }
    int columns() const { return _columns; }
    bool contains(int row, int column) const { return row >= 0 && row < _rows && column >= 0 && column < _columns; }
    ScanTile& at(int row, int column) { return _cells[static_cast<std::size_t>(row * _columns + column)]; }
    const ScanTile& at(int row, int column) const { return _cells[static_cast<std::size_t>(row * _columns + column)]; }

    // The cells waiting for a refill, first emptied first.
    std::vector<ScanCell> queue;
    bool isQueued(int row, int column) const;
    void enqueue(const ScanCell& cell) { queue.push_back(cell); }
    // A serial for a tile made in place, above every identity the grid was built with.
    std::uintptr_t freshIdentity() { return ++_lastIdentity; }

private:
    int _rows;
    int _columns;
    std::vector<ScanTile> _cells;
    std::uintptr_t _lastIdentity = 0;
};

// What the scene does for the scan, in the order the scan did it.
struct ScanEvent {
    enum class Kind {
        // A run the mode hears of: type, direction, run.
        matched,
        // The mode is told of a tile the run clears (before it starts clearing).
        tileCleared,
        startClear,
        // The cell joins the refill queue with the given direction.
        queueRefill,
        // A mystery tile was part of a run (the achievement and the move's flag).
        mysteryMatch,
        // The mystery tile at the cell took a hit; type is the new tile's, none while covered.
        reveal,
        // The one-cell flash over a cross a cross run cleared; startLayout is its layout.
        crossCell,
        // The band over a run: the first cell, direction, length, type, both end layouts and
        // the middle pop (shown when the run is of crosses, or sweeps follow, or the mode asks).
        lineEffect,
        // A tile that gains a move from a run of the line's length.
        sweep,
        // A countdown tile gains a move, up to 9.
        addMove,
    };
    Kind kind = Kind::matched;
    int row = 0;
    int column = 0;
    int direction = 0;
    TileType type = TileType::none;
    int length = 0;
    int startLayout = -1;
    int endLayout = -1;
    MiddlePopRecord middle;
    bool crossRun = false;
    int sweeps = 0;
    int runRow = 0;
    int runColumn = 0;
    ScanRun run;
};

// The counters the scan and the falls keep for the mode's statistics.
struct MatchCounters {
    int anyLockedTiles = 0;
    int lockedTiles = 0;
    int rowLockedTiles = 0;
    int columnLockedTiles = 0;
    int uncovered = 0;
    int disconnected = 0;
    int mysteryMatches = 0;
    // A mystery tile was uncovered during the current move.
    bool mysteryUncovered = false;
};

struct ScanRules {
    int numberOfTypes = 4;
    // A run as long as its line rewards every tile of its shape.
    bool fullClearCheck = true;
    // The axis of the last line move, for cells emptied outside a run.
    int lastMoveAxis = 0;
};

// Everything one resolution gathers over its scans.
struct MatchPass {
    std::vector<ScanRun> runs;
    std::vector<SplitTileInfo> splitHalves;
    bool cross = false;
    bool clearDelayRestarted = false;
    int diagonalUnsplits = 0;
    int straightUnsplits = 0;
    // The events of the latest scan only.
    std::vector<ScanEvent> events;
};

// One scan of every line in one direction (0 rows, 1 columns). With skipClearing, tiles
// already clearing break runs.
void scanForMatches(ScanGrid& grid, int direction, bool skipClearing, const ScanRules& rules, std::mt19937& random,
    MatchPass& pass, MatchCounters& counters);

// What a resolution's caller plays along with the passes: the events of each scan, the
// removal of a used half (answering the new tile's identity) and the clearing of a whole
// tile whose other half went earlier in the same pass.
struct MatchPassSteps {
    std::function<void(int direction, const std::vector<ScanEvent>& events)> scanned;
    std::function<std::uintptr_t(const SplitTileInfo& half)> unsplit;
    std::function<void(int row, int column)> clearedWhole;
};

// Rows then columns, again and again while used halves were removed (clearing tiles then
// break runs), so a run a removal completes is found in the same resolution.
void runMatchPasses(ScanGrid& grid, const ScanRules& rules, std::mt19937& random, MatchPass& pass,
    MatchCounters& counters, const MatchPassSteps& steps);

// The half that stays when the half showing on `side` goes.
int keptSideOfUnsplit(int side);
TileState unsplitState(const TileState& split, int usedSide);

// A hit on the cover of the mystery tile at the cell. Uncovered, the cell takes a whole tile
// of a type in play that completes no run there; `type` is none while the cover holds.
struct RevealOutcome {
    bool uncovered = false;
    TileType type = TileType::none;
};
RevealOutcome revealMystery(ScanGrid& grid, int row, int column, int numberOfTypes, std::mt19937& random,
    MatchCounters& counters);
