// A steady player of explore levels: it reads the board as the rules see it and slides the
// line that clears the most over this slide and the two after (the tiles dealt in between
// unknown), keeping its lines free to slide. Crosses come first, then shapes, then mystery
// tiles; it spends as few of its tiles' moves as it can, saves a board's crosses until its tiles
// are worn, and uses a power-up where it makes a run or frees the tile shortest of moves.
#pragma once

#include "game/board/MatchScan.h"
#include "game/board/PowerUpType.h"

#include <cstddef>
#include <optional>
#include <random>

struct LineSlideChoice {
    bool row = true;
    int line = 0;
    // Cells along the line: 1 or 2 onward, -1 back.
    int shift = 1;
};

struct PowerUpAim {
    int row = 0;
    int column = 0;
};

class ExplorePlayer {
public:
    ExplorePlayer(unsigned seed, int numberOfTypes);

    // The next slide on the board, the best over it and the two after; none when no line can
    // move. `worth` tells what it clears itself: below kClearsNow nothing.
    std::optional<LineSlideChoice> choose(const ScanGrid& grid, double* worth = nullptr);
    static constexpr double kClearsNow = 30;

    // Where the power-up goes: the cell where it makes a run, or else the tile shortest of
    // moves, which it frees. None for a power-up this player does not use.
    std::optional<PowerUpAim> aim(const ScanGrid& grid, PowerUpType type, bool stuck);

private:
    struct Outcome {
        bool legal = false;
        ScanGrid after{4, 4};
        double worth = 0;
    };
    Outcome play(const ScanGrid& grid, const LineSlideChoice& slide);
    // What the grid clears now, by the slide's worth; the grid is left as the clears leave it.
    double clearsOf(ScanGrid& grid, int axis);
    PowerUpAim shortestOfMoves(const ScanGrid& grid);
    static double roomOf(const ScanGrid& grid);
    double bestAhead(const ScanGrid& grid, int depth);

    // Three slides ahead, following the ten first slides and the four second ones that look best
    // a slide ahead: far enough to set up a run and to see a line locking, within a test's time.
    static constexpr int kDepth = 3;
    static constexpr std::size_t kBreadth = 10;
    static constexpr std::size_t kDeeperBreadth = 4;
    static constexpr double kDiscount = 0.8;
    static constexpr double kCrossesKept = 200;
    static constexpr double kStuck = -400;

    std::mt19937 _random;
    ScanRules _rules;
};
