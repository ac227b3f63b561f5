#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

// The local Game Center's file: every score ever posted (leaderboard, player, value, time) and
// the local player's achievements (identifier, percent, time). Used from one thread only.
// Every value reaches SQL as a bound parameter.
class GameCenterDatabase {
public:
    explicit GameCenterDatabase(std::string path);
    ~GameCenterDatabase();
    GameCenterDatabase(const GameCenterDatabase&) = delete;
    GameCenterDatabase& operator=(const GameCenterDatabase&) = delete;

    // Opens the file, making it when missing. A damaged file (not a database, or failing its
    // check) is copied aside (name.unreadable-<UTC>) and replaced by a new empty one; one that
    // is only out of reach (busy, no permission) is left alone. False when it cannot be used:
    // every call tries again, and the first failure is logged once.
    bool open();
    const std::string& getLastError() const { return _lastError; }

    bool addScore(const std::string& leaderboard, const std::string& player, int value, std::int64_t time);
    // The player's best value posted at `since` or later; none when they have no score there.
    std::optional<int> bestScore(const std::string& leaderboard, const std::string& player, std::int64_t since);
    // 1 + the players whose best since `since` beats `value`; players who tie share the rank.
    std::optional<int> rankOf(const std::string& leaderboard, int value, std::int64_t since);

    // Keeps the higher percent of the stored and the new report; `previousPercent` is what was
    // stored before (0 when nothing was).
    bool reportAchievement(const std::string& identifier, double percent, std::int64_t time, double& previousPercent);
    std::optional<double> achievementPercent(const std::string& identifier);
    bool resetAchievements();

private:
    bool openFile();
    bool createTables();
    void close();
    bool fail(const char* what);

    std::string _path;
    sqlite3* _db = nullptr;
    std::string _lastError;
    bool _failureReported = false;
    // The last failure found the file damaged, not just out of reach.
    bool _damaged = false;
};
