/*
 * Pins down how the pool runs tasks on worker threads and hands their callbacks to the main
 * thread. In the fixture, callbacks wait in a queue until the test runs them, and TearDown
 * destroys the pool so that no case inherits another's. The cases cover order within a queue,
 * independence between queues, destruction with work pending, and reuse afterwards. The last test
 * has no such queue and steps the scheduler instead.
 */
#include "engine/base/AsyncTaskPool.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include "tests/support/HangGuard.h"
#include "tests/support/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using engine::AsyncTaskPool;
using tilvan::test::MainThreadQueue;

namespace {

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so a callback posted while the pool shuts
    // down still finds mainThread alive.
    void TearDown() override { AsyncTaskPool::destroyInstance(); }

    MainThreadQueue mainThread;
};

TEST_F(AsyncTaskPoolTest, QueueRunsTasksInOrderAndCallbacksArriveOnTheMainThread)
{
    std::vector<std::string> events;
    std::mutex eventsMutex;
    // Called from the worker and from this thread, hence the lock.
    auto record = [&](std::string event) {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events.push_back(std::move(event));
    };
    std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::thread::id> callbackThreads;
    int argument = 42;

    auto* pool = AsyncTaskPool::getInstance();
    for (const char* name : {"first", "second"}) {
        // The argument order is callback, callback argument, task. name is captured by value
        // because the loop variable moves on before the worker gets to it.
        pool->enqueue(
            AsyncTaskPool::io,
            [&, name](void* arg) {
                callbackThreads.push_back(std::this_thread::get_id());
                EXPECT_EQ(arg, &argument);
                record(std::string("callback ") + name);
            },
            &argument,
            [&, name] {
                record(std::string("start ") + name);
                // Leaves time for the second task to start early and mix its events in, should a
                // queue ever run two at once.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                record(std::string("end ") + name);
            });
    }

    ASSERT_EQ(mainThread.runPosted(2), 2);
    // The first callback may run on this thread while the second task still runs, so the two
    // streams are checked apart, and each callback after its own task's end.
    std::vector<std::string> tasks;
    std::vector<std::string> callbacks;
    // Once both callbacks have arrived, no task is recording any more, so events is read without
    // the lock.
    for (const auto& event : events)
        (event.rfind("callback", 0) == 0 ? callbacks : tasks).push_back(event);
    EXPECT_EQ(tasks, (std::vector<std::string>{"start first", "end first", "start second", "end second"}));
    EXPECT_EQ(callbacks, (std::vector<std::string>{"callback first", "callback second"}));
    auto at = [&](const char* event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
    EXPECT_LT(at("end first"), at("callback first"));
    EXPECT_LT(at("end second"), at("callback second"));
    for (auto id : callbackThreads)
        EXPECT_EQ(id, mainId);
}

TEST_F(AsyncTaskPoolTest, QueuesRunIndependently)
{
    auto* pool = AsyncTaskPool::getInstance();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> generalRan;

    // Blocks io until release is set. If the two queues shared a thread, the general1 task could
    // not run and the wait below would time out.
    pool->enqueue(AsyncTaskPool::io, [](void*) {}, nullptr, [released] { released.wait(); });
    pool->enqueue(AsyncTaskPool::general1, [](void*) {}, nullptr, [&generalRan] { generalRan.set_value(); });

    // general1 finishes while io is still held up.
    EXPECT_EQ(generalRan.get_future().wait_for(tilvan::test::kHangGuard), std::future_status::ready);
    // The io callback can only be posted after this, so runPosted(2) has to come later.
    release.set_value();
    EXPECT_EQ(mainThread.runPosted(2), 2);
}

TEST_F(AsyncTaskPoolTest, DestroyWaitsForTheRunningTaskAndDropsTheQueuedOnes)
{
    auto* pool = AsyncTaskPool::getInstance();
    std::promise<void> started;
    // The task flags are written on a worker and so are atomic; the callback flags are plain
    // because callbacks run on this thread.
    std::atomic<bool> runningTaskEnded{false};
    std::atomic<bool> queuedTaskRan{false};
    bool runningCallbackRan = false;
    bool queuedCallbackRan = false;

    pool->enqueue(
        AsyncTaskPool::io, [&](void*) { runningCallbackRan = true; }, nullptr,
        [&] {
            started.set_value();
            // Holding on until shutdown has begun guarantees that destroyInstance meets a running
            // task. The extra 20 ms would expose a destroy that returned without waiting, as
            // runningTaskEnded would still be false.
            while (!AsyncTaskPool::isShuttingDown())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            runningTaskEnded = true;
        });
    pool->enqueue(
        AsyncTaskPool::io, [&](void*) { queuedCallbackRan = true; }, nullptr, [&] { queuedTaskRan = true; });

    // Without this wait the first task might still be queued when the pool goes, and be dropped
    // like the second.
    started.get_future().wait();
    AsyncTaskPool::destroyInstance();
    EXPECT_TRUE(runningTaskEnded);

    // The finished task's callback outlives the pool: it was posted to the main thread and runs
    // only now.
    mainThread.runPending();
    EXPECT_TRUE(runningCallbackRan);
    EXPECT_FALSE(queuedTaskRan);
    EXPECT_FALSE(queuedCallbackRan);
}

TEST_F(AsyncTaskPoolTest, DestroyWithoutInstanceIsHarmlessAndANewPoolWorks)
{
    // Two calls in a row, so at least the second finds no pool to destroy.
    AsyncTaskPool::destroyInstance();
    AsyncTaskPool::destroyInstance();

    auto* pool = AsyncTaskPool::getInstance();
    ASSERT_NE(pool, nullptr);
    pool->enqueue(AsyncTaskPool::general2, [](void*) {}, nullptr, [] {});
    ASSERT_EQ(mainThread.runPosted(1), 1);
    AsyncTaskPool::destroyInstance();

    bool ran = false;
    // Uses general2 again, to show that a queue which served the old pool works in its successor.
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::general2, [&](void*) { ran = true; }, nullptr, [] {});
    ASSERT_EQ(mainThread.runPosted(1), 1);
    EXPECT_TRUE(ran);
}

// A plain TEST, so no MainThreadQueue takes the callbacks and they go through the Director's
// scheduler.
TEST(AsyncTaskPoolSchedulerTest, WithoutAPosterCallbacksRunAtTheSchedulersUpdate)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    std::promise<void> taskRan;
    bool callbackRan = false;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::io, [&](void*) { callbackRan = true; }, nullptr, [&] { taskRan.set_value(); });
    // The task has certainly run by now, so a callback still missing is waiting for the scheduler,
    // not for the worker.
    taskRan.get_future().wait();
    EXPECT_FALSE(callbackRan) << "the callback waits for the main loop";

    // Steps repeatedly because taskRan is set inside the task, before the pool hands the callback
    // over; a single update could come too early.
    EXPECT_TRUE(tilvan::test::stepUntil([&callbackRan] { return callbackRan; }, [scheduler] { scheduler->update(0.0f); },
                                        std::chrono::milliseconds(1)));
    // There is no fixture to do this here.
    AsyncTaskPool::destroyInstance();
}

} // namespace
