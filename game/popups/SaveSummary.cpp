/*
 * Turns a save document into the plain values a card shows, and those values into bar shares and
 * text. read takes everything it needs from the JSON, going through objectMember for nested
 * objects; slotFill and classicFill then work from the stored numbers without the document.
 */
#include "game/popups/SaveSummary.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/app/IOSUtilities.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/popups/StatLines.h"
#include "game/visual/SkinCatalogue.h"

namespace {

// Static because objectMember returns it by reference, so it has to outlive the call.
const nlohmann::json& emptyObject()
{
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

// The result may point into document and is usable only while that lives. A member of another
// type, such as an array, gives the empty object.
const nlohmann::json& objectMember(const nlohmann::json& document, const std::string& key)
{
    if (!document.is_object())
        return emptyObject();
    const auto found = document.find(key);
    return found != document.end() && found->is_object() ? *found : emptyObject();
}

SkinType skinOf(const nlohmann::json& document)
{
    const SkinType skin = skinTypeFromId(jsonMemberString(document, SaveKeys::selectedSkin));
    const auto value = static_cast<std::int32_t>(skin);
    // Values outside the range, such as -1 or 13, become skin 0.
    return value >= 0 && value <= 12 ? skin : static_cast<SkinType>(0);
}

} // namespace

SaveSummary SaveSummary::read(const nlohmann::json& document)
{
    SaveSummary summary;
    if (!document.is_object() || document.empty())
        return summary;
    summary.inUse = jsonMemberBool(document, SaveKeys::tutorialComplete, false);
    // Only the key's presence counts: a run stored as null sets this, though its values below read
    // as defaults.
    summary.hasRun = document.contains(SaveKeys::classicRun);
    summary.skin = skinOf(document);
    summary.saveDate = jsonMemberString(document, SaveKeys::saveDate);
    summary.bestTempo = jsonMemberInt(objectMember(document, SaveKeys::tempo), SaveKeys::highScore);
    summary.bestClassic = jsonMemberInt(objectMember(document, SaveKeys::classic), SaveKeys::highScore);

    const nlohmann::json& run = objectMember(document, SaveKeys::classicRun);
    summary.score = jsonMemberInt(run, SaveKeys::score);
    summary.rank = jsonMemberInt(run, SaveKeys::rank);
    summary.clearCounter = jsonMemberInt(run, SaveKeys::clearCounter);
    summary.clearsToNextSpecial = jsonMemberInt(run, SaveKeys::clearsToNextSpecial);
    summary.levelsToClear = jsonMemberInt(run, SaveKeys::levelsToClear);
    summary.levelsCleared = jsonMemberInt(run, SaveKeys::levelsCleared);
    summary.specialsCompleted = jsonMemberInt(run, SaveKeys::specialsCompleted);
    // With specialsCompleted absent too, displayLevel gives 0 - 2 + 3 = 1.
    summary.startingLevel = jsonMemberInt(run, SaveKeys::startingLevel, 2);
    for (int cell = 0; cell < 16; ++cell)
        summary.grid[static_cast<std::size_t>(cell)] = GameDataManager::readRunGridTile(cell, run);
    return summary;
}

float SaveSummary::slotFill() const
{
    const Rank next = nextRank(static_cast<Rank>(rank));
    // 7 and 11 follow the tops of the two tiers, Gold I and Diamond.
    if (next == static_cast<Rank>(7) || next == static_cast<Rank>(11))
        return 1.0f;
    // 0 / 0 is not a number, and std::min then returns its first argument, so swapping the two
    // would turn that into 1.
    const double special =
        std::min(static_cast<double>(clearCounter) / static_cast<double>(clearsToNextSpecial), 1.0);
    // With 2 of 4 levels cleared and the special at 5 of 10, this is (2 + 0.45) / 4 = 0.6125.
    const double fill = (static_cast<double>(levelsCleared) + 0.9 * special) / static_cast<double>(levelsToClear);
    return fill > 1.0 ? 1.0f : static_cast<float>(fill);
}

float SaveSummary::classicFill() const
{
    // 3 of 4 gives 0.75 and 9 of 4 is cut to 1; 0 of 0 stays not a number.
    const double share = static_cast<double>(clearCounter) / static_cast<double>(clearsToNextSpecial);
    return static_cast<float>(std::min(share, 1.0));
}

std::string SaveSummary::statLine(const std::string& text, std::int64_t value)
{
    return StatLines::line(text, std::to_string(value));
}

std::string SaveSummary::formatDate(const std::string& timestamp, const std::string& language)
{
    std::string date = IOSUtilities::formatDateForLocale(timestamp, language);
    // The three bytes are one UTF-8 character, so they are replaced as a unit.
    replaceAll(date, "\xE2\x80\xAF", " ");
    return date;
}
