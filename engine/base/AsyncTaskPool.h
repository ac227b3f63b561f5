#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace engine {

// Runs blocking work on one of three worker threads and hands a completion callback back to
// the main thread. Each queue runs its tasks one at a time, in the order they were queued.
class AsyncTaskPool {
public:
    enum QueueKind { io = 0, general1 = 1, general2 = 2 };

    // Hands a function to the main thread, where it must run exactly once. Without one
    // installed, functions go to the Director's scheduler; tests install one that fills a
    // queue they drain themselves.
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    static AsyncTaskPool* getInstance();
    static void destroyInstance();
    // True while destroyInstance waits for the running tasks; a long task may check it to end
    // early. Whatever was still queued when it turned true never runs.
    static bool isShuttingDown();

    static void setMainThreadPoster(MainThreadPoster poster);
    // Posts through the installed poster; callable from any thread.
    static void postToMainThread(std::function<void()> function);

    void enqueue(QueueKind kind, std::function<void(void*)> callback, void* argument,
                 std::function<void()> task);

private:
    struct CallbackRecord {
        std::function<void(void*)> callback;
        void* argument = nullptr;
    };

    class WorkerQueue {
    public:
        WorkerQueue();
        ~WorkerQueue();
        WorkerQueue(const WorkerQueue&) = delete;
        WorkerQueue& operator=(const WorkerQueue&) = delete;

        void enqueue(std::function<void(void*)> callback, void* argument, std::function<void()> task);
        // Drops the queued tasks and lets the worker end after the one it runs.
        void stop();

    private:
        void run();
        bool takeNext(std::function<void()>& task, CallbackRecord& record);

        std::thread thread;
        std::queue<std::function<void()>> tasks;
        std::queue<CallbackRecord> callbacks;
        std::mutex mutex;
        std::condition_variable wakeUp;
        bool stopping = false;
    };

    AsyncTaskPool() = default;
    ~AsyncTaskPool();

    // Destroyed in reverse order of construction: general2, general1, io.
    WorkerQueue queues[3];

    static AsyncTaskPool* instance;
    static std::atomic<bool> shuttingDown;
};

} // namespace engine
