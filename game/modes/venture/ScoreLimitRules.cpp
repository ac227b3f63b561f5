/*
 * Evaluates the JSON rules that shape new tiles, without keeping any state. A chance rule is
 * narrowed to one entry by its conditions, turned into a number between its minimum and maximum,
 * and then compared with a roll by chooseKind. Starting numbers take the same path through
 * findHoldingEntry and end in pickRuleValue. Run variables come in through the reader callback, so
 * the rules need no access to the scene.
 */
#include "game/modes/venture/ScoreLimitRules.h"

#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Fractions are single precision, as the levels were tuned.
float memberFloat(const nlohmann::json& rule, const char* key, float fallback)
{
    if (!rule.is_object())
        return fallback;
    const auto it = rule.find(key);
    // Only real JSON numbers count; a number written as a string takes the fallback.
    return it != rule.end() && it->is_number() ? it->get<float>() : fallback;
}

} // namespace

// The target is narrowed to single precision before comparing, so it meets the value at the same
// precision. A rule without a comparison code reads as 0 and does not hold.
bool ScoreLimitRules::testCondition(const nlohmann::json& rule, float value)
{
    const float target = memberFloat(rule, "condition_value", 0.0f);
    switch (jsonMemberInt(rule, "condition_comparison", 0)) {
    case 1:
        return value == target;
    case 2:
        return value != target;
    case 3:
        return value > target;
    case 4:
        return value >= target;
    case 5:
        return value < target;
    case 6:
        return value <= target;
    default:
        return false;
    }
}

const nlohmann::json* ScoreLimitRules::findHoldingEntry(const nlohmann::json& entries, const VariableReader& read)
{
    if (!entries.is_array())
        return nullptr;
    for (const nlohmann::json& entry : entries) {
        const std::string name = readConditionVariableName(entry);
        if (testCondition(entry, read ? read(name) : 0.0f))
            return &entry;
    }
    return nullptr;
}

float ScoreLimitRules::computeRuleChance(const nlohmann::json& rule, int count, float x)
{
    const int maxCount = jsonMemberInt(rule, "chance_maxCount", -1);
    // A negative maximum means no limit, and 0 switches the chance off. With a maximum of 2, the
    // second tile on the board brings the chance to 0.
    if (maxCount >= 0 && count >= maxCount)
        return 0.0f;
    const float minimum = memberFloat(rule, "chance_minPct", 0.0f);
    const float maximum = memberFloat(rule, "chance_maxPct", 1.0f);
    // This curve rises fast and then flattens: x = 0.5 becomes 0.75. With a minimum of 0.4 and a
    // maximum of 0.7 the chance is then 0.4 + 0.3 * 0.75 = 0.625.
    if (readScaleType(rule) == 1 && jsonMemberInt(rule, "chance_scaleCurveType", 0) == 1)
        x = x * (2.0f - x);
    // A maximum below the minimum counts as no span, leaving the minimum.
    return minimum + std::max(maximum - minimum, 0.0f) * x;
}

float ScoreLimitRules::evaluateChance(const nlohmann::json& rule, int count, const VariableReader& read)
{
    if (rule.is_null())
        return 0.0f;
    const nlohmann::json* chosen = &rule;
    if (rule.is_array()) {
        chosen = findHoldingEntry(rule, read);
        if (chosen == nullptr)
            return 0.0f;
    }
    // A chance that does not scale uses x = 1, which gives its maximum; its minimum then has no
    // effect unless it is the larger.
    const float x = readScaleType(*chosen) != 1 ? 1.0f : (read ? read("scorePct") : 0.0f);
    return computeRuleChance(*chosen, count, x);
}

int ScoreLimitRules::pickRuleValue(const nlohmann::json& rule, float roll)
{
    // Without "chance_pct" the limit is 0, which no roll falls below, so the default value is
    // returned.
    if (roll < memberFloat(rule, "chance_pct", 0.0f))
        return jsonMemberInt(rule, "chance_value", -1);
    return jsonMemberInt(rule, "chance_defaultValue", -1);
}

ScoreLimitRules::NewTileKind ScoreLimitRules::chooseKind(float q, float split, float mystery, float bomb)
{
    // Earlier kinds take precedence: once split and mystery add up to 1, no roll is left for a
    // bomb.
    if (q < split)
        return NewTileKind::split;
    if (q < split + mystery)
        return NewTileKind::mystery;
    if (q < split + mystery + bomb)
        return NewTileKind::bomb;
    return NewTileKind::plain;
}

int ScoreLimitRules::readScaleType(const nlohmann::json& rule)
{
    return jsonMemberInt(rule, "chance_scaleType", 0);
}

std::string ScoreLimitRules::readConditionVariableName(const nlohmann::json& rule)
{
    return jsonMemberString(rule, "condition_variable", "");
}
