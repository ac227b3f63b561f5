#pragma once

#include <functional>
#include <string>
#include <vector>

// What the game asks of Game Center, behind which the local stand-in (or a test's double) sits.
// Every call returns at once; its completion runs later on the main thread. An empty error
// text means success; otherwise it is the message the game logs.
class GameCenterService {
public:
    enum class TimeScope { today = 0, week = 1, allTime = 2 };

    struct PlayerScore {
        std::string player;
        int value = 0;
        int rank = 0;
    };

    // The three scopes of one leaderboard for the local player; rank 0 where they have no score.
    struct LeaderboardSummary {
        std::string identifier;
        std::string title;
        PlayerScore today;
        PlayerScore week;
        PlayerScore allTime;
    };

    struct AchievementSummary {
        std::string identifier;
        std::string title;
        double percent = 0.0;
    };

    using Completion = std::function<void(const std::string& error)>;
    // Sign-in answers: whether the local player is signed in now.
    using AuthenticateHandler = std::function<void(bool authenticated)>;
    // The local player's entries of one scope: empty when they have none there. Not called
    // with anything when the load failed (error set).
    using ScoresCompletion = std::function<void(const std::vector<PlayerScore>& scores, const std::string& error)>;
    // `firstCompletion`: this report took the achievement to 100 % for the first time; `title`
    // is the achievement's, for the completion banner.
    using AchievementCompletion =
        std::function<void(const std::string& error, bool firstCompletion, const std::string& title)>;
    using OverviewCompletion = std::function<void(const std::vector<LeaderboardSummary>& leaderboards,
                                                  const std::vector<AchievementSummary>& achievements)>;

    virtual ~GameCenterService() = default;

    virtual void authenticate(AuthenticateHandler handler) = 0;
    virtual bool isAuthenticated() const = 0;

    virtual void loadPlayerScores(const std::string& leaderboard, TimeScope scope, ScoresCompletion completion) = 0;
    virtual void reportScore(const std::string& leaderboard, int value, Completion completion) = 0;

    virtual void reportAchievement(const std::string& identifier, double percent, AchievementCompletion completion) = 0;
    virtual void resetAchievements(Completion completion) = 0;

    // Every configured leaderboard and achievement with the local player's standing, for the
    // Game Center view.
    virtual void loadOverview(OverviewCompletion completion) = 0;
    // Whether the system shows its own access point, so the game needs no ranking button.
    virtual bool offersAccessPoint() const { return true; }
};
