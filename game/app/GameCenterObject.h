#pragma once

#include <deque>
#include <memory>
#include <string>

#include "game/app/GameCenterService.h"

namespace engine {
class Scheduler;
}
class GameCenterAccessPoint;
class GameCenterBanner;
class GameCenterView;

// Does the Game Center work for LeaderboardManager: signs the local player in, loads the
// player's scores of one leaderboard for three time scopes into one set of values, reports
// scores and achievements, shows the Game Center view over the running scene and drives the
// access point. Answers come later, on the main thread; the game polls the flags they raise.
class GameCenterObject {
public:
    // `prefix` is the identifiers' common start, for the developer panel's test report.
    GameCenterObject(std::shared_ptr<GameCenterService> service, std::string prefix);
    ~GameCenterObject();
    GameCenterObject(const GameCenterObject&) = delete;
    GameCenterObject& operator=(const GameCenterObject&) = delete;

    // Installs the sign-in handler once per process; the argument is not used.
    void authenticatePlayer(bool showSignIn);
    bool isAuthenticated() const;
    bool hasAuthenticated() const { return _hasAuthenticated; }
    void resetHasAuthenticated() { _hasAuthenticated = false; }

    // The three scopes of one leaderboard, each answer overwriting the one set of values.
    void fetchLeaderboard(const std::string& identifier);
    bool hasUpdated() const { return _newValues; }
    void resetHasUpdated() { _newValues = false; }
    // The identifier is not looked at: every getter reads what the last load stored.
    int getLeaderboardValue(const std::string& identifier) const;
    int getGlobalRanking(const std::string& identifier) const;
    int getDailyValue(const std::string& identifier) const;
    int getDailyRanking(const std::string& identifier) const;
    int getWeeklyValue(const std::string& identifier) const;
    int getWeeklyRanking(const std::string& identifier) const;

    void setLeaderboardValue(const std::string& identifier, int value);
    void reportAchievementWithIdentifier(const std::string& identifier, double percentComplete, bool showBanner);
    void testFirstAchievement();
    void resetAchievements();

    // The Game Center view: one leaderboard's scopes (state 0), or everything from home.
    void showGameCenterForMode(const std::string& identifier, int state);
    void showGameCenterHome();
    // The leaderboard the last request asked for ("" for home), shown or not: with no running
    // scene there is nothing to show it over.
    const std::string& getRequestedLeaderboard() const { return _requestedLeaderboard; }
    // The view closed: by its own controls, or because its scene went.
    void gameCenterViewControllerDidFinish();
    bool gameCenterIsUp() const { return _gameCenterIsUp; }
    // The list on screen, if any.
    GameCenterView* getView() const { return _view; }

    void enableGameCenterAccessPoint(bool enable);
    void setGameCenterAccessPointFocus(bool focus);
    void clickOnGameCenterAccessPoint();
    bool gameCenterAccessPointAvailable() const;
    void updateAccessPoint();
    // Whether the access point is shown, and its button while it is.
    bool isAccessPointActive() const { return _accessPointEnabled; }
    GameCenterAccessPoint* getAccessPointButton() const { return _accessPointEnabled ? _accessPoint : nullptr; }

private:
    using Scope = GameCenterService::TimeScope;

    void fetchLeaderboard(const std::string& identifier, Scope scope, int GameCenterObject::*rank,
                          int GameCenterObject::*value);
    void present(GameCenterView* view);
    void showCompletionBanner(const std::string& title);
    void showNextBanner(float delay);
    void placeAccessPoint();
    void followRunningScene();
    void stopFollowingScenes();

    std::shared_ptr<GameCenterService> _service;
    std::string _prefix;
    std::string _requestedLeaderboard;
    // Completions check it: an answer that arrives after this object has gone does nothing.
    std::shared_ptr<GameCenterObject*> _self;

    int _classicValue = 0;
    int _classicRank = 0;
    int _dailyClassicValue = 0;
    int _dailyClassicRank = 0;
    int _weeklyClassicValue = 0;
    int _weeklyClassicRank = 0;
    bool _newValues = false;
    bool _hasAuthenticated = false;
    bool _setAuthenticationHandler = false;
    bool _gameCenterIsUp = false;
    bool _accessPointEnabled = false;
    bool _enableAccessPoint = false;

    GameCenterView* _view = nullptr;
    GameCenterAccessPoint* _accessPoint = nullptr;
    // Completion banners play one at a time, in the order the completions came.
    std::deque<std::string> _bannerTitles;
    GameCenterBanner* _banner = nullptr;
    engine::Scheduler* _followScheduler = nullptr;
};
