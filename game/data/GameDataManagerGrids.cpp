// Boards as tile records: the saved run of a mode (continued later) and undo snapshots.
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"

namespace {

// Defaults of a member missing from a saved record: a whole tile of no kind.
constexpr std::int32_t noTileType = 15;
constexpr std::int32_t wholeTileSplitLayout = -1;

const std::string& runKeyOf(GameMode mode)
{
    switch (mode) {
    case GameMode::casual: return SaveKeys::casualRun;
    case GameMode::tutorial: return SaveKeys::tutorialRun;
    default: return SaveKeys::classicRun;
    }
}

nlohmann::json toJson(const TileSaveRecord& record)
{
    return {
        {SaveKeys::type, record.type},
        {SaveKeys::splitType, record.splitType},
        {SaveKeys::splitLayout, record.splitLayout},
        {SaveKeys::number, record.number},
        {SaveKeys::firstBlockedDirection, record.firstBlockedDirection},
        {SaveKeys::specialType, record.specialType},
        {SaveKeys::connectionDirection, record.connectionDirection},
    };
}

// A member that is missing or not a number takes its default; an entry that is not an object
// (a gap in the array) reads as all defaults.
TileSaveRecord fromJson(const nlohmann::json& entry)
{
    TileSaveRecord record;
    record.type = jsonMemberInt(entry, SaveKeys::type, noTileType);
    record.splitType = jsonMemberInt(entry, SaveKeys::splitType, noTileType);
    record.splitLayout = jsonMemberInt(entry, SaveKeys::splitLayout, wholeTileSplitLayout);
    record.number = jsonMemberInt(entry, SaveKeys::number, 2);
    record.firstBlockedDirection = jsonMemberInt(entry, SaveKeys::firstBlockedDirection, -1);
    record.specialType = jsonMemberInt(entry, SaveKeys::specialType, 0);
    record.connectionDirection = jsonMemberInt(entry, SaveKeys::connectionDirection, 0);
    return record;
}

const nlohmann::json* elementAt(const nlohmann::json& array, int index)
{
    if (!array.is_array() || index < 0 || static_cast<std::size_t>(index) >= array.size())
        return nullptr;
    return &array[static_cast<std::size_t>(index)];
}

} // namespace

void GameDataManager::saveRunGrid(const TileRecordSource& tiles, int a, int b, GameMode mode)
{
    nlohmann::json* run = getSection(runKeyOf(mode));
    (*run)[SaveKeys::grid] = serializeGrid(tiles, a, b);
}

TileSaveRecord GameDataManager::getSavedRunTile(int index, GameMode mode)
{
    if (!slotSave.is_object())
        return {};
    const auto run = slotSave.find(runKeyOf(mode));
    return run == slotSave.end() ? TileSaveRecord{} : readRunGridTile(index, *run);
}

TileSaveRecord GameDataManager::readRunGridTile(int index, const nlohmann::json& run)
{
    if (!run.is_object())
        return {};
    const auto grid = run.find(SaveKeys::grid);
    if (grid == run.end())
        return {};
    const nlohmann::json* entry = elementAt(*grid, index);
    return entry ? fromJson(*entry) : TileSaveRecord{};
}

nlohmann::json GameDataManager::serializeGrid(const TileRecordSource& tiles, int a, int b)
{
    nlohmann::json grid = nlohmann::json::array();
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j)
            grid.push_back(toJson(tiles(i, j)));
    return grid;
}

TileSaveRecord GameDataManager::readTileRecord(const nlohmann::json& records, int index)
{
    // Snapshots are written whole by serializeGrid; a damaged one reads like a saved board.
    const nlohmann::json* entry = elementAt(records, index);
    return entry ? fromJson(*entry) : TileSaveRecord{};
}
