/*
 * Translates the game's modes and tempo tracks into leaderboard identifiers and forwards scores,
 * rankings, sign-in and achievements to a GameCenterObject, which works on the service given to
 * the constructor. The shared instance uses a SQLite-backed service unless another manager has
 * been put in its place. Only the access point has logic of its own here: screens file requests
 * under their node, and the request at the front of the list decides whether it is on.
 */
#include "game/app/LeaderboardManager.h"

#include <algorithm>

#include "game/app/GameCenterConfiguration.h"
#include "game/app/GameCenterObject.h"
#include "game/app/SQLiteGameCenter.h"

const char* const LeaderboardManager::kIdentifierPrefix = "com.kelvor.tilvan.";

namespace {

// Modes other than these three have no leaderboard in getLeaderboardId.
constexpr int kClassicMode = 0;
constexpr int kCasualMode = 3;
constexpr int kTempoMode = 7;

// The prefix is a constant pointer to a literal, so it is set before these strings are built at
// start-up.
const std::string kClassicId = std::string(LeaderboardManager::kIdentifierPrefix) + "classicHighScore";
const std::string kCasualId = std::string(LeaderboardManager::kIdentifierPrefix) + "casualDaily";
const std::string kTempoVesk1Id = std::string(LeaderboardManager::kIdentifierPrefix) + "tempoInfiniteVesk1";
const std::string kTempoVesk2Id = std::string(LeaderboardManager::kIdentifierPrefix) + "tempoInfiniteVesk2";
const std::string kTempoTandril2Id = std::string(LeaderboardManager::kIdentifierPrefix) + "tempoInfiniteTandril2";
const std::string kTempoVesk3Id = std::string(LeaderboardManager::kIdentifierPrefix) + "tempoInfiniteVesk3";

// The manager a test put in the instance's place.
LeaderboardManager* substitute = nullptr;

} // namespace

LeaderboardManager* LeaderboardManager::instance()
{
    // Checked first, so the SQLite service is not even created as long as a substitute is in place
    // before the first call.
    if (substitute != nullptr)
        return substitute;
    // Created on the first call that gets this far and kept until the program ends.
    static LeaderboardManager manager(
        std::make_shared<SQLiteGameCenter>(SQLiteGameCenter::defaultDatabasePath(), GameCenterConfiguration::loadResource()));
    return &manager;
}

// Returns the substitute it replaces, or null if there was none, so that a caller can put it back
// afterwards. Passing null brings back the SQLite-backed manager. Only the pointer is kept: the
// caller still owns the manager and must keep it alive while it is installed.
LeaderboardManager* LeaderboardManager::setInstance(LeaderboardManager* manager)
{
    LeaderboardManager* previous = substitute;
    substitute = manager;
    return previous;
}

LeaderboardManager::LeaderboardManager(std::shared_ptr<GameCenterService> service)
    : gameCenter(std::make_unique<GameCenterObject>(std::move(service), kIdentifierPrefix))
{
}

// Defined here, where GameCenterObject is a complete type, as unique_ptr needs in order to delete
// it.
LeaderboardManager::~LeaderboardManager() = default;

// The track matters only in tempo mode and is ignored for the other two. A mode without a
// leaderboard gives an empty identifier, which the methods below pass on unchecked.
std::string LeaderboardManager::getLeaderboardId(int mode, TempoTrackType track)
{
    switch (mode) {
    case kClassicMode:
        return kClassicId;
    case kCasualMode:
        return kCasualId;
    case kTempoMode:
        return getTempoLeaderboardId(track);
    default:
        return "";
    }
}

// A new track needs both an identifier constant above and a case here; until then it falls to the
// default and gets an empty identifier.
std::string LeaderboardManager::getTempoLeaderboardId(TempoTrackType track)
{
    switch (track) {
    case TempoTrackType::vesk1:
        return kTempoVesk1Id;
    case TempoTrackType::vesk2:
        return kTempoVesk2Id;
    case TempoTrackType::tandril2:
        return kTempoTandril2Id;
    case TempoTrackType::vesk3:
        return kTempoVesk3Id;
    default:
        return "";
    }
}

void LeaderboardManager::fetchLeaderboard(int mode, TempoTrackType track)
{
    gameCenter->fetchLeaderboard(getLeaderboardId(mode, track));
}

int LeaderboardManager::getLeaderboardValue(int mode, TempoTrackType track) const
{
    return gameCenter->getLeaderboardValue(getLeaderboardId(mode, track));
}

int LeaderboardManager::getGlobalRanking(int mode, TempoTrackType track) const
{
    return gameCenter->getGlobalRanking(getLeaderboardId(mode, track));
}

int LeaderboardManager::getWeeklyValue(int mode, TempoTrackType track) const
{
    return gameCenter->getWeeklyValue(getLeaderboardId(mode, track));
}

