#pragma once

#include "game/data/Rank.h"

#include <cstdint>

// The rank progress of the classic run, kept in the slot document's "classicRun", beside two
// slot-level values read straight from the document: the saved rank (where new classic runs
// start) and the best progress reached at the current rank. Built from the slot document on
// first use; whatever replaces that document drops it (destroyInstance) so the next use reads
// the new one. Main thread only.
class RankData {
public:
    static RankData* getInstance();
    static void destroyInstance();

    // Writes the four values into "classicRun"; no file is written.
    void save();
    // Moves the run to a rank: progress starts again, and the best progress is kept or, when
    // the rank rises, cleared.
    void setRank(Rank newRank);
    void setLevelsCleared(std::int32_t levels) { levelsCleared = levels; }
    void setRankProgress(float progress) { rankProgress = progress; }
    // The level argument is the run's level number, which the rule does not look at.
    bool canRankUp(std::int32_t level, std::int32_t levelsClearedInRun) const;
    void updateHighestRankProgress(float progress);

    static std::int32_t getSavedRank();
    static void setSavedRank(std::int32_t savedRank);
    static float getHighestRankProgress();
    // Developer aids of the rank debug panel.
    static void resetSavedRank();
    static void setSavedRankAndPrint(std::int32_t savedRank);

    Rank rank = Rank::BronzeI;
    std::int32_t levelsCleared = 0;
    std::int32_t levelsToClear = 0;
    float rankProgress = 0.f;

private:
    RankData() = default;
    void load();
};
