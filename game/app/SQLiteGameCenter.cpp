/*
 * Turns each score or achievement call into a task on a single worker thread that alone queries
 * the database, then hands the result back to the main thread. A call reads the clock and fetches
 * its handover on the calling thread, then queues a lambda that looks up the identifier, runs the
 * queries and passes the completion to the worker's answer step. That step posts the completion to
 * the main-thread queue or, in lockstep, leaves it in the handover where a function already queued
 * there waits. One mutex guards the task queue and the held and stopping flags. Destroying the
 * service drains the queue before the thread is joined.
 */
#include "game/app/SQLiteGameCenter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/base/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "game/app/GameCenterConfiguration.h"
#include "game/app/GameCenterDatabase.h"

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

// The texts GameKit gives for identifiers it does not know.
const char* const kUnknownLeaderboard = "The requested leaderboard is not available.";
const char* const kUnknownAchievement = "The requested achievement could not be found.";

// Reads the database's last error, so it is called on the worker straight after the call that
// failed, before another query can replace the text.
std::string databaseError(const GameCenterDatabase& database)
{
    return "The Game Center database could not be used (" + database.getLastError() + ").";
}

// Shared by all instances and built on first use. Atomic, as nothing else guards it between the
// thread that sets it and those that make calls.
std::atomic<bool>& lockstep()
{
    static std::atomic<bool> on{false};
    return on;
}

} // namespace

// One call's answer in lockstep: the worker leaves the completion here, and the function the call
// queued on the main thread waits for it and runs it.
struct SQLiteGameCenter::Handover {
    // An empty completion: nobody is left to hear the answer.
    void give(std::function<void()> completion)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            answer = std::move(completion);
            given = true;
        }
        answered.notify_all();
    }

    void take()
    {
        std::function<void()> completion;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The worker may have answered before this wait begins, and a condition variable can
            // also wake without cause, so the flag decides and not the notification.
            answered.wait(lock, [this] { return given; });
            completion = std::move(answer);
        }
        // Run after the lock is released, and only if there is something to run: calling an empty
        // std::function throws.
        if (completion)
            completion();
    }

    std::mutex mutex;
    std::condition_variable answered;
    bool given = false;
    std::function<void()> answer;
};

const char* const SQLiteGameCenter::kLocalPlayer = "local";

// A first-in, first-out queue with one thread to empty it. Tasks never overlap, so a load queued
// after a report already sees the reported score, and the database needs no lock of its own.
struct SQLiteGameCenter::Worker {
    Worker(const std::string& path, const GameCenterConfiguration& configuration)
        : configuration(configuration)
        , database(path)
        , thread([this] { run(); })
    {
    }

    // Whatever was asked before goes to the file first: a score reported just before exit is kept.
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            // A held worker would never reach the end of its queue, and the join below would wait
            // forever, so stopping also lifts the hold.
            held = false;
        }
        wakeUp.notify_all();
        thread.join();
    }

    void enqueue(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(std::move(task));
        }
        wakeUp.notify_all();
    }

    // Work still queued when the service goes is done, but nobody is left to hear the answer:
    // at exit the main loop may be gone already.
    void answer(const std::shared_ptr<Handover>& handover, std::function<void()> completion)
    {
        // Read under the lock because the destructor sets the flag from another thread while tasks
        // are still being drained.
        bool heard = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            heard = !stopping;
        }
        // A handover is given something even when nobody is to hear it: its take() may already be
        // blocking the main thread and returns only once given. Without a handover the completion
        // can simply be dropped.
        if (handover)
            handover->give(heard ? std::move(completion) : nullptr);
        else if (heard)
            engine::AsyncTaskPool::postToMainThread(std::move(completion));
    }

    // Takes effect between tasks: one already running finishes, and the hold keeps the next from
    // being taken.
    void setHeld(bool hold)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = hold;
        }
        wakeUp.notify_all();
    }

    void run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Wakes for work when not held, or to end when stopping with nothing left. With
                // two tasks queued at shutdown the first condition lets both through in turn, and
                // only then does the second end the loop.
                wakeUp.wait(lock, [this] { return (!held && !tasks.empty()) || (stopping && tasks.empty()); });
                if (tasks.empty())
                    return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // Run with the mutex released: the task itself calls answer(), which locks the same
            // non-recursive mutex, and callers must be able to enqueue meanwhile.
            task();
        }
    }

    // Worker thread only from here on.
    const GameCenterConfiguration configuration;
    GameCenterDatabase database;

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::function<void()>> tasks;
    bool held = false;
    bool stopping = false;
    // Last: starts once everything it uses is there.
    std::thread thread;
};