int LeaderboardManager::getWeeklyRanking(int mode, TempoTrackType track) const
{
    return gameCenter->getWeeklyRanking(getLeaderboardId(mode, track));
}

int LeaderboardManager::getDailyValue(int mode, TempoTrackType track) const
{
    return gameCenter->getDailyValue(getLeaderboardId(mode, track));
}

int LeaderboardManager::getDailyRanking(int mode, TempoTrackType track) const
{
    return gameCenter->getDailyRanking(getLeaderboardId(mode, track));
}

void LeaderboardManager::submitModeScore(int mode, TempoTrackType track, int score)
{
    gameCenter->setLeaderboardValue(getLeaderboardId(mode, track), score);
}

// Gives the same result as submitModeScore with the tempo mode, for callers that know only the
// track.
void LeaderboardManager::submitTrackScore(TempoTrackType track, int score)
{
    gameCenter->setLeaderboardValue(getTempoLeaderboardId(track), score);
}

void LeaderboardManager::showLeaderboardForMode(int mode, TempoTrackType track)
{
    gameCenter->showGameCenterForMode(getLeaderboardId(mode, track), 0);
}

void LeaderboardManager::showLeaderboardForTrack(TempoTrackType track)
{
    gameCenter->showGameCenterForMode(getTempoLeaderboardId(track), 0);
}

void LeaderboardManager::showGameCenterHome()
{
    gameCenter->showGameCenterHome();
}

void LeaderboardManager::authenticatePlayer(bool showSignIn)
{
    gameCenter->authenticatePlayer(showSignIn);
}

bool LeaderboardManager::isAuthenticated() const
{
    return gameCenter->isAuthenticated();
}

bool LeaderboardManager::hasUpdated() const
{
    return gameCenter->hasUpdated();
}

void LeaderboardManager::resetHasUpdated()
{
    gameCenter->resetHasUpdated();
}

bool LeaderboardManager::hasAuthenticated() const
{
    return gameCenter->hasAuthenticated();
}

void LeaderboardManager::resetHasAuthenticated()
{
    gameCenter->resetHasAuthenticated();
}

// Takes the name without its prefix, which is added here, so callers must not include it.
void LeaderboardManager::reportAchievement(const std::string& name, int percent, bool banner)
{
    gameCenter->reportAchievementWithIdentifier(kIdentifierPrefix + name, static_cast<double>(percent), banner);
}

void LeaderboardManager::testFirstAchievement()
{
    gameCenter->testFirstAchievement();
}

void LeaderboardManager::resetAchievements()
{
    gameCenter->resetAchievements();
}

bool LeaderboardManager::isAccessPointAvailable() const
{
    return gameCenter->gameCenterAccessPointAvailable();
}

// Files or changes the request of one owner and applies the outcome at once. A new owner goes to
// the front and overrides the others; a known owner keeps its place, so its change shows only if
// it is at the front. If A asks for on and then B for off, the list is B, A and the point is off;
// once B is removed, A's request turns it on again.
void LeaderboardManager::requestAccessPoint(bool enabled, const engine::Node* owner)
{
    // The owner is only compared by address and never followed. Searching first keeps the list to
    // one request per owner.
    const auto existing = std::find_if(accessPointRequests.begin(), accessPointRequests.end(),
                                       [owner](const AccessPointRequest& request) { return request.owner == owner; });
    if (existing != accessPointRequests.end())
        existing->enabled = enabled;
    else
        accessPointRequests.push_front(AccessPointRequest{enabled, owner});
    applyFrontRequest();
}

// An owner should call this before it is destroyed, since its request otherwise stays in the list
// and can keep deciding. An owner without a request removes nothing, and the front request is
// simply applied again.
void LeaderboardManager::removeAccessPointRequest(const engine::Node* owner)
{
    accessPointRequests.erase(std::remove_if(accessPointRequests.begin(), accessPointRequests.end(),
                                             [owner](const AccessPointRequest& request) { return request.owner == owner; }),
                              accessPointRequests.end());
    applyFrontRequest();
}

bool LeaderboardManager::isAccessPointRequested() const
{
    // The empty test has to come first, as front is undefined on an empty list. No requests means
    // the access point is off.
    return !accessPointRequests.empty() && accessPointRequests.front().enabled;
}

// Has to follow every change to the list, because nothing else here passes the requests on to the
// service.
void LeaderboardManager::applyFrontRequest()
{
    gameCenter->enableGameCenterAccessPoint(isAccessPointRequested());
}

void LeaderboardManager::setAccessPointFocus(bool focus)
{
    gameCenter->setGameCenterAccessPointFocus(focus);
}

void LeaderboardManager::clickAccessPoint()
{
    gameCenter->clickOnGameCenterAccessPoint();
}

void LeaderboardManager::updateAccessPoint()
{
    gameCenter->updateAccessPoint();
}
