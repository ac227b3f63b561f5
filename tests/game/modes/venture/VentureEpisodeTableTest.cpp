/*
 * Checks the episode table as JSON data: its shape, the texts, colours and target score of each
 * level, the number kinds in its tile rules, and that changing a level taken from it leaves it as
 * it was. The tests share one table by reference and take levels out through getLevel, which
 * answers an empty object for a place outside it. The expected values are written out here, so a
 * change to the table's data needs the same change in these rows.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "game/modes/venture/VentureEpisodeTable.h"

namespace tilvan::test {
namespace {

using nlohmann::json;

TEST(VentureEpisodeTableTest, TwoEpisodesOfSixLevelsAndNothingOutside)
{
    const json& table = VentureEpisodeTable::getInstance();
    // Comparing addresses, not contents, shows that a second call hands back the same object and
    // not an equal one.
    EXPECT_EQ(&table, &VentureEpisodeTable::getInstance());
    ASSERT_TRUE(table.is_array());
    EXPECT_EQ(table.size(), 2u);
    // Episode 2 is one past the end and -1 lies before the start; both count 0 levels.
    const struct {
        int episode;
        int count;
    } counts[] = {{0, 6}, {1, 6}, {2, 0}, {-1, 0}};
    for (const auto& entry : counts)
        EXPECT_EQ(VentureEpisodeTable::getLevelCount(table, entry.episode), entry.count) << entry.episode;

    // {0, 6} is one past the last level, as six levels are numbered 0 to 5; the other pairs miss
    // the episode range or lie further out.
    const struct {
        int episode, level;
    } outside[] = {{0, 6}, {2, 0}, {-1, 0}, {0, -1}, {1, 100}};
    for (const auto& place : outside) {
        const json level = VentureEpisodeTable::getLevel(table, place.episode, place.level);
        // A null json value is empty as well, so is_object is needed to tell the empty record from
        // null.
        EXPECT_TRUE(level.is_object() && level.empty()) << place.episode << "," << place.level;
    }
    // An object in place of the episode array counts no levels, and an episode that is an empty
    // object gives an empty level.
    EXPECT_EQ(VentureEpisodeTable::getLevelCount(json::object(), 0), 0);
    EXPECT_TRUE(VentureEpisodeTable::getLevel(json::array({json::object()}), 0, 0).empty());
}

TEST(VentureEpisodeTableTest, EveryLevelCarriesItsCardAndTarget)
{
    const json& table = VentureEpisodeTable::getInstance();
    const struct {
        int episode, level;
        const char* name;
        int colourA, colourB, score;
    } rows[] = {
        {0, 0, "baby steps", 2, 1, 225}, {0, 1, "getting there", 0, 3, 250},
        {0, 2, "cooking with gas", 1, 2, 250}, {0, 3, "powered up", 2, 0, 200},
        {0, 4, "very special", 0, 6, 100}, {0, 5, "classical", 6, 2, 250},
        {1, 0, "concealed, revealed", 0, 3, 300}, {1, 1, "banana split", 2, 1, 400},
        {1, 2, "out of moves", 1, 2, 150}, {1, 3, "one and done", 2, 1, 300},
        {1, 4, "pump", 0, 6, 100}, {1, 5, "hex", 6, 2, 250},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const json level = VentureEpisodeTable::getLevel(table, row.episode, row.level);
        EXPECT_EQ(level.at("name"), row.name);
        EXPECT_EQ(level.at("gameType"), 0);
        EXPECT_EQ(level.at("skinType"), row.episode == 0 ? 0 : 5);
        EXPECT_EQ(level.at("colorA"), row.colourA);
        EXPECT_EQ(level.at("colorB"), row.colourB);
        EXPECT_EQ(level.at("scoreToReach"), row.score);
        // A json 250 equals 250.0, so the comparison above would accept a float; this pins the
        // stored kind.
        EXPECT_TRUE(level.at("scoreToReach").is_number_integer());
        // Level 5 of each episode asks to clear specials and leaves its score of 250 out of the
        // text; level 0 of episode 0 reads "classic, score 225".
        const std::string description =
            row.level == 5 ? "classic, clear specials" : "classic, score " + std::to_string(row.score);
        EXPECT_EQ(level.at("description"), description);
    }
}

TEST(VentureEpisodeTableTest, TileRulesKeepTheirKindsAndOrder)
{
    const json& table = VentureEpisodeTable::getInstance();
    const json babySteps = VentureEpisodeTable::getLevel(table, 0, 0);
    EXPECT_EQ(babySteps.at("numberOfTypes"), 3);
    EXPECT_EQ(babySteps.at("startingMoveNumber"), 3);
    // A rule may be absent from a level, and at throws for an absent key.
    EXPECT_FALSE(VentureEpisodeTable::getLevel(table, 0, 2).contains("numberOfTypes"));

    const json mystery = VentureEpisodeTable::getLevel(table, 1, 0).at("unknownChance");
    ASSERT_EQ(mystery.size(), 3u);
    EXPECT_EQ(mystery[0].at("condition_comparison"), 5);
    // One rule list mixes number kinds: a float here, an integer for chance_minPct below.
    EXPECT_TRUE(mystery[0].at("condition_value").is_number_float());
    EXPECT_EQ(mystery[1].at("chance_maxCount"), 3);
    EXPECT_FALSE(mystery[1].contains("chance_scaleType"));
    EXPECT_EQ(mystery[2].at("condition_comparison"), 4);
    EXPECT_TRUE(mystery[2].at("chance_minPct").is_number_integer());

    const json numbers = VentureEpisodeTable::getLevel(table, 1, 2).at("startingMoveNumber");
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_FALSE(numbers[0].contains("chance_pct"));
    EXPECT_EQ(numbers[0].at("chance_defaultValue"), 2);
    EXPECT_EQ(numbers[3].at("chance_value"), 0);
    EXPECT_EQ(numbers[3].at("chance_defaultValue"), 1);

    const json bombs = VentureEpisodeTable::getLevel(table, 1, 3);
    EXPECT_EQ(bombs.at("bombStartsAtOne"), true);
    EXPECT_EQ(bombs.at("bombChance").at("chance_maxCount"), 2);
    EXPECT_EQ(VentureEpisodeTable::getLevel(table, 1, 1).at("splitChance").at("chance_maxCount"), 13);
}

TEST(VentureEpisodeTableTest, AChangedCopyLeavesTheTableAsBuilt)
{
    const json& table = VentureEpisodeTable::getInstance();
    // Held by value, so the two writes below land in this test's own object.
    json copy = VentureEpisodeTable::getLevel(table, 1, 5);
    copy["scoreToReach"] = 1;
    copy["newGame"] = true;
    const json next = VentureEpisodeTable::getLevel(table, 1, 5);
    EXPECT_EQ(next.at("scoreToReach"), 250);
    EXPECT_FALSE(next.contains("newGame"));
    // build makes a second table, so the comparison covers all levels and not just the one copied
    // here.
    EXPECT_EQ(table, VentureEpisodeTable::build());
}

} // namespace
} // namespace tilvan::test
