/*
 * Pins down the countdown Timer and the PhaseTimer, which chains four of them to move a value
 * through successive key values. A Timer keeps elapsed time, a duration and a separate finished
 * flag, and calls back when it reaches its end. Setting a duration does not clear the flag, so a
 * timer is armed with setDuration followed by reset. PhaseTimer feeds an update to one phase at a
 * time and reads its value from either three or four phases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"

namespace {

TEST(TimerTest, ADefaultTimerIsDoneAndNeverCallsBack)
{
    Timer timer;
    EXPECT_TRUE(timer.isDone());
    EXPECT_TRUE(timer.getFinishedFlag());
    EXPECT_EQ(timer.getProgress(), 1.0f);
    int calls = 0;
    // A timer that is already done ignores updates, so attaching a callback later does not fire
    // it.
    timer.setCallback([&calls] { ++calls; });
    timer.update(0.5f);
    EXPECT_EQ(calls, 0);
}

TEST(TimerTest, AConstructedTimerWithoutLengthCallsBackAtOnce)
{
    struct Case {
        float duration;
        int calls;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{-1.0f, 1}, Case{0.5f, 0}}) {
        SCOPED_TRACE(c.duration);
        int calls = 0;
        // A length of zero or less ends the timer inside the constructor, before the caller can do
        // anything else with it. The duration is stored as given, -1 included, and progress reads
        // 1 instead of dividing by it.
        Timer timer(c.duration, [&calls] { ++calls; });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(timer.duration, c.duration);
        EXPECT_EQ(timer.getProgress(), c.duration > 0.0f ? 0.0f : 1.0f);
        EXPECT_FALSE(std::isnan(timer.getProgress()));
    }
}

TEST(TimerTest, SetDurationClampsAndLeavesTheFlag)
{
    Timer timer;
    // Unlike the constructor, setDuration turns a negative or NaN length into 0.
    for (float bad : {-2.0f, std::nanf("")}) {
        timer.setDuration(bad);
        EXPECT_EQ(timer.duration, 0.0f);
        EXPECT_EQ(timer.elapsed, 0.0f);
        EXPECT_TRUE(timer.isDone());
    }
    // The new length makes isDone false at once, since elapsed is 0 of 1 s, while the flag still
    // says finished until reset clears it.
    timer.setDuration(1.0f);
    EXPECT_FALSE(timer.isDone());
    EXPECT_TRUE(timer.getFinishedFlag());
    timer.reset();
    EXPECT_FALSE(timer.getFinishedFlag());
    timer.update(1.0f);
    EXPECT_TRUE(timer.getFinishedFlag());
}

TEST(TimerTest, TheEndIsReachedOnceAndTheExcessDropped)
{
    int calls = 0;
    Timer timer(0.5f, [&calls] { ++calls; });
    timer.reset();
    timer.update(0.3f);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(timer.getProgress(), 0.6f);
    // 0.3 + 0.3 would be 0.6; elapsed stops at the duration of 0.5 and the callback runs on this
    // update alone.
    timer.update(0.3f);
    EXPECT_EQ(timer.elapsed, 0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(timer.getFinishedFlag());
    timer.update(0.3f);
    EXPECT_EQ(timer.elapsed, 0.5f);
    EXPECT_EQ(calls, 1);
}

TEST(TimerTest, FinishAlwaysCallsBackAndACallbackMayRearmItsTimer)
{
    int calls = 0;
    Timer timer(1.0f, [&calls] { ++calls; });
    // finish does not look at whether the timer has already ended, so two calls mean two
    // callbacks.
    timer.finish();
    timer.finish();
    EXPECT_EQ(calls, 2);

    Timer rearming;
    rearming.setCallback([&rearming, &calls] {
        ++calls;
        rearming.setDuration(1.0f);
        rearming.reset();
    });
    rearming.setDuration(0.25f);
    rearming.reset();
    // The callback runs inside the update and rearms the timer, so the check afterwards sees a
    // fresh one and answers false. The 0.25 s left over from the old length is not carried into
    // the new one.
    EXPECT_FALSE(rearming.updateAndCheck(0.5f));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(rearming.elapsed, 0.0f);
    EXPECT_EQ(rearming.duration, 1.0f);

    // An empty function keeps the callback there is.
    rearming.setCallback({});
    rearming.finish();
    EXPECT_EQ(calls, 4);
}

TEST(PhaseTimerTest, AFreshPhaseTimerIsDoneAndReadsOne)
{
    const PhaseTimer timer;
    EXPECT_TRUE(timer.isDone());
    EXPECT_TRUE(timer.isDoneFourPhases());
    EXPECT_EQ(timer.getValue(), 1.0f);
    EXPECT_EQ(timer.getValueInOut(), 1.0f);
    EXPECT_EQ(timer.getValueFourPhases(), 1.0f);
}

TEST(PhaseTimerTest, PopInOvershootsAndSettlesAtOne)
{
    PhaseTimer timer;
    timer.setPopIn(0.4f, 0.25f);
    timer.reset();
    // Half of the 0.4 s goes to the rise and a quarter each to the two settling phases. The peaks
    // are 1 + 0.25 and 1 - 0.25, and index 3 is left out because only a fourth phase uses it.
    EXPECT_FLOAT_EQ(timer.timers[0].duration, 0.2f);
    EXPECT_FLOAT_EQ(timer.timers[1].duration, 0.1f);
    EXPECT_FLOAT_EQ(timer.timers[2].duration, 0.1f);
    EXPECT_EQ(timer.values[0], 0.0f);
    EXPECT_EQ(timer.values[1], 1.25f);
    EXPECT_EQ(timer.values[2], 0.75f);
    EXPECT_EQ(timer.values[4], 1.0f);
    timer.update(0.1f);
    // Half of phase 1 with a quadratic ease-in: 1.25 * 0.5 * 0.5 = 0.3125.
    EXPECT_FLOAT_EQ(timer.getValue(), 0.3125f);
    timer.update(0.1f);  // phase 1 ends at K1
    EXPECT_FLOAT_EQ(timer.getValue(), 1.25f);
    timer.update(0.05f);  // a quarter of the way down in phase 2
    // Half of phase 2's time eases to 0.25 of the drop from 1.25 to 0.75, which gives 1.125.
    EXPECT_FLOAT_EQ(timer.getValue(), 1.25f - 0.5f * 0.25f);
    timer.update(0.05f);
    timer.update(0.1f);
    EXPECT_TRUE(timer.isDone());
    EXPECT_EQ(timer.getValue(), 1.0f);
}

TEST(PhaseTimerTest, EachPhaseAdvancesOnItsOwnFrames)
{
    PhaseTimer timer;
    timer.setThreePhases(0.2f, 0.1f, 0.1f, 0.0f, 1.25f, 0.75f, 1.0f);
    timer.reset();
    // One second exceeds the 0.4 s total, yet only phase 1 ends: the excess is dropped, so
    // finishing takes at least one update per phase.
    timer.update(1.0f);
    EXPECT_TRUE(timer.timers[0].isDone());
    EXPECT_FALSE(timer.timers[1].isDone());
    EXPECT_FALSE(timer.timers[2].isDone());
    EXPECT_FLOAT_EQ(timer.getTotalDuration(), 0.4f);
}

TEST(PhaseTimerTest, FourPhasesRunThroughK3AndThreePhaseReadsIgnoreTheFourth)
{
    PhaseTimer timer;
    timer.setFourPhases(0.3f, 0.125f, 0.125f, 0.125f, 0.0f, 1.05f, 0.975f, 1.0125f, 1.0f);
    timer.reset();
    timer.update(0.15f);  // halfway through phase 1, in-out quad: a half
    EXPECT_FLOAT_EQ(timer.getValueFourPhases(), 0.525f);
    // Three long updates end phases 1 to 3, one each. isDone looks at those three, and
    // isDoneFourPhases still waits for the last.
    for (int i = 0; i < 3; ++i)
        timer.update(1.0f);
    EXPECT_TRUE(timer.isDone());
    EXPECT_FALSE(timer.isDoneFourPhases());
    EXPECT_FLOAT_EQ(timer.getValueFourPhases(), 1.0125f);  // phase 4 starts at K3
    EXPECT_EQ(timer.getValue(), 1.0f);

    // Three phases set later leave the fourth timer's length; update still reaches it.
    timer.setThreePhases(0.1f, 0.1f, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        timer.update(1.0f);
    EXPECT_TRUE(timer.isDone());
    EXPECT_FALSE(timer.isDoneFourPhases());
    timer.update(1.0f);
    EXPECT_TRUE(timer.isDoneFourPhases());
    // 3 * 0.1 from the new phases plus the 0.125 kept by the fourth.
    EXPECT_FLOAT_EQ(timer.getTotalDuration(), 0.425f);
}

TEST(PhaseTimerTest, FinishRunsEveryPhaseCallback)
{
    PhaseTimer timer;
    int calls = 0;
    for (Timer& phase : timer.timers)
        phase.setCallback([&calls] { ++calls; });
    timer.setPopIn(0.4f, 0.1f);
    timer.reset();
    timer.finish();
    // The fourth phase has no length here but its callback still runs. Neither setPopIn nor reset
    // may fire or replace the callbacks, or the count would differ.
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(timer.isDoneFourPhases());
}

}  // namespace
