/*
 * Pins how the score-limit rules turn JSON into chances, starting numbers and tile kinds.
 * limitRulesLevelKey fetches rules from the real episode table and limitRulesAtScorePct plays the
 * part of the running level, so no scene is built. A rule list is searched for an entry whose
 * condition holds, and that entry then yields a chance or, together with a roll, a number. The
 * numbers expected for table levels therefore have to change along with the table.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "game/modes/venture/ScoreLimitRules.h"
#include "game/modes/venture/VentureEpisodeTable.h"

namespace tilvan::test {
namespace {

using nlohmann::json;

json limitRulesLevelKey(int episode, int level, const char* key)
{
    // Returning by value copies the key out of the level, so the result does not depend on how
    // long the level object lives. at() throws when the key is absent.
    return VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), episode, level).at(key);
}

ScoreLimitRules::VariableReader limitRulesAtScorePct(float pct)
{
    // pct is captured by value because the reader is called after this function has returned.
    return [pct](const std::string& name) { return name == "scorePct" ? pct : 0.0f; };
}

TEST(ScoreLimitRulesTest, ConditionCodesCompareTheVariableWithTheValue)
{
    // The variable is 0.5 in each row. Codes 1, 4 and 6 hold when the value is 0.5 too, codes 2, 3
    // and 5 do not, and the neighbours 0 and 7 fail even on equality.
    const struct {
        int code;
        float value;
        bool holds;
    } cases[] = {{1, 0.5f, true}, {1, 0.4f, false}, {2, 0.4f, true}, {2, 0.5f, false}, {3, 0.4f, true},
        {3, 0.5f, false}, {4, 0.5f, true}, {4, 0.6f, false}, {5, 0.6f, true}, {5, 0.5f, false}, {6, 0.5f, true},
        {6, 0.4f, false}, {0, 0.5f, false}, {7, 0.5f, false}};
    for (const auto& c : cases) {
        const json rule{{"condition_comparison", c.code}, {"condition_value", c.value}};
        EXPECT_EQ(ScoreLimitRules::testCondition(rule, 0.5f), c.holds) << c.code << " " << c.value;
    }
    EXPECT_FALSE(ScoreLimitRules::testCondition(json::object(), 0.0f));
}

TEST(ScoreLimitRulesTest, ChancesOfTheTableLevelsFollowTheScoreAndTheCensus)
{
    const json mystery = limitRulesLevelKey(1, 0, "unknownChance");
    const json split = limitRulesLevelKey(1, 1, "splitChance");
    const json bomb = limitRulesLevelKey(1, 3, "bombChance");
    // The count can shut a rule off: mystery at 0.5 falls from 1.0 with two on the board to 0 with
    // three. The rule members are references, so the json locals above must outlive the table.
    const struct {
        const char* label;
        const json& rule;
        float pct;
        int count;
        float chance;
    } cases[] = {
        {"mystery at 0.2", mystery, 0.2f, 0, 0.508f},
        {"mystery at 0.5, two on the board", mystery, 0.5f, 2, 1.0f},
        {"mystery at 0.5, three on the board", mystery, 0.5f, 3, 0.0f},
        {"mystery at 0.6, one on the board", mystery, 0.6f, 1, 1.0f},
        {"mystery at 0.9, two on the board", mystery, 0.9f, 2, 0.0f},
        {"split at 0", split, 0.0f, 0, 0.125f},
        {"split at 0.5", split, 0.5f, 4, 0.63125f},
        {"split with thirteen", split, 0.5f, 13, 0.0f},
        {"bomb at 0", bomb, 0.0f, 1, 0.1f},
        {"bomb at 0.9", bomb, 0.9f, 1, 0.1f},
        {"bomb from the second", bomb, 0.9f, 2, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ScoreLimitRules::evaluateChance(c.rule, c.count, limitRulesAtScorePct(c.pct)), c.chance, 1e-5f)
            << c.label;
}

TEST(ScoreLimitRulesTest, ValuesThatAreNoChanceObjectsKeepTheirDefaults)
{
    const auto reader = limitRulesAtScorePct(0.5f);
    EXPECT_EQ(ScoreLimitRules::evaluateChance(json(), 0, reader), 0.0f);
    EXPECT_EQ(ScoreLimitRules::evaluateChance(json(3), 0, reader), 1.0f);
    EXPECT_EQ(ScoreLimitRules::evaluateChance(json("x"), 0, reader), 1.0f);
    EXPECT_EQ(ScoreLimitRules::evaluateChance(json::array(), 0, reader), 0.0f);
    // A rule on a variable the run does not have reads 0 for it.
    const json unknown = json::array({{{"condition_variable", "lives"}, {"condition_comparison", 1},
        {"chance_minPct", 0.25}, {"chance_maxPct", 0.25}}});
    // The entry has no condition_value, yet code 1 holds for the 0 that was read. Both chance ends
    // are 0.25, so the result does not depend on where between them the score falls.
    EXPECT_FLOAT_EQ(ScoreLimitRules::evaluateChance(unknown, 0, reader), 0.25f);
}

TEST(ScoreLimitRulesTest, StartingNumbersOfOutOfMovesArePickedByTheRoll)
{
    // The score picks the entry and the roll picks within it, with exclusive upper limits: at
    // score 0.3 a roll of 0.299 gives 1, but 0.3 gives 2.
    const json numbers = limitRulesLevelKey(1, 2, "startingMoveNumber");
    const struct {
        float pct, roll;
        int number;
    } cases[] = {{0.0f, 0.0f, 2}, {0.29f, 0.999f, 2}, {0.3f, 0.299f, 1}, {0.3f, 0.3f, 2}, {0.9f, 0.0f, 0},
        {0.9f, 0.099f, 0}, {0.9f, 0.1f, 1}, {0.9f, 0.999f, 1}};
    for (const auto& c : cases) {
        const json* entry = ScoreLimitRules::findHoldingEntry(numbers, limitRulesAtScorePct(c.pct));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(ScoreLimitRules::pickRuleValue(*entry, c.roll), c.number) << c.pct << " " << c.roll;
    }
    // An entry with a chance but no number gives -1, which stays distinct from the valid number 0.
    EXPECT_EQ(ScoreLimitRules::pickRuleValue(json{{"chance_pct", 1.0}}, 0.5f), -1);
    EXPECT_EQ(ScoreLimitRules::findHoldingEntry(json::array(), limitRulesAtScorePct(0.5f)), nullptr);
}

TEST(ScoreLimitRulesTest, BandsAreLaidEndToEndSplitMysteryBomb)
{
    using Kind = ScoreLimitRules::NewTileKind;
    // Widths 0.3, 0.2 and 0.1 give split below 0.3, mystery below 0.5, bomb below 0.6 and plain
    // for the rest. A q on a border belongs to the next band.
    const struct {
        float q;
        Kind kind;
    } cases[] = {{0.0f, Kind::split}, {0.299f, Kind::split}, {0.3f, Kind::mystery}, {0.45f, Kind::mystery},
        {0.5f, Kind::bomb}, {0.55f, Kind::bomb}, {0.6f, Kind::plain}, {0.999f, Kind::plain}};
    for (const auto& c : cases)
        EXPECT_EQ(ScoreLimitRules::chooseKind(c.q, 0.3f, 0.2f, 0.1f), c.kind) << c.q;
    // With zero widths even q = 0 must fall through to plain, so the band test has to be a strict
    // less-than.
    EXPECT_EQ(ScoreLimitRules::chooseKind(0.0f, 0.0f, 0.0f, 0.0f), Kind::plain);
}

} // namespace
} // namespace tilvan::test
