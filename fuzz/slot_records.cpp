// Bytes as a slot document already in memory (a save or a cloud copy that parsed): every
// record accessor, the rank state built from it, the level, puzzle, skin and board reads, and
// the ranked-run settings of whatever rank it holds.
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"
#include "game/visual/SkinType.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Indices on both sides of what a document may hold: one negative, a few small ones and two
// neighbouring large ones.
constexpr int probeIndices[] = {-1, 0, 1, 3, 1023, 1024};

// The out-parameters are reused from call to call and not checked; the point is that the reads
// survive records of any JSON type. The setters come after the reads, so the reads still meet the
// input unchanged.
void readRecords(GameDataManager& manager)
{
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    for (int outer : probeIndices) {
        manager.getVentureStatus(outer, 0, a, b);
        manager.getPuzzleResult(outer, 1, a, b, c, d, e);
    }
    manager.setVentureStatus(0, 2, 1);
    manager.commitVenturePrevStatus(0, 2);
    manager.setPuzzleResult(1, 0, 2, 9, 0, 3);
    manager.commitPuzzlePrevStatus(1, 0);
    manager.isSkinUnlocked(SkinType::figura2);
    manager.setSkinUnlocked(SkinType::tilvan3, true);
}

void readBoards(GameDataManager& manager)
{
    // Index 15 is the last cell of a 4 by 4 grid and 16 the first one past it, so each mode is
    // asked inside and outside such a board.
    for (GameMode mode : {GameMode::classic, GameMode::casual, GameMode::tutorial, GameMode::explore})
        for (int index : {-1, 0, 15, 16})
            (void)manager.getSavedRunTile(index, mode);
    // The tests come before the lookup because operator[] on a mutable document throws for a
    // number or a string and inserts a null for a missing key. Without a classic run, the reader
    // below gets a null value.
    const nlohmann::json run = manager.slotSave.is_object() && manager.slotSave.contains(SaveKeys::classicRun)
                                   ? manager.slotSave[SaveKeys::classicRun]
                                   : nlohmann::json();
    (void)GameDataManager::readRunGridTile(0, run);
    // This run is const, and operator[] on a const object requires the key to exist, hence the
    // contains test.
    if (run.is_object() && run.contains(SaveKeys::grid))
        (void)GameDataManager::readTileRecord(run[SaveKeys::grid], 1);
    // Written last, since it puts a grid into the slot that the reads above are meant to find as
    // the input left it.
    manager.saveRunGrid([](int i, int j) { return TileSaveRecord{i, j, 0, 2, -1, 0, 0}; }, 4, 4, GameMode::casual);
}

void readRanks(GameDataManager& manager)
{
    // The rank state is a singleton, so one left from before is dropped and a new one built while
    // the slot holds this input.
    RankData::destroyInstance();
    RankData* data = RankData::getInstance();
    (void)data->canRankUp(1, data->levelsCleared);
    (void)makeRankGameSettings(data->rank, true);
    (void)makeRankGameSettings(static_cast<Rank>(RankData::getSavedRank()), false);
    (void)getRankName(data->rank);
    (void)getDefaultNumberOfTypes();
    (void)RankData::getHighestRankProgress();
    // From here on the slot is written to, so the caller puts the document back afterwards.
    data->setRank(nextRankInTier(data->rank));
    data->save();
    (*manager.getClassicRankRecord(data->rank))["runs"] = 1;
    RankData::destroyInstance();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    GameDataManager& manager = *GameDataManager::getInstance();
    manager.slotSave = document;
    readRanks(manager);
    // readRanks has saved a new rank into the slot, so the input is restored before the next
    // reads.
    manager.slotSave = document;
    for (const char* name : {"seenTempoInfo", "usedUndo", "tempoTrackCount"}) {
        (void)manager.getPlayerStat(name);
        // The read comes first, so it sees the stat as the document has it; the increment then has
        // to cope with that same value.
        manager.incrementPlayerStat(name);
    }
    manager.getTrackRecord("vesk1");
    manager.getCasualRankRecord(Rank::Diamond);
    manager.getTutorialRun();
    readRecords(manager);
    // The setters in readRecords have changed the slot, and the boards should be read from the
    // input.
    manager.slotSave = document;
    readBoards(manager);
    // The manager is kept between inputs, so the slot is left as an empty object and not as this
    // document.
    manager.slotSave = nlohmann::json::object();
    return 0;
}