SQLiteGameCenter::SQLiteGameCenter(const std::string& databasePath, const GameCenterConfiguration& configuration)
    : _worker(std::make_unique<Worker>(databasePath, configuration))
    , _clock([] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    })
{
}

// Defined here because the unique_ptr needs the complete Worker type to delete it. Blocks until
// the queued tasks have run.
SQLiteGameCenter::~SQLiteGameCenter() = default;

void SQLiteGameCenter::setLockstep(bool on)
{
    lockstep() = on;
}

// Main thread, as a call is made: in lockstep its answer is waited for among the functions the
// main thread runs this frame, so it comes on the same frame however long the worker takes.
std::shared_ptr<SQLiteGameCenter::Handover> SQLiteGameCenter::expectAnswer()
{
    if (!lockstep())
        return nullptr;
    auto handover = std::make_shared<Handover>();
    // Posted before the call's task is queued, so answers run in the order of the calls. Both
    // sides share ownership, and the handover lives until the later of them is done with it.
    engine::AsyncTaskPool::postToMainThread([handover] { handover->take(); });
    return handover;
}

std::string SQLiteGameCenter::defaultDatabasePath()
{
    return engine::FileUtils::getInstance()->getWritablePath() + "gamecenter.sqlite";
}

void SQLiteGameCenter::setClock(Clock clock)
{
    _clock = std::move(clock);
}

std::int64_t SQLiteGameCenter::now() const
{
    return _clock();
}

// Scopes are rolling spans back from now, not calendar days or weeks: with the clock at 1,000,000,
// today starts at 913,600 and week at 395,200.
std::int64_t SQLiteGameCenter::scopeStart(TimeScope scope) const
{
    switch (scope) {
    case TimeScope::today:
        return now() - kDay;
    case TimeScope::week:
        return now() - 7 * kDay;
    case TimeScope::allTime:
        break;
    }
    // The smallest value there is, so no stored time falls before it.
    return std::numeric_limits<std::int64_t>::min();
}

void SQLiteGameCenter::insertScore(const std::string& leaderboard, const std::string& player, int value,
                                   std::int64_t time)
{
    std::promise<void> stored;
    Worker* worker = _worker.get();
    // The promise is captured by reference, which holds only because this function waits for it
    // before returning.
    worker->enqueue([=, &stored] {
        worker->database.addScore(leaderboard, player, value, time);
        stored.set_value();
    });
    stored.get_future().wait();
}

void SQLiteGameCenter::holdWorker()
{
    _worker->setHeld(true);
}

void SQLiteGameCenter::releaseWorker()
{
    _worker->setHeld(false);
}

void SQLiteGameCenter::authenticate(AuthenticateHandler handler)
{
    // Goes round the worker and the handover, so a held worker does not delay it.
    engine::AsyncTaskPool::postToMainThread([handler = std::move(handler)] { handler(true); });
}

bool SQLiteGameCenter::isAuthenticated() const
{
    return true;
}

void SQLiteGameCenter::loadPlayerScores(const std::string& leaderboard, TimeScope scope, ScoresCompletion completion)
{
    // Tasks capture this raw pointer and not the service. It stays valid because the worker's
    // destructor joins the thread before any of its members go.
    Worker* worker = _worker.get();
    // Fixed at the time of the call, so time spent in the queue does not shift the scope.
    const std::int64_t since = scopeStart(scope);
    const std::shared_ptr<Handover> handover = expectAnswer();
    worker->enqueue([=, completion = std::move(completion)] {
        std::vector<PlayerScore> scores;
        std::string error;
        if (worker->configuration.findLeaderboard(leaderboard) == nullptr) {
            error = kUnknownLeaderboard;
        } else if (!worker->database.open()) {
            error = databaseError(worker->database);
        } else if (std::optional<int> best = worker->database.bestScore(leaderboard, kLocalPlayer, since)) {
            // Reached only when the player has a score in the scope. Without one, both the list
            // and the error stay empty: no score is not a failure.
            std::optional<int> rank = worker->database.rankOf(leaderboard, *best, since);
            if (rank)
                scores.push_back(PlayerScore{kLocalPlayer, *best, *rank});
            else
                error = databaseError(worker->database);
        }
        worker->answer(handover,
                       [completion, scores = std::move(scores), error = std::move(error)] { completion(scores, error); });
    });
}

