/*
 * Holds the classic run's rank progress in memory and moves it to and from the slot document. The
 * first getInstance loads the values, and later changes stay in the object until save copies them
 * into the run's JSON. The saved rank and the best progress have no copy here: they are read from
 * and written to the document directly. If the object outlived a replaced document, its next save
 * would put the old run's numbers into the new one.
 */
#include "game/data/RankData.h"

#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"

#include <nlohmann/json.hpp>

#include <array>

namespace {

RankData* sharedRankData = nullptr;

std::int32_t levelsToClearAt(Rank rank)
{
    static constexpr std::array<std::int32_t, 7> firstTier = {1, 2, 3, 5, 7, 9, 9};
    // A negative rank counts as outside the table, like any rank past Gold I.
    const auto index = static_cast<std::uint32_t>(rank);
    // Bronze III (2) gives 3 and Gold I (6) gives 9; Gold II (8) lies past the table and gives 3.
    // As unsigned, -1 becomes 4294967295, so one comparison covers both ends.
    return index < firstTier.size() ? firstTier[index] : 3;
}

nlohmann::json& slotDocument()
{
    return GameDataManager::getInstance()->slotSave;
}

} // namespace

RankData* RankData::getInstance()
{
    if (!sharedRankData) {
        sharedRankData = new RankData();
        sharedRankData->load();
    }
    return sharedRankData;
}

// Changes not yet saved are lost with the object, and pointers taken from getInstance earlier
// dangle. Clearing the pointer is what makes the next getInstance load again.
void RankData::destroyInstance()
{
    delete sharedRankData;
    sharedRankData = nullptr;
}

void RankData::load()
{
    const nlohmann::json& document = slotDocument();
    // The key has to be present before the const operator[] below, which cannot insert and is
    // undefined for a missing key.
    if (!document.is_object() || !document.contains(SaveKeys::classicRun)) {
        rank = Rank::BronzeI;
        levelsCleared = 0;
        // The same count levelsToClearAt gives for Bronze I; with 0, canRankUp would pass before a
        // level was cleared.
        levelsToClear = 1;
        rankProgress = 0.f;
        return;
    }
    const nlohmann::json& run = document[SaveKeys::classicRun];
    // A number off the ladder is kept as saved: every rank table answers it (shown as
    // unranked, three levels to clear), and the next save writes it back unchanged.
    rank = static_cast<Rank>(jsonMemberInt(run, SaveKeys::runRank));
    levelsCleared = jsonMemberInt(run, SaveKeys::levelsCleared);
    levelsToClear = jsonMemberInt(run, SaveKeys::levelsToClear);
    rankProgress = jsonMemberFloat(run, SaveKeys::rankProgress, 0.f);
}

void RankData::save()
{
    nlohmann::json& run = *GameDataManager::getInstance()->getClassicRun();
    run[SaveKeys::runRank] = static_cast<std::int32_t>(rank);
    run[SaveKeys::levelsCleared] = levelsCleared;
    run[SaveKeys::levelsToClear] = levelsToClear;
    run[SaveKeys::rankProgress] = static_cast<double>(rankProgress);
}

void RankData::setRank(Rank newRank)
{
    if (static_cast<std::int32_t>(rank) < static_cast<std::int32_t>(newRank))
        (*GameDataManager::getInstance()->getClassic())[SaveKeys::highestRankProgress] = 0.0;
    else
        updateHighestRankProgress(rankProgress);
    levelsToClear = levelsToClearAt(newRank);
    rank = newRank;
    levelsCleared = 0;
    rankProgress = 0.f;
}

bool RankData::canRankUp(std::int32_t, std::int32_t levelsClearedInRun) const
{
    if (rank == Rank::GoldI || rank == Rank::Diamond)
        return false;
    // Judges the count passed in, not the levelsCleared field.
    return levelsClearedInRun >= levelsToClear;
}

void RankData::updateHighestRankProgress(float progress)
{
    if (progress > getHighestRankProgress())
        (*GameDataManager::getInstance()->getClassic())[SaveKeys::highestRankProgress] = static_cast<double>(progress);
}

std::int32_t RankData::getSavedRank()
{
    // A missing or unreadable value gives 0, the same answer as a saved Bronze I.
    return jsonMemberInt(slotDocument(), SaveKeys::rank);
}

void RankData::setSavedRank(std::int32_t savedRank)
{
    nlohmann::json& document = slotDocument();
    // Setting a key on an array or a scalar would throw, so such a document is replaced, and its
    // content dropped, first.
    if (!document.is_object())
        document = nlohmann::json::object();
    document[SaveKeys::rank] = savedRank;
}

float RankData::getHighestRankProgress()
{
    const nlohmann::json& document = slotDocument();
    if (!document.is_object())
        return 0.f;
    const auto classic = document.find(SaveKeys::classic);
    return classic == document.end() ? 0.f : jsonMemberFloat(*classic, SaveKeys::highestRankProgress, 0.f);
}

// Changes the document and then has the manager save it. A RankData object already loaded keeps
// its own values.
void RankData::resetSavedRank()
{
    GameDataManager* manager = GameDataManager::getInstance();
    nlohmann::json& document = manager->slotSave;
    if (document.is_object()) {
        document.erase(SaveKeys::rank);
        const auto run = document.find(SaveKeys::classicRun);
        if (run != document.end() && run->is_object())
            run->erase(SaveKeys::score);
    }
    manager->save();
}

void RankData::setSavedRankAndPrint(std::int32_t savedRank)
{
    setSavedRank(savedRank);
    GameDataManager::getInstance()->printSlotSave();
}
