#pragma once

#include "game/board/MatchScan.h"

#include <cstdint>
#include <random>

// The board's rules played out without a scene: line moves, resolutions, falls and refills
// in the order the scene runs them, for long checks and measurements of the rules alone.
class BoardModel {
public:
    BoardModel(int rows, int columns, const ScanRules& rules, std::uint32_t seed);

    ScanGrid& grid() { return _grid; }
    const ScanGrid& grid() const { return _grid; }
    const MatchCounters& counters() const { return _counters; }
    std::mt19937& random() { return _random; }

    // Every cell takes a type in play that completes no run with the cells before it.
    void fillWithoutRuns();
    void setTile(int row, int column, const TileState& state);
    // Shifts a row (axis 0) or column (axis 1) by whole cells, wrapping; the moved tiles
    // are pending for the next resolution.
    void moveLine(int axis, int index, int shift);

    struct SettleReport {
        int passes = 0;
        int runs = 0;
        int refills = 0;
        bool poolEverEmpty = false;
        bool settled = false;
    };
    // Resolutions, falls and refills until a resolution clears nothing; gives up (settled
    // false) after maxRounds refills.
    SettleReport settle(int maxRounds = 64);

private:
    void resolve(SettleReport& report);
    void fallAndResolve(SettleReport& report);
    void refillQueued(SettleReport& report);
    void placeNew(int row, int column, TileType type);

    ScanGrid _grid;
    ScanRules _rules;
    std::mt19937 _random;
    MatchCounters _counters;
    int _startingMoveNumber = 2;
};
