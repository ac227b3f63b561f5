// The player's lasting records in the slot document: statistics, the mode, rank and track
// records, and the explore, puzzle and skin progress.
#include "game/data/GameDataManager.h"

#include "engine/platform/Log.h"
#include "game/data/JsonIntegers.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/visual/SkinCatalogue.h"

#include <limits>

namespace {

// A record index comes from a save or a scene; past the limit the game would pad thousands of
// nulls into the save for nothing.
bool validRecordIndex(int index)
{
    // Both ends are included: 1023 is accepted, 1024 is not.
    return index >= 0 && index <= GameDataManager::maxRecordIndex;
}

// A member of a record, or of no record, that is missing or not a number reads as 0.
int memberOf(const nlohmann::json* record, const std::string& key)
{
    return record ? jsonMemberInt(*record, key, 0) : 0;
}

// Element `index` of the array, null elements filling any gap.
nlohmann::json& paddedElement(nlohmann::json& array, int index)
{
    // Index 5 in an array of 2 resizes it to 6, leaving elements 2 to 5 null. Growing can move the
    // elements, so references taken into this array earlier must not be used afterwards. The array
    // kind has to be ensured first.
    if (static_cast<int>(array.size()) <= index)
        array.get_ref<nlohmann::json::array_t&>().resize(static_cast<std::size_t>(index) + 1);
    return array[static_cast<std::size_t>(index)];
}

// Every caller indexes the value as the kind it expects; anything else would abort it. Null is
// simply absent and is made without a word.
nlohmann::json& ensureKind(nlohmann::json& value, nlohmann::json::value_t kind, const std::string& where)
{
    // A value of the right kind is returned untouched. Otherwise it is replaced in place, so the
    // reference stays good but the old content is lost: a number where an array belongs is logged
    // and becomes an empty array.
    if (value.type() == kind)
        return value;
    const bool object = kind == nlohmann::json::value_t::object;
    if (!value.is_null())
        engine::printLog("Save data: %s holds %s instead of %s; it starts again empty", where.c_str(),
                         value.type_name(), object ? "an object" : "an array");
    value = object ? nlohmann::json::object() : nlohmann::json::array();
    return value;
}

nlohmann::json& asObjectDocument(nlohmann::json& document)
{
    return ensureKind(document, nlohmann::json::value_t::object, "the slot document");
}

std::string quoted(const std::string& key)
{
    return "\"" + key + "\"";
}

} // namespace

// --- sections and children ---

nlohmann::json* GameDataManager::getSection(const std::string& key)
{
    // The pointer leads into slotSave itself, so writes through it are what the next save stores.
    // Object members sit in map nodes, so adding other keys does not move them.
    return getChild(asObjectDocument(slotSave), key);
}

nlohmann::json* GameDataManager::getChild(nlohmann::json& parent, const std::string& key)
{
    // Indexing a number, string or array by key would throw, so such a parent is first replaced by
    // an empty object, without a message.
    if (!parent.is_object())
        parent = nlohmann::json::object();
    // Indexing inserts null for a missing key, which ensureKind then turns into an empty object.
    nlohmann::json& member = ensureKind(parent[key], nlohmann::json::value_t::object, quoted(key));
    return &member;
}

// These getters write as well: asking for a section that is missing adds it to the document, even
// if the caller only reads.
nlohmann::json* GameDataManager::getClassicRun() { return getSection(SaveKeys::classicRun); }
nlohmann::json* GameDataManager::getCasualRun() { return getSection(SaveKeys::casualRun); }
nlohmann::json* GameDataManager::getTutorialRun() { return getSection(SaveKeys::tutorialRun); }
nlohmann::json* GameDataManager::getClassic() { return getSection(SaveKeys::classic); }
nlohmann::json* GameDataManager::getTempo() { return getSection(SaveKeys::tempo); }
nlohmann::json* GameDataManager::getCasual() { return getSection(SaveKeys::casual); }
nlohmann::json* GameDataManager::getSkins() { return getSection(SaveKeys::skins); }

nlohmann::json* GameDataManager::getTracks()
{
    return getChild(*getTempo(), SaveKeys::tracks);
}

nlohmann::json* GameDataManager::getTrackRecord(const std::string& trackKey)
{
    // Creates the whole path if needed: the tempo section, its tracks, then the object for this
    // key.
    return getChild(*getTracks(), trackKey);
}

nlohmann::json* GameDataManager::getClassicRanks()
{
    return getChild(*getClassic(), SaveKeys::ranks);
}

nlohmann::json* GameDataManager::getCasualRanks()
{
    return getChild(*getCasual(), SaveKeys::ranks);
}

nlohmann::json* GameDataManager::getClassicRankRecord(Rank rank)
{
    // The rank's name is the key in the save, so changing a name would leave the existing record
    // unread under the old one.
    return getChild(*getClassicRanks(), getRankName(rank));
}

nlohmann::json* GameDataManager::getCasualRankRecord(Rank rank)
{
    return getChild(*getCasualRanks(), getRankName(rank));
}

// --- player statistics ---

nlohmann::json* GameDataManager::getPlayerStats()
{
    // Has to be checked before getSection, which creates the object and would hide that it was
    // missing. Existing statistics that merely lack the track count do not receive the 4.
    const bool created = !slotSave.is_object() || !slotSave.contains(SaveKeys::playerStats) ||
                         !slotSave[SaveKeys::playerStats].is_object();
    nlohmann::json* stats = getSection(SaveKeys::playerStats);
    if (created)
        (*stats)[SaveKeys::tempoTrackCount] = 4;
    return stats;
}

int GameDataManager::getPlayerStat(const std::string& name)
{
    return jsonMemberInt(*getPlayerStats(), name, 0);
}

