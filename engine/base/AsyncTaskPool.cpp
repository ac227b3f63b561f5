#include "engine/base/AsyncTaskPool.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"

#include <new>
#include <system_error>
#include <utility>

namespace engine {

AsyncTaskPool* AsyncTaskPool::instance = nullptr;
std::atomic<bool> AsyncTaskPool::shuttingDown{false};

namespace {

std::mutex posterMutex;
AsyncTaskPool::MainThreadPoster& installedPoster()
{
    static AsyncTaskPool::MainThreadPoster poster;
    return poster;
}

// What runs when nothing else was installed: the main loop's own scheduler.
void postToScheduler(std::function<void()> function)
{
    Director* director = Director::getInstance();
    Scheduler* scheduler = director ? director->getScheduler() : nullptr;
    // Running the function here instead would call main-thread code on a worker.
    if (!scheduler) {
        printLog("AsyncTaskPool::postToMainThread error: no scheduler, callback dropped");
        return;
    }
    scheduler->performFunctionInMainThread(std::move(function));
}

} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (instance)
        return instance;
    // A worker that cannot start leaves no pool: the queues already running are stopped
    // and joined as the half-built pool unwinds.
    try {
        instance = new (std::nothrow) AsyncTaskPool();
    } catch (const std::system_error& error) {
        printLog("AsyncTaskPool::getInstance error: %s", error.what());
        instance = nullptr;
    }
    return instance;
}

void AsyncTaskPool::destroyInstance()
{
    if (!instance)
        return;
    // Every queue stops taking work before anyone is told the pool is going, so a task that
    // sees isShuttingDown() can rely on nothing queued behind it running any more.
    for (WorkerQueue& queue : instance->queues)
        queue.stop();
    shuttingDown = true;
    delete instance;
    instance = nullptr;
    shuttingDown = false;
}

bool AsyncTaskPool::isShuttingDown()
{
    return shuttingDown;
}

AsyncTaskPool::~AsyncTaskPool() = default;

void AsyncTaskPool::setMainThreadPoster(MainThreadPoster poster)
{
    std::lock_guard<std::mutex> lock(posterMutex);
    installedPoster() = std::move(poster);
}

void AsyncTaskPool::postToMainThread(std::function<void()> function)
{
    MainThreadPoster poster;
    {
        std::lock_guard<std::mutex> lock(posterMutex);
        poster = installedPoster();
    }
    if (!poster) {
        postToScheduler(std::move(function));
        return;
    }
    poster(std::move(function));
}

void AsyncTaskPool::enqueue(QueueKind kind, std::function<void(void*)> callback, void* argument,
                            std::function<void()> task)
{
    queues[kind].enqueue(std::move(callback), argument, std::move(task));
}

// The thread starts in the body, once the mutex, the condition and the queues it uses exist.
AsyncTaskPool::WorkerQueue::WorkerQueue()
{
    thread = std::thread([this] { run(); });
}

AsyncTaskPool::WorkerQueue::~WorkerQueue()
{
    stop();
    thread.join();
}

void AsyncTaskPool::WorkerQueue::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        tasks = {};
        callbacks = {};
    }
    wakeUp.notify_all();
}

void AsyncTaskPool::WorkerQueue::enqueue(std::function<void(void*)> callback, void* argument,
                                         std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        tasks.push(std::move(task));
        callbacks.push(CallbackRecord{std::move(callback), argument});
    }
    wakeUp.notify_one();
}

bool AsyncTaskPool::WorkerQueue::takeNext(std::function<void()>& task, CallbackRecord& record)
{
    std::unique_lock<std::mutex> lock(mutex);
    wakeUp.wait(lock, [this] { return stopping || !tasks.empty(); });
    if (tasks.empty())
        return false;
    task = std::move(tasks.front());
    tasks.pop();
    record = std::move(callbacks.front());
    callbacks.pop();
    return true;
}

void AsyncTaskPool::WorkerQueue::run()
{
    for (;;) {
        std::function<void()> task;
        CallbackRecord record;
        if (!takeNext(task, record))
            return;
        if (task)
            task();
        postToMainThread([callback = record.callback, argument = record.argument] {
            if (callback)
                callback(argument);
        });
    }
}

} // namespace engine
