/*
 * Checks how the text of a tempo file becomes a queue of levels, seconds per speed zone, heart
 * goals and a list of corrections. Most tests pass literal text through TempoFile::fromText and
 * read the resulting object; the last one checks how a file's path is built and chosen. Bad input
 * still has to give a usable object: values are replaced or limited, and the corrections tell that
 * it happened. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/modes/tempo/TempoFile.h"

namespace {

// The level in force at a run's start, read from a file as the tempo scene reads it.
TEST(TempoFile, FirstLevelGoalAndZone)
{
    // The expected matches and speed are those of the first queued level after the options are
    // applied, and zone is the seconds for that speed. The flag corrected tells whether any
    // correction was noted, not how many.
    struct Case {
        const char* name;
        const char* text;
        bool zen;
        bool steady;
        bool fourMatches;
        int matches;
        int speed;
        float zone;
        bool corrected;
    };
    // Text with nothing in it gets the built-in 16 matches and 12 s, while a level that leaves out
    // its matches gets 5, and a file with levels but no zones gets 10 s. Numbers out of range are
    // limited: 0 matches become 1, five billion become 999, a zone of -3 becomes 0.1 and 9000
    // becomes 600. A speed outside the zones, 30 or -4, stays in the queue as written but takes
    // the last zone's time. Levels given as an object come in key order, so "a" with 3 matches
    // precedes "b".
    const Case cases[] = {
        {"empty object", "{}", false, false, false, 16, 0, 12.0f, false},
        {"empty array", "[]", false, false, false, 16, 0, 12.0f, false},
        {"empty object in zen", "{}", true, false, false, 20, 0, 12.0f, false},
        {"null", "null", false, false, false, 16, 0, 12.0f, false},
        {"not JSON", "{\"levels\": [", false, false, false, 16, 0, 12.0f, true},
        {"only speed", R"({"levels": [{"speed": 2}], "speedZones": [9, 8, 7]})", false, false, false, 5, 2, 7.0f, false},
        {"only speed in zen", R"({"levels": [{"speed": 1}], "speedZones": [9, 8]})", true, false, false, 6, 1, 8.0f, false},
        {"no zones", R"({"levels": [{"speed": 3, "matches": 9}]})", false, false, false, 9, 3, 10.0f, false},
        {"speed past the zones", R"({"levels": [{"speed": 30}], "speedZones": [3, 2]})", false, false, false, 5, 30, 2.0f, false},
        {"negative speed", R"({"levels": [{"speed": -4}], "speedZones": [3, 2]})", false, false, false, 5, -4, 2.0f, false},
        {"no levels", R"({"levels": [], "speedZones": [6]})", false, false, false, 16, 0, 6.0f, true},
        {"levels absent", R"({"speedZones": [6]})", false, false, false, 16, 0, 6.0f, true},
        {"four matches", R"({"levels": [{"speed": 1, "matches": 12}]})", false, false, true, 4, 1, 10.0f, false},
        {"four matches in zen", R"({"levels": [{"matches": 12}]})", true, false, true, 5, 0, 10.0f, false},
        {"steady speed", R"({"levels": [{"speed": 5, "matches": 12}], "speedZones": [4, 3]})", false, true, false, 12, 0, 4.0f, false},
        {"matches 0", R"({"levels": [{"matches": 0}]})", false, false, false, 1, 0, 10.0f, true},
        {"matches huge", R"({"levels": [{"matches": 5000000000}]})", false, false, false, 999, 0, 10.0f, true},
        {"matches not an integer", R"({"levels": [{"matches": 2.5, "speed": "1"}]})", false, false, false, 5, 0, 10.0f, true},
        {"whole float", R"({"levels": [{"matches": 7.0}]})", false, false, false, 7, 0, 10.0f, false},
        {"zone below range", R"({"levels": [{}], "speedZones": [-3]})", false, false, false, 5, 0, 0.1f, true},
        {"zone above range", R"({"levels": [{}], "speedZones": [9000]})", false, false, false, 5, 0, 600.0f, true},
        {"zone not a number", R"({"levels": [{}], "speedZones": ["fast"]})", false, false, false, 5, 0, 10.0f, true},
        {"zones not a list", R"({"levels": [{}], "speedZones": 3})", false, false, false, 5, 0, 10.0f, true},
        {"levels as an object", R"({"levels": {"b": {"matches": 8}, "a": {"matches": 3}}})", false, false, false, 3, 0, 10.0f, false},
        {"single level value", R"({"levels": 7})", false, false, false, 5, 0, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempoFile file = TempoFile::fromText(c.text, "tempo/test.tempo");
        // Zen raises the goal, from 16 to 20 or from 5 to 6. Four matches per level replaces the
        // file's 12 with 4, and with zen on top that becomes 5. Steady speed turns the file's
        // speed 5 into 0.
        TempoFile::QueueOptions options;
        options.zen = c.zen;
        options.steadySpeed = c.steady;
        options.fourMatchesPerLevel = c.fourMatches;
        const std::deque<LevelEntry> queue = file.buildLevelQueue(options);
        // Has to be fatal, since front() on an empty queue is undefined.
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(queue.front().matches, c.matches);
        EXPECT_EQ(queue.front().speed, c.speed);
        EXPECT_TRUE(queue.front().active);
        // Looks up the zone by the queued speed, not the one in the file: the steady row asks for
        // speed 0 and gets the first zone, 4 s.
        EXPECT_FLOAT_EQ(file.getSpeedZoneSeconds(queue.front().speed), c.zone);
        EXPECT_EQ(!file.getCorrections().empty(), c.corrected);
        // rfind from position 0 can match only at the very start, so this asks that every
        // correction begin with the file's path.
        for (const std::string& line : file.getCorrections())
            EXPECT_EQ(line.rfind("tempo/test.tempo: ", 0), 0u) << line;
    }
}

TEST(TempoFile, BuiltInZonesRunDownToTheFastest)
{
    // The path names a real track's file, yet the defaults follow from the empty text. Speeds 21
    // and 30 give the same 0.4 s, so the time stops falling at the end of the table.
    const TempoFile file = TempoFile::fromText("{}", "tempo/vesk1-infinite.tempo");
    EXPECT_TRUE(file.usesBuiltInDefaults());
    EXPECT_FLOAT_EQ(file.getSpeedZoneSeconds(0), 12.0f);
    EXPECT_FLOAT_EQ(file.getSpeedZoneSeconds(18), 0.8f);
    EXPECT_EQ(file.getSpeedZoneSeconds(21), 0.4f);
    EXPECT_EQ(file.getSpeedZoneSeconds(30), 0.4f);
    EXPECT_EQ(file.buildLevelQueue({}).size(), 1u);
}

TEST(TempoFile, QueueKeepsTheFileOrderUpToTheLimit)
{
    // Speeds repeat every 7 levels and matches every 9, so a pair recurs only after 63 and a
    // shifted queue would show. Index 8 has speed 8 % 7 = 1 and 8 % 9 + 1 = 9 matches.
    std::string many = R"({"levels": [)";
    for (int i = 0; i < 1005; ++i)
        many += (i > 0 ? "," : "") + std::string(R"({"speed": )") + std::to_string(i % 7) + R"(, "matches": )"
            + std::to_string(i % 9 + 1) + "}";
    many += "]}";
    const TempoFile file = TempoFile::fromText(many, "many.tempo");
    const std::deque<LevelEntry> queue = file.buildLevelQueue({});
    // The last level kept is the one at index 999, with speed 5. The levels past the limit share
    // one correction instead of getting one each.
    ASSERT_EQ(queue.size(), TempoFile::kMaxLevels);
    EXPECT_EQ(queue[8].speed, 1);
    EXPECT_EQ(queue[8].matches, 9);
    EXPECT_EQ(queue.back().speed, 999 % 7);
    ASSERT_EQ(file.getCorrections().size(), 1u);
}

TEST(TempoFile, OversizedFileIsNotRead)
{
    // The padding alone is kMaxBytes long, so the whole text is over the limit while still being
    // valid JSON. Had it been read, the first level would ask for 7 matches; 16 shows that the
    // built-in level took its place.
    std::string big = R"({"levels": [{"speed": 3, "matches": 7}], "pad": ")";
    big += std::string(TempoFile::kMaxBytes, 'x') + "\"}";
    const TempoFile file = TempoFile::fromText(big, "big.tempo");
    EXPECT_TRUE(file.usesBuiltInDefaults());
    EXPECT_EQ(file.buildLevelQueue({}).front().matches, 16);
    ASSERT_EQ(file.getCorrections().size(), 1u);
    EXPECT_NE(file.getCorrections().front().find("big.tempo"), std::string::npos);
}

TEST(TempoFile, HeartGoals)
{
    struct Case {
        const char* text;
        int goals[3];
        bool corrected;
    };
    // A goal left out becomes 200 without a correction. One out of range also becomes 200 but is
    // noted, and it is not moved to the nearest limit as matches are: 100001 gives 200, while
    // 100000 is accepted. In a list with bad entries the good ones still count, such as the 90.
    const Case cases[] = {
        {R"({"levels": [{}]})", {200, 200, 200}, false},
        {R"({"levels": [{}], "hearts": [60, 120]})", {60, 120, 200}, false},
        {R"({"levels": [{}], "hearts": [0, 100001, 90]})", {200, 200, 90}, true},
        {R"({"levels": [{}], "hearts": [1.5, "x", 100000]})", {200, 200, 100000}, true},
        {R"({"levels": [{}], "hearts": 150})", {200, 200, 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TempoFile file = TempoFile::fromText(c.text, "h.tempo");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(file.getHeartGoal(i), c.goals[i]);
        EXPECT_EQ(!file.getCorrections().empty(), c.corrected);
    }
}

TEST(TempoFile, PathsByMode)
{
    EXPECT_EQ(TempoFile::pathFor("tandril2", true), "tempo/tandril2-finite.tempo");
    EXPECT_EQ(TempoFile::pathFor("vesk3", false), "tempo/vesk3-infinite.tempo");
    // fallbackPath gives a C string, so the characters are compared and not the addresses.
    EXPECT_STREQ(TempoFile::fallbackPath(), "tempo/vesk1-infinite.tempo");
    // A finite run on a track without its finite file reads the first track's infinite file.
    auto allBut = [](std::string missing) {
        // The inner lambda is used after allBut has returned, so it keeps its own copy of the
        // name.
        return [missing](const std::string& path) { return path != missing; };
    };
    EXPECT_EQ(TempoFile::choosePath("tandril2", true, allBut("tempo/tandril2-finite.tempo")),
        "tempo/vesk1-infinite.tempo");
    // The same finite file is missing here, but an infinite run does not need it and keeps its own
    // track's file.
    EXPECT_EQ(TempoFile::choosePath("tandril2", false, allBut("tempo/tandril2-finite.tempo")),
        "tempo/tandril2-infinite.tempo");
}

} // namespace
