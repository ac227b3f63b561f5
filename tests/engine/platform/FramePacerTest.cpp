#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/platform/FramePacer.h"

namespace engine {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

constexpr double kFrame = 1.0 / 60.0;

Clock::duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pacer = FramePacer::getInstance();
        pacer->setFrameCallback([this](float dt) { steps.push_back(dt); });
    }

    void TearDown() override { FramePacer::destroyInstance(); }

    FramePacer* pacer = nullptr;
    std::vector<float> steps;
};

TEST_F(FramePacerTest, IntervalCountsWholeRefreshesPerFrame)
{
    struct Row {
        float seconds;
        int refreshes;
    };
    // Widened from the director's float, as the application hands it on.
    for (const Row& row : {Row{1.0f / 60.0f, 1}, Row{1.0f / 30.0f, 2}, Row{0.25f, 15}, Row{0.01f, 0}}) {
        pacer->setAnimationInterval(static_cast<double>(row.seconds));
        EXPECT_EQ(pacer->getInterval(), row.refreshes) << row.seconds;
        EXPECT_TRUE(pacer->isRunning());
    }
}

TEST_F(FramePacerTest, TicksPassTheTimeSinceThePreviousOneOnlyWhileActive)
{
    const Clock::time_point start = Clock::now();
    pacer->tick(start);
    EXPECT_TRUE(steps.empty()) << "not active yet";

    pacer->appDidBecomeActive(start);
    pacer->tick(start + seconds(kFrame));
    pacer->tick(start + seconds(2 * kFrame));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 2 * kFrame, 1e-6) << "the time base starts one frame before activation";
    EXPECT_NEAR(steps[1], kFrame, 1e-6);

    pacer->appDidBecomeInactive();
    pacer->tick(start + seconds(3.0));
    pacer->tick(start + seconds(9.0));
    EXPECT_EQ(steps.size(), 2u) << "ticks while inactive pass nothing";

    // Back after ten seconds away, at the paused rate: the first step is one frame interval
    // long, not the time spent away.
    pacer->setInterval(15);
    const Clock::time_point back = start + seconds(10.0);
    pacer->appDidBecomeActive(back);
    pacer->tick(back);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[2], 0.25, 1e-6);
}

// The frame-time log times a tick from before its input (the observer) to after its frame; an
// inactive tick draws nothing and is not timed as a frame.
TEST_F(FramePacerTest, TickTimerFramesTheObserverAndTheFrame)
{
    std::vector<std::string> calls;
    pacer->setFrameCallback([&calls](float) { calls.push_back("frame"); });
    pacer->setTickObserver([&calls] { calls.push_back("observer"); });
    pacer->setTickTimer([&calls] { calls.push_back("begins"); }, [&calls] { calls.push_back("drawn"); });
    const Clock::time_point start = Clock::now();
    pacer->tick(start);
    EXPECT_EQ(calls, (std::vector<std::string>{"begins", "observer"}));
    calls.clear();
    pacer->appDidBecomeActive(start);
    pacer->tick(start + seconds(kFrame));
    EXPECT_EQ(calls, (std::vector<std::string>{"begins", "observer", "frame", "drawn"}));
}

TEST_F(FramePacerTest, NextTickFollowsTheGridOfRefreshes)
{
    const Clock::time_point last = Clock::now();
    struct Row {
        FramePacer::Mode mode;
        int interval;
        Clock::time_point now;
        Clock::time_point expected;
    };
    const Row rows[] = {
        {FramePacer::Mode::GRID, 1, last, last + seconds(kFrame)},
        {FramePacer::Mode::GRID, 15, last, last + seconds(0.25)},
        {FramePacer::Mode::GRID, 0, last, last + seconds(kFrame)},  // below a refresh: every refresh
        // A little late: that refresh is missed and the frame takes the next one, never two
        // frames inside one refresh.
        {FramePacer::Mode::GRID, 1, last + seconds(1.5 * kFrame), last + seconds(2 * kFrame)},
        // Far behind: on from the next refresh, without a burst to catch up.
        {FramePacer::Mode::GRID, 1, last + seconds(10.5 * kFrame), last + seconds(11 * kFrame)},
        {FramePacer::Mode::GRID, 2, last + seconds(2.5 * kFrame), last + seconds(4 * kFrame)},
        // A window keeps the same grid, whether or not its swap waits for the display.
        {FramePacer::Mode::VSYNC, 1, last, last + seconds(kFrame)},
        {FramePacer::Mode::VSYNC, 1, last + seconds(0.5 * kFrame), last + seconds(kFrame)},
        {FramePacer::Mode::VSYNC, 1, last + seconds(1.2 * kFrame), last + seconds(2 * kFrame)},
    };
    for (const Row& row : rows) {
        pacer->setMode(row.mode);
        pacer->setInterval(row.interval);
        const auto difference = pacer->nextTickTime(last, row.now) - row.expected;
        EXPECT_LE(std::chrono::abs(difference), std::chrono::microseconds(1))
            << "mode " << static_cast<int>(row.mode) << " interval " << row.interval;
    }
}

