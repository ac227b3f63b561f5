/*
 * Passes sign-in, score and achievement requests to a GameCenterService and turns the later
 * answers into stored values, flags, log lines and nodes on the running scene. A completion that
 * touches this object first checks through _self that it still exists. The view, the banner and
 * the access point button are each held by a reference of this object's own besides the scene's,
 * so every path that drops one must release it once. While the access point is on, a per-frame
 * update carries its button to whichever scene runs, and the destructor has to end that update.
 */
#include "game/app/GameCenterObject.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "game/app/GameCenterAccessPoint.h"
#include "game/app/GameCenterBanner.h"
#include "game/app/GameCenterTitles.h"
#include "game/app/GameCenterView.h"

namespace {

// Between two completion banners, so that the second reads as news of its own.
constexpr float kBannerGap = 0.75f;

engine::Scene* presentingScene()
{
    return engine::Director::getInstance()->getRunningScene();
}

// Runs `body` on the object only while it still exists: the service may answer after it went.
template <class Body>
auto whileAlive(const std::shared_ptr<GameCenterObject*>& self, Body body)
{
    // Two checks are needed: the lock fails once _self has been destroyed, and the null test
    // covers a callback that runs while the destructor is still at work, after it has emptied the
    // cell. Holding the cell weakly means a pending answer does not prolong its life.
    return [weak = std::weak_ptr<GameCenterObject*>(self), body](auto&&... arguments) {
        if (std::shared_ptr<GameCenterObject*> alive = weak.lock(); alive && *alive != nullptr)
            body(**alive, arguments...);
    };
}

} // namespace

GameCenterObject::GameCenterObject(std::shared_ptr<GameCenterService> service, std::string prefix)
    : _service(std::move(service))
    , _prefix(std::move(prefix))
    , _self(std::make_shared<GameCenterObject*>(this))
{
}

GameCenterObject::~GameCenterObject()
{
    *_self = nullptr;
    // The per-frame update captures a bare this, so it has to be unscheduled before the members
    // go.
    stopFollowingScenes();
    if (GameCenterView* view = std::exchange(_view, nullptr)) {
        // The view can outlive this release while its scene still holds it, so it must not keep a
        // callback into this object.
        view->setOnClosed(nullptr);
        view->release();
    }
    if (GameCenterAccessPoint* accessPoint = std::exchange(_accessPoint, nullptr))
        accessPoint->release();
    if (GameCenterBanner* banner = std::exchange(_banner, nullptr)) {
        banner->setOnFinished(nullptr);
        banner->release();
    }
}

// --- sign-in -------------------------------------------------------------------------------

void GameCenterObject::authenticatePlayer(bool)
{
    if (_setAuthenticationHandler)
        return;
    _service->authenticate(whileAlive(_self, [](GameCenterObject& object, bool) {
        // Asks the service rather than using the bool it was handed. The flag is only raised here;
        // a failed sign-in does not lower it, resetHasAuthenticated() does.
        if (object.isAuthenticated())
            object._hasAuthenticated = true;
    }));
    _setAuthenticationHandler = true;
}

bool GameCenterObject::isAuthenticated() const
{
    return _service->isAuthenticated();
}

// --- scores --------------------------------------------------------------------------------

void GameCenterObject::fetchLeaderboard(const std::string& identifier)
{
    // Three separate loads, each raising _newValues when it succeeds. A caller that polls the flag
    // can therefore see a fresh all-time value beside a week or day value from an earlier load.
    fetchLeaderboard(identifier, Scope::allTime, &GameCenterObject::_classicRank, &GameCenterObject::_classicValue);
    fetchLeaderboard(identifier, Scope::week, &GameCenterObject::_weeklyClassicRank,
                     &GameCenterObject::_weeklyClassicValue);
    fetchLeaderboard(identifier, Scope::today, &GameCenterObject::_dailyClassicRank,
                     &GameCenterObject::_dailyClassicValue);
}

void GameCenterObject::fetchLeaderboard(const std::string& identifier, Scope scope, int GameCenterObject::*rank,
                                        int GameCenterObject::*value)
{
    // The member pointers tell the shared completion which pair of fields this scope fills, so one
    // body serves all three scopes.
    _service->loadPlayerScores(
        identifier, scope,
        whileAlive(_self, [rank, value](GameCenterObject& object, const std::vector<GameCenterService::PlayerScore>& scores,
                                        const std::string& error) {
            // A failed load leaves the last values as they were.
            if (!error.empty())
                return;
            // The first entry is taken as the player's. An empty list is a successful answer and
            // stores value 0 and rank 0, so rank 0 reads as "no score in this scope".
            object.*value = scores.empty() ? 0 : scores.front().value;
            object.*rank = scores.empty() ? 0 : scores.front().rank;
            object._newValues = true;
        }));
}

