#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/modes/tempo/LevelEntry.h"

// A track's tempo file: the levels of a run, the seconds of tempo time per speed index and
// the cleared tiles that fill each heart. The file is outside input, so it is read with
// limits and every value it holds comes out in range; each correction is kept as one line
// naming the file, for the game's log (and for the build's data check, which refuses any).
// Depends on nothing but the JSON library, so the data check links it as it is.
class TempoFile {
public:
    // Larger files are not read: the run gets the built-in defaults.
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr std::size_t kMaxLevels = 1000;
    static constexpr int kMinMatches = 1;
    static constexpr int kMaxMatches = 999;
    static constexpr float kMinZoneSeconds = 0.1f;
    static constexpr float kMaxZoneSeconds = 600.0f;
    // A zone that is not a number, and every zone of a file without zones.
    static constexpr float kDefaultZoneSeconds = 10.0f;
    static constexpr int kHeartCount = 3;
    static constexpr int kMinHeartGoal = 1;
    static constexpr int kMaxHeartGoal = 100000;
    static constexpr int kDefaultHeartGoal = 200;
    // What a level object leaves out.
    static constexpr int kDefaultSpeed = 0;
    static constexpr int kDefaultMatches = 5;
    // The level of an empty file, and of a file whose levels are all gone.
    static constexpr int kBuiltInMatches = 16;

    // How a run turns the file's levels into its queue.
    struct QueueOptions {
        bool zen = false;
        // The developer switches: every level at speed 0, every level of four matches.
        bool steadySpeed = false;
        bool fourMatchesPerLevel = false;
    };

    // The file name of a run's tempo file ("tempo/vesk1-finite.tempo"); finite and zen runs
    // read the finite file.
    static std::string pathFor(const std::string& trackKey, bool finiteFile);
    // Read when the track's own file is missing, whatever the mode.
    static const char* fallbackPath();
    // The run's file when `exists` finds it, else the fallback.
    static std::string choosePath(const std::string& trackKey, bool finiteFile,
        const std::function<bool(const std::string&)>& exists);

    // The document of the file's text. `name` only labels the correction lines.
    static TempoFile fromText(const std::string& text, const std::string& name);
    // The built-in document: one level of 16 matches over the 22 default zones.
    static TempoFile builtIn(const std::string& name);
    // The built-in document in place of a file over the size limit, with the note saying so.
    static TempoFile tooLarge(const std::string& name);

    // Never empty: a file without levels was given the built-in level when it was read.
    std::deque<LevelEntry> buildLevelQueue(const QueueOptions& options) const;
    // Seconds of tempo time for a speed index; indices past the table (or below 0) take the
    // last zone, the fastest.
    float getSpeedZoneSeconds(int speed) const;
    // The goal of heart i (0 to 2).
    int getHeartGoal(int heart) const;

    const std::string& getName() const { return _name; }
    // One line per correction, each naming the file.
    const std::vector<std::string>& getCorrections() const { return _corrections; }
    // True when the file held no levels, zones or hearts of its own and the defaults stand in.
    bool usesBuiltInDefaults() const { return _builtIn; }

private:
    struct RawLevel {
        int speed = kDefaultSpeed;
        int matches = kDefaultMatches;
    };

    void note(const std::string& problem);
    void useBuiltInDefaults();

    std::string _name;
    std::vector<RawLevel> _levels;
    std::vector<float> _zones;
    std::vector<int> _heartGoals;
    std::vector<std::string> _corrections;
    bool _builtIn = false;
};
