/*
 * Drives a real scheduler by calling update() with chosen time steps and compares what ran, in
 * which order and with which step. Per-frame callbacks write names into a call log, while selector
 * timers are watched through a target that stores the steps it receives. The first update after
 * scheduling only arms a timer, so timer tests spend a frame before time counts. Several tests
 * change the schedule from inside a running callback, and the last ones post functions, also from
 * worker threads, for update() to run.
 */
#include "engine/core/Scheduler.h"

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using engine::Scheduler;

namespace {

// A timer target that records the time step of every firing and can run a hook inside it.
class Ticker : public engine::Ref {
public:
    void tick(float dt) {
        fired.push_back(dt);
        if (onTick) {
            onTick();
        }
    }
    void other(float) { ++otherCount; }

    std::vector<float> fired;
    std::function<void()> onTick;
    int otherCount = 0;
};

// The cast turns a Ticker method into the scheduler's general selector type. It is valid only as
// long as the target scheduled with it really is a Ticker.
const Scheduler::SEL_SCHEDULE kTick = static_cast<Scheduler::SEL_SCHEDULE>(&Ticker::tick);
const Scheduler::SEL_SCHEDULE kOther = static_cast<Scheduler::SEL_SCHEDULE>(&Ticker::other);

class SchedulerTest : public ::testing::Test {
protected:
    // Runs after the test body, when a Ticker on the test's stack is already destroyed. Tests with
    // such a target therefore remove its timers before they end.
    ~SchedulerTest() override { scheduler->release(); }

    // A per-frame callback that writes its name into the call log.
    void schedule(int* target, const std::string& name, int priority, bool paused = false) {
        scheduler->schedulePerFrame([this, name](float) { calls.push_back(name); }, target, priority, paused);
    }

    Scheduler* scheduler = new Scheduler();
    std::vector<std::string> calls;
    // Used for their addresses alone, as distinct targets for per-frame callbacks; the tests never
    // read the values.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
};

TEST_F(SchedulerTest, PerFrameCallbacksRunByPriorityThenArrival) {
    schedule(&a, "zero-first", 0);
    schedule(&b, "minus-one", -1);
    schedule(&c, "system", Scheduler::PRIORITY_SYSTEM);
    schedule(&d, "zero-second", 0);
    schedule(&e, "plus-one", 1);
    // The lowest number runs first: INT_MIN, -1, 0, 0, 1. The two callbacks at 0 keep the order in
    // which they were scheduled, even though others were added between them.
    scheduler->update(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"system", "minus-one", "zero-first", "zero-second", "plus-one"}));
    EXPECT_EQ(Scheduler::REPEAT_FOREVER, 4294967294u);
    EXPECT_EQ(Scheduler::PRIORITY_SYSTEM, INT_MIN);
}

TEST_F(SchedulerTest, RescheduleKeepsSamePriorityEntryAndMovesOnNewPriority) {
    schedule(&a, "a", 0, true);
    schedule(&b, "b", 0);
    schedule(&a, "a-again", 0, false); // same priority: nothing changes, still paused
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

    calls.clear();
    // A new priority replaces the entry: the new callback runs, ahead of "b" because -5 is below
    // 0, and the old pause no longer applies.
    schedule(&a, "a-moved", -5, false);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a-moved", "b"}));
}

TEST_F(SchedulerTest, CallbackMayUnscheduleItselfAndItsSuccessor) {
    // The callback removes itself while it is running, and also the entry that would run next. The
    // pass must still go on to "c", so the two updates give "a", "c" and then just "c".
    scheduler->schedulePerFrame(
        [this](float) {
            calls.push_back("a");
            scheduler->unscheduleUpdate(&a);
            scheduler->unscheduleUpdate(&b);
        },
        &a, 0, false);
    schedule(&b, "b", 0);
    schedule(&c, "c", 0);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "c"}));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&a));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&b));
}