int GameCenterObject::getLeaderboardValue(const std::string&) const
{
    return _classicValue;
}

int GameCenterObject::getGlobalRanking(const std::string&) const
{
    return _classicRank;
}

int GameCenterObject::getDailyValue(const std::string&) const
{
    return _dailyClassicValue;
}

int GameCenterObject::getDailyRanking(const std::string&) const
{
    return _dailyClassicRank;
}

int GameCenterObject::getWeeklyValue(const std::string&) const
{
    return _weeklyClassicValue;
}

int GameCenterObject::getWeeklyRanking(const std::string&) const
{
    return _weeklyClassicRank;
}

void GameCenterObject::setLeaderboardValue(const std::string& identifier, int value)
{
    _service->reportScore(identifier, value, nullptr);
}

// --- achievements --------------------------------------------------------------------------

void GameCenterObject::reportAchievementWithIdentifier(const std::string& identifier, double percentComplete,
                                                       bool showBanner)
{
    // Holds the weak pointer by hand instead of using whileAlive, because the outcome is logged
    // even when the object has gone; the banner alone needs the object.
    std::weak_ptr<GameCenterObject*> weak = _self;
    _service->reportAchievement(identifier, percentComplete,
                                [weak, showBanner, identifier](const std::string& error, bool firstCompletion,
                                                               const std::string& title) {
                                    if (!error.empty()) {
                                        engine::printLog("Error reporting achievement: %s", error.c_str());
                                        return;
                                    }
                                    engine::printLog("Achievement reported successfully");
                                    std::shared_ptr<GameCenterObject*> alive = weak.lock();
                                    // Reporting 100 percent twice logs success twice but queues
                                    // one banner, as the second report is no first completion.
                                    if (showBanner && firstCompletion && alive && *alive != nullptr)
                                        (*alive)->showCompletionBanner(GameCenterTitles::localised(identifier, title));
                                });
}

void GameCenterObject::showCompletionBanner(const std::string& title)
{
    _bannerTitles.push_back(title);
    // Does nothing while another banner plays; the title then waits in the queue until that
    // banner's finish handler asks for the next.
    showNextBanner(0.0f);
}

// A banner whose scene went before it had played counts as played.
void GameCenterObject::showNextBanner(float delay)
{
    // A banner that still has a parent is taken to be playing. One without a parent will not be
    // waited for, so its reference is dropped here and the queue moves on.
    if (_banner != nullptr) {
        if (_banner->getParent() != nullptr)
            return;
        std::exchange(_banner, nullptr)->release();
    }
    engine::Scene* scene = presentingScene();
    // With no running scene the titles stay queued until a later call.
    if (scene == nullptr || _bannerTitles.empty())
        return;
    GameCenterBanner* banner = GameCenterBanner::create(_bannerTitles.front(), delay);
    _bannerTitles.pop_front();
    if (banner == nullptr)
        return;
    banner->setOnFinished(whileAlive(_self, [](GameCenterObject& object) {
        // _banner is emptied before showNextBanner runs; otherwise a finished banner still
        // attached to its scene would count as playing and hold up the queue.
        if (GameCenterBanner* played = std::exchange(object._banner, nullptr))
            played->release();
        object.showNextBanner(kBannerGap);
    }));
    banner->retain();
    _banner = banner;
    scene->addChild(banner, GameCenterView::kZOrder + 1);
}

void GameCenterObject::testFirstAchievement()
{
    reportAchievementWithIdentifier(_prefix + "completeTutorial", 100.0, true);
    reportAchievementWithIdentifier(_prefix + "arcadeFTUX", 100.0, true);
}

void GameCenterObject::resetAchievements()
{
    // The completion captures nothing of this object, so it needs no whileAlive.
    _service->resetAchievements([](const std::string& error) {
        if (!error.empty())
            engine::printLog("Error resettign achievements!");
        else
            engine::printLog("Achivos reset!");
    });
}

// --- the Game Center view ------------------------------------------------------------------

void GameCenterObject::showGameCenterForMode(const std::string& identifier, int)
{
    // Stored before present(), which may return without showing anything, so the request can be
    // read back either way.
    _requestedLeaderboard = identifier;
    present(GameCenterView::create(identifier));
}

void GameCenterObject::showGameCenterHome()
{
    _requestedLeaderboard.clear();
    present(GameCenterView::create(""));
}

