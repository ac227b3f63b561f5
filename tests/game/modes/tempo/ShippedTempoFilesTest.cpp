#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/modes/tempo/TempoFile.h"

namespace {

std::string readShipped(const std::string& path)
{
    std::ifstream in(std::string(TILVAN_RESOURCES_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The twelve files as built: read without a correction, with room for every level rule of
// their track and hearts a run can fill.
TEST(ShippedTempoFiles, EveryTrackInBothKinds)
{
    // The track keys as literals: the track table would load the texts before any fixture
    // points the files at the resources.
    struct Case {
        const char* key;
        int finiteMinimum;
        int infiniteMinimum;
    };
    // tandril2's finite rule at level index 7, its infinite rule past index 6 and vesk3's
    // infinite batches from index 13 need those levels to exist.
    const Case cases[] = {
        {"vesk1", 6, 8},
        {"vesk2", 6, 8},
        {"tandril1", 6, 8},
        {"tandril2", 8, 8},
        {"quillon1", 6, 8},
        {"vesk3", 6, 14},
    };
    for (const Case& c : cases) {
        for (bool finite : {true, false}) {
            const std::string path = TempoFile::pathFor(c.key, finite);
            SCOPED_TRACE(path);
            const std::string text = readShipped(path);
            ASSERT_FALSE(text.empty());
            const TempoFile file = TempoFile::fromText(text, path);
            EXPECT_TRUE(file.getCorrections().empty());
            EXPECT_FALSE(file.usesBuiltInDefaults());
            const std::deque<LevelEntry> levels = file.buildLevelQueue({});
            const int count = static_cast<int>(levels.size());
            EXPECT_GE(count, finite ? c.finiteMinimum : c.infiniteMinimum);
            if (finite) {
                EXPECT_LE(count, 10);
            }
            for (std::size_t i = 1; i < levels.size(); ++i)
                EXPECT_GE(levels[i].speed, levels[i - 1].speed) << "level " << i;
            if (!finite) {
                EXPECT_GT(levels.back().speed, levels.front().speed);
                EXPECT_NEAR(file.getSpeedZoneSeconds(levels.front().speed), 12.0f, 2.0f);
                EXPECT_NEAR(file.getSpeedZoneSeconds(levels.back().speed), 0.4f, 0.1f);
            }
            for (int heart = 0; heart < 3; ++heart) {
                EXPECT_GE(file.getHeartGoal(heart), 60);
                EXPECT_LE(file.getHeartGoal(heart), 300);
            }
        }
    }
}

} // namespace