TEST_F(SchedulerTest, PauseSkipsCallbacksAndTimersUntilResumed) {
    Ticker ticker;
    scheduler->schedulePerFrame([this](float) { calls.push_back("update"); }, &ticker, 0, false);
    scheduler->schedule(kTick, &ticker, 0.0f, false);
    scheduler->update(1.0f); // arms the timer
    scheduler->pauseTarget(&ticker);
    EXPECT_TRUE(scheduler->isTargetPaused(&ticker));
    // This paused second reaches neither the callback nor the timer, and it is not made up later:
    // after resuming, the timer reports 0.5 and not 1.5.
    scheduler->update(1.0f);
    scheduler->resumeTarget(&ticker);
    scheduler->update(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "update"}));
    EXPECT_EQ(ticker.fired, (std::vector<float>{0.5f}));
    // Drops the target while it is still alive, since the scheduler is released only after this
    // test's locals are gone.
    scheduler->unscheduleAllForTarget(&ticker);
}

struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> frames; // the first only arms the timer
    std::vector<float> expectedFirings;
    bool scheduledAfter;
};

class SchedulerTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SchedulerTimerTest, FiresAsScheduled) {
    const TimerCase& param = GetParam();
    auto* scheduler = new Scheduler();
    Ticker ticker;
    // A repeat count of n allows n + 1 firings: 0 fires once, and 2 fires three times.
    scheduler->schedule(kTick, &ticker, param.interval, param.repeat, param.delay, false);
    for (float dt : param.frames) {
        scheduler->update(dt);
    }
    EXPECT_EQ(ticker.fired, param.expectedFirings);
    EXPECT_EQ(scheduler->isScheduled(kTick, &ticker), param.scheduledAfter);
    // Released by hand before the ticker goes out of scope, because this suite does not use the
    // fixture that owns a scheduler.
    scheduler->release();
}

// In the delay case, 9 s only arms the timer, 0.5 + 0.5 reaches the 1 s delay and fires with 1,
// and the next 2 s fire with the interval. In the last case a 10 s frame has room for ten firings
// but stops after three, and the following frame adds none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimerTest,
    ::testing::Values(
        // A 5 s frame fires a 2 s timer twice and keeps 1 s, which the next 1 s frame completes.
        TimerCase{"LongFrameFiresTwiceAndKeepsRemainder", 2.0f, Scheduler::REPEAT_FOREVER, 0.0f,
                  {3.0f, 5.0f, 0.5f, 0.5f}, {2.0f, 2.0f, 2.0f}, true},
        TimerCase{"DelayFiresWithDelayThenInterval", 2.0f, Scheduler::REPEAT_FOREVER, 1.0f,
                  {9.0f, 0.5f, 0.5f, 2.0f}, {1.0f, 2.0f}, true},
        TimerCase{"RepeatZeroWithDelayFiresOnceAndCancels", 1.0f, 0, 1.0f, {0.0f, 1.0f, 5.0f}, {1.0f}, false},
        TimerCase{"IntervalZeroFiresEveryFrameWithItsStep", 0.0f, Scheduler::REPEAT_FOREVER, 0.0f,
                  {1.0f, 0.5f, 0.25f}, {0.5f, 0.25f}, true},
        TimerCase{"RepeatTwoStopsAfterThreeFirings", 1.0f, 2, 0.0f, {0.0f, 10.0f, 10.0f}, {1.0f, 1.0f, 1.0f},
                  false}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, SchedulingALiveSelectorAgainRearmsIt) {
    Ticker ticker;
    scheduler->schedule(kTick, &ticker, 1.0f, false);
    scheduler->update(0.0f);
    scheduler->update(0.9f);
    scheduler->schedule(kTick, &ticker, 1.0f, false); // re-armed: the next frame only arms
    scheduler->update(0.9f);
    scheduler->update(0.9f);
    EXPECT_TRUE(ticker.fired.empty());
    // The armed time is now 0.9 + 0.2 = 1.1, which passes the 1 s interval once. Had the 0.9 from
    // before the second schedule() been kept, the timer would have fired earlier.
    scheduler->update(0.2f);
    EXPECT_EQ(ticker.fired.size(), 1u);
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, TimerUnschedulingItselfStopsAtOnceAndDropsItsRecord) {
    Ticker ticker;
    // Unschedules the timer from within its own firing, so the loop that works off a long frame
    // has to notice the change after each call.
    ticker.onTick = [&] { scheduler->unschedule(kTick, &ticker); };
    scheduler->schedule(kTick, &ticker, 1.0f, false);
    scheduler->update(0.0f);
    scheduler->update(5.0f); // would fire five times
    EXPECT_EQ(ticker.fired.size(), 1u);
    EXPECT_FALSE(scheduler->isScheduled(kTick, &ticker));
    scheduler->update(5.0f);
    EXPECT_EQ(ticker.fired.size(), 1u);
}

