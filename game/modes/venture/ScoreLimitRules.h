#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

// The tile rules of an explore level, as its level object states them: conditions on the
// run's variables, chances that scale with the score, and starting numbers picked by chance.
// Missing or mistyped keys take their defaults; nothing here throws.
class ScoreLimitRules {
public:
    // The run variable of that name ("movesCompleted", "score", "scorePct"), read when asked.
    using VariableReader = std::function<float(const std::string& name)>;

    // Codes of "condition_comparison": 1 equal, 2 not equal, 3 greater, 4 greater or equal,
    // 5 less, 6 less or equal; any other code never holds.
    static bool testCondition(const nlohmann::json& rule, float value);
    // The first entry of the array whose condition holds now; null when none does.
    static const nlohmann::json* findHoldingEntry(const nlohmann::json& entries, const VariableReader& read);
    // One chance object with `count` tiles of its kind on the board and x already chosen.
    static float computeRuleChance(const nlohmann::json& rule, int count, float x);
    // A chance object or an array of conditional ones; null gives 0, any other value 1.
    static float evaluateChance(const nlohmann::json& rule, int count, const VariableReader& read);
    // "chance_value" when the roll (0 to 0.999) is below "chance_pct", else "chance_defaultValue".
    static int pickRuleValue(const nlohmann::json& rule, float roll);
    // What a new tile becomes for the draw q: the chances are bands laid end to end in the
    // order split, mystery, bomb; past them the tile is plain.
    enum class NewTileKind { split, mystery, bomb, plain };
    static NewTileKind chooseKind(float q, float split, float mystery, float bomb);
    static int readScaleType(const nlohmann::json& rule);
    static std::string readConditionVariableName(const nlohmann::json& rule);
};