void GameDataManager::incrementPlayerStat(const std::string& name)
{
    // A missing or non-numeric statistic reads as 0 and so becomes 1. The cap avoids signed
    // overflow, which is undefined.
    const int count = getPlayerStat(name);
    (*getPlayerStats())[name] = count == std::numeric_limits<int>::max() ? count : count + 1;
}

void GameDataManager::resetPlayerStat(const std::string& name)
{
    (*getPlayerStats())[name] = 0;
}

// --- explore and puzzle records ---

nlohmann::json* GameDataManager::getLevelRecord(const std::string& sectionKey, int outer, int inner)
{
    // Both indices are checked before anything is touched, so a refused call leaves the document
    // unchanged.
    if (!validRecordIndex(outer) || !validRecordIndex(inner)) {
        engine::printLog("Save data: no \"%s\" record [%d][%d]; indices run from 0 to %d", sectionKey.c_str(), outer,
                         inner, maxRecordIndex);
        return nullptr;
    }
    // Each level is given its kind and length before the next is entered. Record [2][3] in an
    // empty document makes a section of 3 elements, the first two null, whose last is a row of 4,
    // the first three null, ending in an empty object.
    nlohmann::json& section =
        ensureKind(asObjectDocument(slotSave)[sectionKey], nlohmann::json::value_t::array, quoted(sectionKey));
    nlohmann::json& row = ensureKind(paddedElement(section, outer), nlohmann::json::value_t::array,
                                     quoted(sectionKey) + " row " + std::to_string(outer));
    nlohmann::json& cell = ensureKind(paddedElement(row, inner), nlohmann::json::value_t::object,
                                      quoted(sectionKey) + " record [" + std::to_string(outer) + "][" +
                                          std::to_string(inner) + "]");
    // A later call that lengthens the same row can move its records, so fetch the pointer again
    // after asking for another one.
    return &cell;
}

void GameDataManager::setVentureStatus(int episode, int level, int status)
{
    // The old status has to be copied before it is overwritten: after 1, setting 2 stores previous
    // 1 and status 2. Setting 2 once more makes both 2.
    nlohmann::json* record = getLevelRecord(SaveKeys::venture, episode, level);
    if (!record)
        return;
    (*record)[SaveKeys::prevStatus] = memberOf(record, SaveKeys::status);
    (*record)[SaveKeys::status] = status;
}

void GameDataManager::commitVenturePrevStatus(int episode, int level)
{
    // Makes both values equal, so getVentureStatus reports no change until another status is set.
    nlohmann::json* record = getLevelRecord(SaveKeys::venture, episode, level);
    if (record)
        (*record)[SaveKeys::prevStatus] = memberOf(record, SaveKeys::status);
}

void GameDataManager::getVentureStatus(int episode, int level, int& prevStatus, int& status)
{
    // Reading a valid index creates its record if needed. Both outputs are assigned even when
    // there is no record.
    const nlohmann::json* record = getLevelRecord(SaveKeys::venture, episode, level);
    prevStatus = memberOf(record, SaveKeys::prevStatus);
    status = memberOf(record, SaveKeys::status);
}

void GameDataManager::setPuzzleResult(int pack, int puzzle, int status, int moves, int seconds, int stars)
{
    // The new result replaces the stored one without comparison, so a caller that wants to keep
    // the better moves, time or stars must decide that beforehand.
    nlohmann::json* record = getLevelRecord(SaveKeys::puzzles, pack, puzzle);
    if (!record)
        return;
    (*record)[SaveKeys::prevStatus] = memberOf(record, SaveKeys::status);
    (*record)[SaveKeys::status] = status;
    (*record)[SaveKeys::moves] = moves;
    (*record)[SaveKeys::seconds] = seconds;
    (*record)[SaveKeys::stars] = stars;
}

void GameDataManager::getPuzzleResult(int pack, int puzzle, int& status, int& prevStatus, int& moves, int& seconds,
                                      int& stars)
{
    // The status comes before the previous status here, the reverse of getVentureStatus. All
    // outputs are int references, so the compiler cannot notice a swap.
    const nlohmann::json* record = getLevelRecord(SaveKeys::puzzles, pack, puzzle);
    status = memberOf(record, SaveKeys::status);
    prevStatus = memberOf(record, SaveKeys::prevStatus);
    moves = memberOf(record, SaveKeys::moves);
    seconds = memberOf(record, SaveKeys::seconds);
    stars = memberOf(record, SaveKeys::stars);
}

void GameDataManager::commitPuzzlePrevStatus(int pack, int puzzle)
{
    // Moves, seconds and stars stay as they are.
    nlohmann::json* record = getLevelRecord(SaveKeys::puzzles, pack, puzzle);
    if (record)
        (*record)[SaveKeys::prevStatus] = memberOf(record, SaveKeys::status);
}

// --- skins ---

nlohmann::json* GameDataManager::getSkinRecord(const std::string& skinId)
{
    // Skins are keyed by their text id rather than by the enum's number, so reordering SkinType
    // does not by itself shift saved unlocks.
    return getChild(*getSkins(), skinId);
}

void GameDataManager::setSkinUnlocked(SkinType skin, bool unlocked)
{
    (*getSkinRecord(getSkinInfo(skin).id))[SaveKeys::unlocked] = unlocked;
}

bool GameDataManager::isSkinUnlocked(SkinType skin)
{
    // Asking about a skin with no record adds an empty one, which reads as locked.
    const nlohmann::json& record = *getSkinRecord(getSkinInfo(skin).id);
    const auto unlocked = record.find(SaveKeys::unlocked);
    // The kind is tested first because get<bool> throws on other kinds; a stored number 1
    // therefore counts as locked.
    return unlocked != record.end() && unlocked->is_boolean() && unlocked->get<bool>();
}