TEST_F(SchedulerTest, TimerRemovingWholeTargetDuringStepIsSafe) {
    Ticker ticker;
    ticker.onTick = [&] { scheduler->unscheduleAllForTarget(&ticker); };
    scheduler->schedule(kTick, &ticker, 1.0f, false);
    scheduler->schedule(kOther, &ticker, 1.0f, false);
    scheduler->update(0.0f);
    scheduler->update(3.0f);
    EXPECT_EQ(ticker.fired.size(), 1u);
    // The other timer was due in the same 3 s frame, but its target was removed before its turn
    // came.
    EXPECT_EQ(ticker.otherCount, 0);
    EXPECT_FALSE(scheduler->isScheduled(kOther, &ticker));
}

TEST_F(SchedulerTest, TimerSchedulingForItsOwnTargetKeepsTheRecord) {
    Ticker ticker;
    ticker.onTick = [&] {
        // For a moment the target has no timers left while its record is still being processed.
        // The next line adds one, so the record must not be dropped after the callback returns.
        scheduler->unschedule(kTick, &ticker);
        scheduler->schedule(kOther, &ticker, 0.0f, false);
    };
    scheduler->schedule(kTick, &ticker, 1.0f, false);
    scheduler->update(0.0f);
    scheduler->update(1.0f);
    // The new timer joined the running record and was armed by this very pass.
    scheduler->update(0.5f);
    EXPECT_TRUE(scheduler->isScheduled(kOther, &ticker));
    // One and not two: the pass that armed the new timer did not fire it, and with interval 0 the
    // 0.5 s frame did.
    EXPECT_EQ(ticker.otherCount, 1);
    scheduler->unscheduleAllForTarget(&ticker);
}

TEST_F(SchedulerTest, UnscheduleAllRemovesEveryPriorityAndTimer) {
    Ticker ticker;
    schedule(&a, "system", Scheduler::PRIORITY_SYSTEM);
    schedule(&b, "zero", 0);
    schedule(&c, "positive", 3);
    scheduler->schedule(kTick, &ticker, 0.0f, false);
    scheduler->unscheduleAll();
    // Two updates are needed, since a timer that had survived would only be armed by the first and
    // would fire in the second.
    scheduler->update(1.0f);
    scheduler->update(1.0f);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ticker.fired.empty());
}

TEST_F(SchedulerTest, PostedFunctionsRunAtUpdateInOrderAndNestedPostsWaitAFrame) {
    scheduler->performFunctionInMainThread([this] {
        calls.push_back("first");
        // Posted while the queue is being worked off, so it belongs to the next update. A function
        // that keeps posting itself can thus not hold up a frame.
        scheduler->performFunctionInMainThread([this] { calls.push_back("nested"); });
    });
    scheduler->performFunctionInMainThread(std::function<void()>()); // dropped, not called
    scheduler->performFunctionInMainThread([this] { calls.push_back("second"); });
    EXPECT_TRUE(calls.empty());
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "nested"}));
}

TEST_F(SchedulerTest, PostingFromManyThreadsWhileUpdatingLosesNothing) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    // Raised by a worker after its last post, so a value of 4 means that all 8000 functions are in
    // the queue.
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // seen[t] is only touched on the main thread, inside update.
                scheduler->performFunctionInMainThread([&seen, t, i] { seen[t].push_back(i); });
            }
            ++finished;
        });
    }
    // Updates run while the workers are still posting, which makes taking from the queue and
    // adding to it overlap.
    while (finished.load() < kThreads) {
        scheduler->update(0.016f);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Picks up functions posted after the last update in the loop had taken its share.
    scheduler->update(0.016f);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            // Functions from one thread must run in the order they were posted. Nothing is checked
            // about the order between threads.
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

} // namespace
