// Feeds arbitrary bytes as a tempo file: read, turned into a level queue in every mode and
// under both developer switches, and the level in force looked up as a run does. The queue is
// never empty, every goal is at least one match and every zone a length the timer can run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/modes/tempo/TempoFile.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool zoneInRange(float seconds)
{
    return seconds >= TempoFile::kMinZoneSeconds && seconds <= TempoFile::kMaxZoneSeconds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TempoFile file = TempoFile::fromText(text, "fuzz.tempo");
    for (int heart = 0; heart < TempoFile::kHeartCount; ++heart) {
        const int goal = file.getHeartGoal(heart);
        check(goal >= TempoFile::kMinHeartGoal && goal <= TempoFile::kMaxHeartGoal);
    }
    for (int variant = 0; variant < 8; ++variant) {
        TempoFile::QueueOptions options;
        options.zen = (variant & 1) != 0;
        options.steadySpeed = (variant & 2) != 0;
        options.fourMatchesPerLevel = (variant & 4) != 0;
        const std::deque<LevelEntry> queue = file.buildLevelQueue(options);
        check(!queue.empty() && queue.size() <= TempoFile::kMaxLevels);
        for (const LevelEntry& level : queue) {
            // Zen asks a quarter more of the file's largest goal.
            check(level.active && level.matches >= 1 && level.matches <= TempoFile::kMaxMatches * 5 / 4);
            check(zoneInRange(file.getSpeedZoneSeconds(level.speed)));
        }
    }
    check(zoneInRange(file.getSpeedZoneSeconds(-1)) && zoneInRange(file.getSpeedZoneSeconds(1 << 30)));
    return 0;
}
