/*
 * Finds the title to show for a leaderboard or achievement from the last part of its identifier.
 * That name is looked up first among the ranks, whose titles are put together from two texts, then
 * among the fixed titles, some of which have a track name filled in. Each path falls back to the
 * English title it was given when a text comes back empty.
 */
#include "game/app/GameCenterTitles.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"

namespace {

// The tracks go by their numbered names in these titles, as in the English ones; a name reads
// the same in every language.
struct TitleRow {
    const char* name;
    const char* key;
    // Null for a text without a placeholder; otherwise the words that replace "[x]" in it.
    const char* trackName;
};

// Rows are matched by exact name, and several may share one text key and differ in the track name
// alone. No name here also stands in kRanks, so the order of the two lookups does not matter.
const TitleRow kTitles[] = {
    {"classicHighScore", TextKeys::leaderboard_classicHighScore, nullptr},
    {"tempoHighScore", TextKeys::leaderboard_tempoHighScore, nullptr},
    {"freeplayDaily", TextKeys::leaderboard_freeplayDaily, nullptr},
    {"casualDaily", TextKeys::leaderboard_casualDaily, nullptr},
    {"tempoInfiniteVesk1", TextKeys::leaderboard_tempoInfiniteX, "Vesk I"},
    {"tempoInfiniteVesk2", TextKeys::leaderboard_tempoInfiniteX, "Vesk II"},
    {"tempoInfiniteTandril2", TextKeys::leaderboard_tempoInfiniteX, "Tandril II"},
    {"tempoInfiniteVesk3", TextKeys::leaderboard_tempoInfiniteX, "Vesk III"},
    {"mysteryMatch", TextKeys::achievement_mysteryMatch, nullptr},
    {"completeTutorial", TextKeys::achievement_firstSteps, nullptr},
    {"arcadeFTUX", TextKeys::achievement_intoTheArcade, nullptr},
    {"clearWholeBoard", TextKeys::achievement_cleanSweep, nullptr},
    {"undoMysteryMatch", TextKeys::achievement_secondThoughts, nullptr},
    {"completeVesk1Finite", TextKeys::achievement_trackXComplete, "Vesk I"},
    {"completeVesk2Finite", TextKeys::achievement_trackXComplete, "Vesk II"},
    {"completeTandril1Finite", TextKeys::achievement_trackXComplete, "Tandril I"},
    {"completeTandril2Finite", TextKeys::achievement_trackXComplete, "Tandril II"},
    {"completeQuillon1Finite", TextKeys::achievement_trackXComplete, "Quillon I"},
    {"completeVesk3Finite", TextKeys::achievement_trackXComplete, "Vesk III"},
    {"completeAnyZenTrack", TextKeys::achievement_zenMaster, nullptr},
};

// A rank's tier and numeral, joined as the rank screens join them. The Gold I achievement
// keeps its numeral, though the rank screens call that rank by its tier alone.
struct RankRow {
    const char* name;
    const char* tierKey;
    const char* numeralKey;
};

const RankRow kRanks[] = {
    {"bronzeI", TextKeys::rank_bronze, TextKeys::rank_1}, {"bronzeII", TextKeys::rank_bronze, TextKeys::rank_2},
    {"bronzeIII", TextKeys::rank_bronze, TextKeys::rank_3}, {"silverI", TextKeys::rank_silver, TextKeys::rank_1},
    {"silverII", TextKeys::rank_silver, TextKeys::rank_2}, {"silverIII", TextKeys::rank_silver, TextKeys::rank_3},
    {"goldI", TextKeys::rank_gold, TextKeys::rank_1},
};

// The rank words are written as they sit inside a line ("bronze"); a title starts with a
// capital, in whatever script has one.
std::string withCapitalFirst(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t end = 0;
    UChar32 first = 0;
    // Reads one whole code point and moves `end` past it, so a letter of several bytes is not cut.
    // Malformed UTF-8 gives a negative value and the text is returned as it was. The text must not
    // be empty, which rankTitle() checks first.
    U8_NEXT(bytes, end, length, first);
    if (first < 0)
        return text;
    std::uint8_t capital[U8_MAX_LENGTH];
    std::int32_t capitalLength = 0;
    UBool failed = false;
    // Encoded afresh because the capital can take a different number of bytes than the small
    // letter. For "bronze", `end` is 1 and the result is "B" followed by "ronze"; a character
    // without case comes back unchanged.
    U8_APPEND(capital, capitalLength, U8_MAX_LENGTH, u_totitle(first), failed);
    if (failed)
        return text;
    return std::string(reinterpret_cast<const char*>(capital), static_cast<std::size_t>(capitalLength)) +
           text.substr(static_cast<std::size_t>(end));
}

std::string rankTitle(const RankRow& row, const std::string& englishTitle)
{
    const LocManager* texts = LocManager::getInstance();
    const std::string tier = texts->getText(row.tierKey, "");
    const std::string numeral = texts->getText(row.numeralKey, "");
    // The empty default passed to getText() marks a missing text. Both halves are required, so a
    // title never mixes a translated tier with a missing numeral.
    if (tier.empty() || numeral.empty())
        return englishTitle;
    return withCapitalFirst(tier) + " " + numeral;
}

} // namespace

std::string GameCenterTitles::localised(const std::string& identifier, const std::string& englishTitle)
{
    // Without a dot rfind() gives npos, and npos + 1 wraps to 0, so the whole identifier is the
    // name. With dots, "a.b.goldI" gives "goldI".
    const std::string name = identifier.substr(identifier.rfind('.') + 1);
    for (const RankRow& row : kRanks)
        if (name == row.name)
            return rankTitle(row, englishTitle);
    for (const TitleRow& row : kTitles) {
        if (name != row.name)
            continue;
        const std::string text = LocManager::getInstance()->getText(row.key, "");
        if (text.empty())
            return englishTitle;
        // For completeVesk1Finite, "[x]" in the shared text becomes "Vesk I".
        return row.trackName != nullptr ? replacePlaceholder(text, "[x]", row.trackName) : text;
    }
    return englishTitle;
}
