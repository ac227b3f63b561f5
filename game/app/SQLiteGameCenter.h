#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/app/GameCenterService.h"

class GameCenterConfiguration;

// The local Game Center: one local player, always signed in, whose scores and achievements
// live in an SQLite file beside the saves. The database work runs on a worker thread of its
// own, so a slow disk never holds up a frame; completions reach the main thread through the
// engine's main-thread queue.
class SQLiteGameCenter : public GameCenterService {
public:
    // Calls from now on are answered in lockstep with the frames: the completion runs among the
    // main thread's queued functions of the frame that asked (the next frame's when asked from
    // one of them), the main thread waiting there for the worker if it must. For runs on a fixed
    // step, which must repeat exactly whatever the worker's speed. Out of it (the default, for a
    // frame loop on the wall clock) a completion comes whenever the worker ends, and the main
    // thread never waits. In lockstep a held worker holds the main thread up until released.
    static void setLockstep(bool lockstep);

    // Seconds since the epoch; scopes and report times are read from it on the calling thread.
    using Clock = std::function<std::int64_t()>;

    // The name the local player's scores are stored under.
    static const char* const kLocalPlayer;

    SQLiteGameCenter(const std::string& databasePath, const GameCenterConfiguration& configuration);
    ~SQLiteGameCenter() override;
    SQLiteGameCenter(const SQLiteGameCenter&) = delete;
    SQLiteGameCenter& operator=(const SQLiteGameCenter&) = delete;

    // "gamecenter.sqlite" in the data directory.
    static std::string defaultDatabasePath();

    void setClock(Clock clock);
    std::int64_t now() const;

    // Another player's score, as if posted at `time`; returns once it is stored. Must not be
    // called while the worker is held.
    void insertScore(const std::string& leaderboard, const std::string& player, int value, std::int64_t time);
    // While held, the worker takes no work: calls still return at once and their completions
    // wait, so a test can look at the state between a call and its answer.
    void holdWorker();
    void releaseWorker();

    void authenticate(AuthenticateHandler handler) override;
    bool isAuthenticated() const override;
    void loadPlayerScores(const std::string& leaderboard, TimeScope scope, ScoresCompletion completion) override;
    void reportScore(const std::string& leaderboard, int value, Completion completion) override;
    void reportAchievement(const std::string& identifier, double percent, AchievementCompletion completion) override;
    void resetAchievements(Completion completion) override;
    void loadOverview(OverviewCompletion completion) override;

private:
    struct Worker;
    struct Handover;

    std::int64_t scopeStart(TimeScope scope) const;
    static std::shared_ptr<Handover> expectAnswer();

    std::unique_ptr<Worker> _worker;
    Clock _clock;
};