// A swap that returns at once (a driver without vsync, a virtual display) leaves all the pacing
// to the pacer: however fast the frames are, ticks keep at least a refresh apart.
TEST_F(FramePacerTest, AWindowNeverTicksFasterThanTheDisplayRefreshes)
{
    std::vector<Clock::time_point> ticks;
    pacer->setFrameCallback([&ticks](float) { ticks.push_back(Clock::now()); });
    pacer->setMode(FramePacer::Mode::VSYNC);
    const Clock::time_point start = Clock::now();
    pacer->startMainLoop();
    pacer->appDidBecomeActive();
    for (int i = 0; i < 6; ++i) {
        pacer->waitAndTick();
    }
    ASSERT_EQ(ticks.size(), 6u);
    // Sleeping never ends early, so these lower bounds hold on any machine, loaded or not: the
    // n-th tick comes no sooner than n refreshes after the start.
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i] - start, seconds(static_cast<double>(i + 1) * kFrame) - std::chrono::microseconds(2))
            << "tick " << i;
    }
}

TEST_F(FramePacerTest, WaitingTicksOncePerPeriod)
{
    pacer->startMainLoop();
    pacer->appDidBecomeActive();
    for (int i = 0; i < 3; ++i) {
        pacer->waitAndTick();
    }
    ASSERT_EQ(steps.size(), 3u);
    for (float step : steps) {
        EXPECT_GT(step, 0.0f);
    }
}

// Headless runs go as fast as the machine allows and still see the same time steps.
TEST_F(FramePacerTest, FixedStepNeitherWaitsNorMeasures)
{
    pacer->setMode(FramePacer::Mode::FIXED_STEP);
    pacer->startMainLoop();
    pacer->appDidBecomeActive();
    const Clock::time_point now = Clock::now();
    EXPECT_EQ(pacer->nextTickTime(now, now), now);
    for (int i = 0; i < 600; ++i) {
        pacer->waitAndTick();
    }
    ASSERT_EQ(steps.size(), 600u);
    EXPECT_FLOAT_EQ(steps.front(), static_cast<float>(kFrame));
    EXPECT_FLOAT_EQ(steps.back(), static_cast<float>(kFrame));

    steps.clear();
    pacer->setFixedStep(0.05);
    pacer->waitAndTick();
    pacer->appDidBecomeInactive();
    pacer->waitAndTick();
    EXPECT_EQ(steps, std::vector<float>{0.05f});
}

// A fixed-step run's clock is the sum of the steps it handed out, whenever the ticks came and
// however long the application was away; any other mode reads the steady clock.
TEST_F(FramePacerTest, FrameClockOfAFixedStepRunCountsOnlyItsSteps)
{
    const Clock::time_point wall = Clock::now();
    pacer->setMode(FramePacer::Mode::FIXED_STEP);
    pacer->setFixedStep(0.05);
    pacer->appDidBecomeActive(wall);
    const Clock::time_point start = pacer->frameClock();
    pacer->tick(wall);
    pacer->tick(wall + seconds(7.0));
    pacer->appDidBecomeInactive();
    pacer->tick(wall + seconds(30.0));
    pacer->appDidBecomeActive(wall + seconds(40.0));
    pacer->tick(wall + seconds(40.0));
    EXPECT_EQ(pacer->frameClock() - start, seconds(0.15));

    pacer->setMode(FramePacer::Mode::VSYNC);
    const Clock::time_point before = Clock::now();
    const Clock::time_point read = pacer->frameClock();
    EXPECT_GE(read, before);
    EXPECT_LE(read, Clock::now());
}

} // namespace
} // namespace engine
