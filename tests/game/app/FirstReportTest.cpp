#include <gtest/gtest.h>

#include "game/app/FirstReport.h"

namespace tilvan::test {
namespace {

TEST(FirstReportTest, EachKeyIsFirstOnceUnderEachTopic)
{
    // Topics of their own: what other tests reported stays out of the way.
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
        EXPECT_EQ(isFirstReport(report.topic, report.key), report.first) << report.topic << " " << report.key;
}

} // namespace
} // namespace tilvan::test
