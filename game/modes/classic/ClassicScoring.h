#pragma once

#include <cstdint>
#include <vector>

enum class GameMode : std::int32_t;

// One run of a resolution pass as the score sees it.
struct ScoredRun {
    int length = 0;
    // Any tile of the run is joined to a partner.
    bool connected = false;
};

// Everything one resolution pass of a classic or casual run is scored on. The chain counters are
// the board's, already counting this pass.
struct ClassicPass {
    std::vector<ScoredRun> runs;
    int diagonalUnsplits = 0;
    int straightUnsplits = 0;
    int chainRuns = 0;
    int chainPasses = 0;
    GameMode mode{};
    int rank = 0;
    // Levels completed in the run.
    int levelsDone = 0;
    // The pass cleared the cross that completed a level.
    bool levelBonus = false;
};

// The numbers players compare: points per pass and the length of each level's first phase.
class ClassicScoring {
public:
    static int passPoints(const ClassicPass& pass);
    // The run points before the rank, level and chain factors.
    static float runPoints(const ClassicPass& pass);
    static float levelBonus(const ClassicPass& pass);
    // Clears needed to fill the level line once `levelsDone` levels are complete.
    static int levelLength(int levelsDone, GameMode mode);
    // The casual base per run: 2 to 6 for casual ranks 1 to 5, else 1.
    static int casualBase(int rank);
};