void SQLiteGameCenter::reportScore(const std::string& leaderboard, int value, Completion completion)
{
    Worker* worker = _worker.get();
    const std::int64_t time = now();
    // No completion, no handover: the task below answers only when there is a completion, and a
    // handover never given would block the main thread.
    const std::shared_ptr<Handover> handover = completion ? expectAnswer() : nullptr;
    worker->enqueue([=, completion = std::move(completion)] {
        std::string error;
        if (worker->configuration.findLeaderboard(leaderboard) == nullptr)
            error = kUnknownLeaderboard;
        else if (!worker->database.addScore(leaderboard, kLocalPlayer, value, time))
            error = databaseError(worker->database);
        if (completion)
            worker->answer(handover, [completion, error = std::move(error)] { completion(error); });
    });
}

void SQLiteGameCenter::reportAchievement(const std::string& identifier, double percent,
                                         AchievementCompletion completion)
{
    Worker* worker = _worker.get();
    const std::int64_t time = now();
    const double clamped = std::clamp(percent, 0.0, 100.0);
    const std::shared_ptr<Handover> handover = completion ? expectAnswer() : nullptr;
    worker->enqueue([=, completion = std::move(completion)] {
        std::string error;
        std::string title;
        double previous = 0.0;
        const GameCenterConfiguration::Entry* entry = worker->configuration.findAchievement(identifier);
        if (entry == nullptr)
            error = kUnknownAchievement;
        else if (!worker->database.reportAchievement(identifier, clamped, time, previous))
            error = databaseError(worker->database);
        else
            title = entry->title;
        // True only for the report that crosses the line: 150 is clamped to 100, and with 40
        // stored before, this is the first completion; sent again, with 100 stored before, it is
        // not.
        const bool firstCompletion = error.empty() && clamped >= 100.0 && previous < 100.0;
        if (completion)
            worker->answer(handover, [completion, error = std::move(error), firstCompletion, title = std::move(title)] {
                completion(error, firstCompletion, title);
            });
    });
}

void SQLiteGameCenter::resetAchievements(Completion completion)
{
    Worker* worker = _worker.get();
    const std::shared_ptr<Handover> handover = completion ? expectAnswer() : nullptr;
    worker->enqueue([=, completion = std::move(completion)] {
        const std::string error = worker->database.resetAchievements() ? "" : databaseError(worker->database);
        if (completion)
            worker->answer(handover, [completion, error] { completion(error); });
    });
}

void SQLiteGameCenter::loadOverview(OverviewCompletion completion)
{
    Worker* worker = _worker.get();
    // Today, week and all time, in the order the summary below takes them by index. The array is
    // copied into the task.
    const std::int64_t starts[] = {scopeStart(TimeScope::today), scopeStart(TimeScope::week),
                                   scopeStart(TimeScope::allTime)};
    const std::shared_ptr<Handover> handover = expectAnswer();
    worker->enqueue([=, completion = std::move(completion)] {
        GameCenterDatabase& database = worker->database;
        // A leaderboard without a score in the scope gives value 0 and rank 0, and a rank that
        // cannot be read is 0 too. This call has no error to pass on.
        auto standing = [&](const std::string& leaderboard, std::int64_t since) {
            PlayerScore score{kLocalPlayer, 0, 0};
            if (std::optional<int> best = database.bestScore(leaderboard, kLocalPlayer, since)) {
                score.value = *best;
                score.rank = database.rankOf(leaderboard, *best, since).value_or(0);
            }
            return score;
        };
        std::vector<LeaderboardSummary> leaderboards;
        for (const GameCenterConfiguration::Entry& entry : worker->configuration.getLeaderboards())
            leaderboards.push_back(LeaderboardSummary{entry.identifier, entry.title, standing(entry.identifier, starts[0]),
                                                      standing(entry.identifier, starts[1]),
                                                      standing(entry.identifier, starts[2])});
        // Every configured achievement is listed, at 0 percent when the database has no figure for
        // it.
        std::vector<AchievementSummary> achievements;
        for (const GameCenterConfiguration::Entry& entry : worker->configuration.getAchievements())
            achievements.push_back(
                AchievementSummary{entry.identifier, entry.title, database.achievementPercent(entry.identifier).value_or(0.0)});
        worker->answer(handover, [completion, leaderboards = std::move(leaderboards),
                                  achievements = std::move(achievements)] {
            completion(leaderboards, achievements);
        });
    });
}