void GameCenterObject::present(GameCenterView* view)
{
    engine::Scene* scene = presentingScene();
    if (view == nullptr || scene == nullptr)
        return;
    // One list at a time: a second request while one is up replaces it.
    if (_view != nullptr)
        gameCenterViewControllerDidFinish();
    // Our own reference keeps the pointer in _view valid even after the scene lets the view go.
    // The close handler below or gameCenterViewControllerDidFinish() gives it back, never both.
    view->retain();
    _view = view;
    view->setOnClosed(whileAlive(_self, [view](GameCenterObject& object) {
        // The captured pointer is only compared until it proves to be the current view, since a
        // replaced view may already be gone.
        if (object._view != view)
            return;
        object._view = nullptr;
        object._gameCenterIsUp = false;
        view->release();
    }));
    scene->addChild(view, GameCenterView::kZOrder);
    _gameCenterIsUp = true;
    _service->loadOverview(whileAlive(_self, [view](GameCenterObject& object, const auto& leaderboards,
                                                   const auto& achievements) {
        // The answer may come after the player closed this view or opened another; it is then
        // dropped instead of filling the wrong list.
        if (object._view == view)
            view->showOverview(leaderboards, achievements);
    }));
}

void GameCenterObject::gameCenterViewControllerDidFinish()
{
    // Emptying _view and removing the callback first keeps close() from coming back through the
    // close handler, so the reference is released here.
    if (GameCenterView* view = std::exchange(_view, nullptr)) {
        view->setOnClosed(nullptr);
        view->close();
        view->release();
    }
    _gameCenterIsUp = false;
}

// --- the access point ----------------------------------------------------------------------

void GameCenterObject::enableGameCenterAccessPoint(bool enable)
{
    _enableAccessPoint = enable;
    // _enableAccessPoint keeps the last wish, while _accessPointEnabled changes only when the
    // service offers an access point. Asking for the state already in force does nothing.
    if (enable == _accessPointEnabled || !gameCenterAccessPointAvailable())
        return;
    _accessPointEnabled = _enableAccessPoint;
    placeAccessPoint();
    engine::printLog(_accessPointEnabled ? "[GC ACCESSS] ENABLED" : "[GC ACCESSS] DISABLED");
}

void GameCenterObject::setGameCenterAccessPointFocus(bool)
{
}

void GameCenterObject::clickOnGameCenterAccessPoint()
{
    showGameCenterHome();
}

bool GameCenterObject::gameCenterAccessPointAvailable() const
{
    return _service != nullptr && _service->offersAccessPoint();
}

void GameCenterObject::updateAccessPoint()
{
}

// The button belongs to whichever scene runs: scenes change under it, so it checks every
// frame while it is shown.
void GameCenterObject::placeAccessPoint()
{
    if (!_accessPointEnabled) {
        // Turning off ends the per-frame update and detaches the button, but keeps the button for
        // the next time it is turned on.
        stopFollowingScenes();
        if (_accessPoint != nullptr && _accessPoint->getParent() != nullptr)
            _accessPoint->removeFromParent();
        return;
    }
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Schedules again when the director has a different scheduler or the update is no longer
    // registered; otherwise the running update is left in place, so it is never doubled.
    if (scheduler != _followScheduler || !scheduler->isUpdateScheduled(this)) {
        stopFollowingScenes();
        // Kept: at exit the director may have gone before this object, its scheduler with it.
        scheduler->retain();
        _followScheduler = scheduler;
        scheduler->schedulePerFrame([this](float) { followRunningScene(); }, this, 0, false);
    }
    // Runs once at once, so the button need not wait for the next frame.
    followRunningScene();
}

void GameCenterObject::stopFollowingScenes()
{
    // The exchange makes a repeated call harmless: the second finds null and neither unschedules
    // nor releases again.
    if (engine::Scheduler* scheduler = std::exchange(_followScheduler, nullptr)) {
        scheduler->unscheduleUpdate(this);
        scheduler->release();
    }
}

void GameCenterObject::followRunningScene()
{
    engine::Scene* scene = presentingScene();
    if (scene == nullptr)
        return;
    // Made on first need and reused afterwards. If creation fails, the next frame tries again.
    if (_accessPoint == nullptr) {
        _accessPoint = GameCenterAccessPoint::create(whileAlive(_self, [](GameCenterObject& object) {
            object.clickOnGameCenterAccessPoint();
        }));
        if (_accessPoint == nullptr)
            return;
        // This reference lets the button survive removeFromParent() on its way from one scene to
        // the next.
        _accessPoint->retain();
    }
    // Comes before the parent check so that it runs every frame, even when the scene has not
    // changed.
    _accessPoint->followScreen();
    if (_accessPoint->getParent() == scene)
        return;
    if (_accessPoint->getParent() != nullptr)
        _accessPoint->removeFromParent();
    scene->addChild(_accessPoint, GameCenterView::kZOrder - 1);
}
