#pragma once

#include <deque>
#include <memory>
#include <string>

#include "game/app/TempoTrackType.h"

namespace engine {
class Node;
}
class GameCenterObject;
class GameCenterService;

// The game's face of Game Center: turns a game mode (0 classic, 3 casual, 7 tempo, ...) and a
// tempo track into a leaderboard identifier, prefixes achievement names, and keeps the stack
// of access-point requests. Scores load later: poll `hasUpdated`, then read the values.
class LeaderboardManager {
public:
    // Every leaderboard and achievement identifier starts with it.
    static const char* const kIdentifierPrefix;

    // The local Game Center over "gamecenter.sqlite" in the data directory.
    static LeaderboardManager* instance();
    // Puts another manager in the instance's place (null restores the game's own) and returns
    // the one it replaced; for tests that stand a double in for the Game Center service.
    static LeaderboardManager* setInstance(LeaderboardManager* manager);

    explicit LeaderboardManager(std::shared_ptr<GameCenterService> service);
    ~LeaderboardManager();
    LeaderboardManager(const LeaderboardManager&) = delete;
    LeaderboardManager& operator=(const LeaderboardManager&) = delete;

    // Empty for a mode or track without a leaderboard.
    static std::string getLeaderboardId(int mode, TempoTrackType track);
    static std::string getTempoLeaderboardId(TempoTrackType track);

    void fetchLeaderboard(int mode, TempoTrackType track);
    // One set of values serves every leaderboard: these read whatever the last load stored.
    int getLeaderboardValue(int mode, TempoTrackType track) const;
    int getGlobalRanking(int mode, TempoTrackType track) const;
    int getWeeklyValue(int mode, TempoTrackType track) const;
    int getWeeklyRanking(int mode, TempoTrackType track) const;
    int getDailyValue(int mode, TempoTrackType track) const;
    int getDailyRanking(int mode, TempoTrackType track) const;

    void submitModeScore(int mode, TempoTrackType track, int score);
    void submitTrackScore(TempoTrackType track, int score);

    void showLeaderboardForMode(int mode, TempoTrackType track);
    void showLeaderboardForTrack(TempoTrackType track);
    void showGameCenterHome();

    void authenticatePlayer(bool showSignIn);
    bool isAuthenticated() const;
    bool hasUpdated() const;
    void resetHasUpdated();
    bool hasAuthenticated() const;
    void resetHasAuthenticated();

    // `name` without the prefix.
    void reportAchievement(const std::string& name, int percent, bool banner);
    void testFirstAchievement();
    void resetAchievements();

    bool isAccessPointAvailable() const;
    // The most recent owner that asked decides whether the access point shows; when it removes
    // its requests, the one before it decides again. Owners are keys only, never used.
    void requestAccessPoint(bool enabled, const engine::Node* owner);
    void removeAccessPointRequest(const engine::Node* owner);
    // What the front request asks for: whether the access point should show now.
    bool isAccessPointRequested() const;
    void setAccessPointFocus(bool focus);
    void clickAccessPoint();
    void updateAccessPoint();

    GameCenterObject* getGameCenter() const { return gameCenter.get(); }

private:
    struct AccessPointRequest {
        bool enabled;
        const engine::Node* owner;
    };

    void applyFrontRequest();

    std::unique_ptr<GameCenterObject> gameCenter;
    // Newest first.
    std::deque<AccessPointRequest> accessPointRequests;
};
