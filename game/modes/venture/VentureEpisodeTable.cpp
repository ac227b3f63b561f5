/*
 * Writes out the explore levels as a JSON table: an array of episodes, each an array of level
 * objects. Each level starts from makeLevel and adds only the keys that set it apart, such as its
 * type count, its starting numbers or the chances for special tiles. The condition and chance keys
 * are those that ScoreLimitRules reads, so the spelling and codes must match there. Lookups take
 * the table as an argument and answer a bad index with an empty result instead of failing.
 */
#include "game/modes/venture/VentureEpisodeTable.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using nlohmann::json;

// The shared head of a level; the last level of an episode asks the player to clear the
// specials instead of naming its score.
json makeLevel(const std::string& name, int skin, int colourA, int colourB, int scoreToReach, bool last) {
    json level = json::object();
    level["name"] = name;
    // The flag changes only this text: the game type and the score to reach are stored the same
    // way for the last level.
    level["description"] = last ? std::string("classic, clear specials") : "classic, score " + std::to_string(scoreToReach);
    level["gameType"] = 0;
    level["skinType"] = skin;
    level["colorA"] = colourA;
    level["colorB"] = colourB;
    level["scoreToReach"] = scoreToReach;
    return level;
}

json scorePctCondition(int comparison, double value) {
    // Each inner pair starts with a string, so the library builds an object from this list, not an
    // array of arrays.
    return json{{"condition_variable", "scorePct"}, {"condition_comparison", comparison}, {"condition_value", value}};
}

json buildEpisodeZero() {
    constexpr int skin = 0;
    json episode = json::array();
    json level = makeLevel("baby steps", skin, 2, 1, 225, false);
    level["numberOfTypes"] = 3;
    level["startingMoveNumber"] = 3;
    episode.push_back(level);
    // Assigning a new object drops the previous level's extra keys, so nothing carries over from
    // one level to the next. push_back stored a copy, which this does not touch.
    level = makeLevel("getting there", skin, 0, 3, 250, false);
    level["numberOfTypes"] = 4;
    level["startingMoveNumber"] = 3;
    episode.push_back(level);
    // Levels without extra keys leave the type count and starting number to whoever reads them.
    episode.push_back(makeLevel("cooking with gas", skin, 1, 2, 250, false));
    episode.push_back(makeLevel("powered up", skin, 2, 0, 200, false));
    episode.push_back(makeLevel("very special", skin, 0, 6, 100, false));
    episode.push_back(makeLevel("classical", skin, 6, 2, 250, true));
    return episode;
}

// Three bands by score fraction, relying on the first match winning: below 0.4, then up to 0.6,
// then from 0.6 on. At 0.2 the curve gives 0.36, so the chance is 0.4 + 0.3 * 0.36 = 0.508. The
// second band has no scale type, so it uses its maximum of 1 until three mystery tiles are on the
// board; the third does the same with two.
json concealedRevealedMysteryChance() {
    json first = scorePctCondition(5, 0.4);
    first["chance_minPct"] = 0.4;
    first["chance_maxPct"] = 0.7;
    first["chance_maxCount"] = 10;
    first["chance_scaleType"] = 1;
    first["chance_scaleCurveType"] = 1;
    json second = scorePctCondition(5, 0.6);
    second["chance_minPct"] = 0.5;
    second["chance_maxPct"] = 1.0;
    second["chance_maxCount"] = 3;
    json third = scorePctCondition(4, 0.6);
    third["chance_minPct"] = 1;
    third["chance_maxPct"] = 1;
    third["chance_maxCount"] = 2;
    return json::array({first, second, third});
}

json outOfMovesStartingNumbers() {
    json first = scorePctCondition(5, 0.3);
    // With no "chance_pct" in this entry, every tile below 0.3 of the target starts at 2.
    first["chance_defaultValue"] = 2;
    json entries = json::array({first});
    const struct {
        int comparison;
        double value, pct;
        int chosen, fallback;
    } picks[] = {{5, 0.6, 0.3, 1, 2}, {5, 0.85, 0.6, 1, 2}, {4, 0.85, 0.1, 0, 1}};
    for (const auto& pick : picks) {
        json entry = scorePctCondition(pick.comparison, pick.value);
        entry["chance_pct"] = pick.pct;
        entry["chance_value"] = pick.chosen;
        entry["chance_defaultValue"] = pick.fallback;
        entries.push_back(entry);
    }
    return entries;
}

// A chance that grows with the score along the flattening curve. For 0.125 to 0.8 at half the
// target, the curve gives 0.75 and the chance is 0.125 + 0.675 * 0.75, about 0.63. At maxCount
// tiles of the kind it drops to 0.
json scaledChance(double minPct, double maxPct, int maxCount) {
    return json{{"chance_minPct", minPct}, {"chance_maxPct", maxPct}, {"chance_maxCount", maxCount},
        {"chance_scaleType", 1}, {"chance_scaleCurveType", 1}};
}

json buildEpisodeOne() {
    constexpr int skin = 5;
    json episode = json::array();
    json level = makeLevel("concealed, revealed", skin, 0, 3, 300, false);
    level["numberOfTypes"] = 4;
    level["unknownChance"] = concealedRevealedMysteryChance();
    episode.push_back(level);
    level = makeLevel("banana split", skin, 2, 1, 400, false);
    level["numberOfTypes"] = 3;
    level["splitChance"] = scaledChance(0.125, 0.8, 13);
    episode.push_back(level);
    level = makeLevel("out of moves", skin, 1, 2, 150, false);
    level["startingMoveNumber"] = outOfMovesStartingNumbers();
    episode.push_back(level);
    level = makeLevel("one and done", skin, 2, 1, 300, false);
    level["numberOfTypes"] = 5;
    // Equal limits leave no span to scale, so the chance stays at 0.1 until two bombs are on the
    // board.
    level["bombChance"] = scaledChance(0.1, 0.1, 2);
    level["bombStartsAtOne"] = true;
    episode.push_back(level);
    episode.push_back(makeLevel("pump", skin, 0, 6, 100, false));
    episode.push_back(makeLevel("hex", skin, 6, 2, 250, true));
    return episode;
}

// Returns null for a table that is not an array, an index out of range or an episode that is not
// an array, so both lookups below need only one check.
const json* findEpisode(const json& table, std::int32_t episode) {
    if (!table.is_array() || episode < 0 || static_cast<std::size_t>(episode) >= table.size())
        return nullptr;
    const json& found = table[static_cast<std::size_t>(episode)];
    return found.is_array() ? &found : nullptr;
}

} // namespace

json VentureEpisodeTable::build() {
    json table = json::array();
    table.push_back(buildEpisodeZero());
    table.push_back(buildEpisodeOne());
    return table;
}

const json& VentureEpisodeTable::getInstance() {
    // Built on the first call and never deleted, so references to it stay valid until the process
    // ends.
    static const json* const table = new json(build());
    return *table;
}

int VentureEpisodeTable::getLevelCount(const json& table, std::int32_t episode) {
    const json* levels = findEpisode(table, episode);
    return levels ? static_cast<int>(levels->size()) : 0;
}

// Returns a copy, so a caller may change its level without touching the shared table. A missing
// level gives an empty object, in which every key counts as absent.
json VentureEpisodeTable::getLevel(const json& table, std::int32_t episode, std::int32_t level) {
    const json* levels = findEpisode(table, episode);
    if (!levels || level < 0 || static_cast<std::size_t>(level) >= levels->size())
        return json::object();
    return (*levels)[static_cast<std::size_t>(level)];
}
