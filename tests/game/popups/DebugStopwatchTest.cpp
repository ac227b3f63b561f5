/*
 * Checks the text a stopwatch prints, its name and then the elapsed milliseconds, by capturing
 * standard output around each call; fixed readings are written straight into its public time
 * points, so the expected text is exact.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/popups/DebugStopwatch.h"

namespace {

std::string printed(const DebugStopwatch& watch, const std::string& name)
{
    testing::internal::CaptureStdout();
    watch.printElapsed(name);
    return testing::internal::GetCapturedStdout();
}

TEST(DebugStopwatch, PrintsTheNameThenMillisecondsWithDefaultFloatFormatting)
{
    using namespace std::chrono;
    struct Case {
        nanoseconds elapsed;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {0ns, "name", "name0ms\n"},
        {1500ms, "name", "name1500ms\n"},
        {416us, "[SHRINK] TIME:", "[SHRINK] TIME:0.416ms\n"},
    };
    for (const Case& each : cases) {
        DebugStopwatch watch;
        // Starts at 5 s rather than zero, so printing the end point alone instead of the
        // difference would fail.
        watch.startPoint = DebugStopwatch::Clock::time_point(seconds(5));
        watch.endPoint = watch.startPoint + each.elapsed;
        EXPECT_EQ(printed(watch, each.name), each.expected);
        EXPECT_EQ(printed(watch, each.name), each.expected) << "printing again reads the same";
    }
    EXPECT_EQ(printed(DebugStopwatch{}, "name"), "name0ms\n") << "never started";
}

TEST(DebugStopwatch, StartWithoutStopPrintsAlmostNothing)
{
    DebugStopwatch watch;
    watch.start();
    EXPECT_LE(watch.startPoint, watch.endPoint);
    const std::string line = printed(watch, "t");
    ASSERT_EQ(line.substr(line.size() - 3), "ms\n");
    // Skips the one-letter name; stof stops at the unit.
    EXPECT_LT(std::stof(line.substr(1)), 50.0f);
}

}  // namespace
