#include <gtest/gtest.h>

#include "game/app/FirstReport.h"

#include <string>

namespace tilvan::test {
namespace {

TEST(FirstReportTest, EachKeyIsFirstOnceUnderEachTopic)
{
    // Topics of their own, so what other tests reported stays out of the way, and keys of this
    // run's own, so a repeated run in the same process starts as fresh as the first.
    static int runs = 0;
    const std::string run = "#" + std::to_string(++runs);
    const struct {
        const char* topic;
        const char* key;
        bool first;
    } reports[] = {
        {"first-report frames", "a.png", true},  {"first-report frames", "a.png", false},
        {"first-report frames", "b.png", true},  {"first-report images", "a.png", true},
        {"first-report images", "a.png", false}, {"first-report frames", "b.png", false},
    };
    for (const auto& report : reports)
        EXPECT_EQ(isFirstReport(report.topic, report.key + run), report.first) << report.topic << " " << report.key;
}

} // namespace
} // namespace tilvan::test
