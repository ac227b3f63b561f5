// Bytes as the active slot's save file: loaded and verified at start-up, its metadata read,
// ordered against other documents, and taken again as a pending cloud copy.
#include "engine/platform/FileUtils.h"
#include "fuzz/FuzzDataFolder.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveMetadata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The folder object is built on the first call and lives until the process exits, so later inputs
// get the same path.
std::string dataFolder()
{
    static const FuzzDataFolder folder("save_slot");
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = dataFolder();
    if (folder.empty())
        return 0;
    // The folder outlives a single input, so what the last run saved is removed first; otherwise
    // the result would depend on earlier inputs as well.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove(entry.path(), error);
    engine::FileUtils::getInstance()->setWritablePath(folder);
    SettingsStore::getInstance().setFilePath(folder + "settings.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before loadSlotSave opens it.
    std::ofstream(folder + "slot0_save.json", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));

    // Dropping the old manager first makes getInstance start from a new one, with no document
    // carried over from the previous input.
    GameDataManager::destroyInstance();
    GameDataManager* manager = GameDataManager::getInstance();
    manager->loadSlotSave();

    // A copy, because slotSave is replaced further down while this one is still compared.
    const nlohmann::json loaded = manager->slotSave;
    SaveMetadata metadata;
    metadata.read(loaded);
    metadata.addMatch();
    metadata.setSaveDate("2024-03-05T14:07:09Z");
    const nlohmann::json fromDisk = GameDataManager::loadJsonFromWritablePath("slot0_save.json");
    (void)GameDataManager::isSaveNewer(loaded, fromDisk);
    (void)GameDataManager::isSaveNewer(fromDisk, loaded);
    (void)GameDataManager::isSaveNewer(loaded, nullptr);

    // The slot is emptied before the file's document is handed in as the cloud copy of slot 0. The
    // copy has to be set before it can be adopted, and the metadata is written into the adopted
    // slot before the save.
    manager->slotSave = nlohmann::json::object();
    manager->setCloudSave(0, fromDisk);
    manager->adoptCloudSave(0);
    manager->writeSaveMetadata();
    manager->save();
    GameDataManager::destroyInstance();
    return 0;
}
