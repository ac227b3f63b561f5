// Bytes as the four files the start-up road reads: the local document and the three slot
// files, separated by NUL bytes. They go through the intro's reads (splash marker, slot load,
// track unlock), the splash's restore test, the slot choice of a new device and the settings
// step; the local document is also taken as whatever JSON value it parses to.
#include "engine/platform/FileUtils.h"
#include "fuzz/FuzzDataFolder.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/scenes/StartUpSaves.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string dataFolder()
{
    static const FuzzDataFolder folder("startup_saves");
    return folder.path;
}

std::array<std::string, 4> splitFiles(const uint8_t* data, size_t size)
{
    std::array<std::string, 4> files;
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part + 1 < files.size())
            ++part;
        else
            files[part] += static_cast<char>(data[i]);
    }
    return files;
}

void runTheRoad(GameDataManager& manager)
{
    manager.loadLocalSave();
    (void)readSeenArcadeSplash(manager.localSave);
    manager.loadSlotSave();
    unlockFirstTrack(manager);
    (void)isRestoreCandidate(manager.localSave, manager.slotSave);
    markArcadeSplashSeen(manager.localSave);
    chooseSlotOnNewDevice(manager);
    manager.reloadIfDiskNewer();
    (void)readSlotSettings(manager.slotSave);
    (void)readTutorialComplete(manager.slotSave);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = dataFolder();
    if (folder.empty())
        return 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove_all(entry.path(), error);
    engine::FileUtils::getInstance()->setWritablePath(folder);
    SettingsStore::getInstance().setFilePath(folder + "settings.json");
    const std::array<std::string, 4> files = splitFiles(data, size);
    const char* const names[] = {"local_save.json", "slot0_save.json", "slot1_save.json", "slot2_save.json"};
    for (size_t i = 0; i < files.size(); ++i)
        std::ofstream(folder + names[i], std::ios::binary) << files[i];

    GameDataManager::destroyInstance();
    GameDataManager* manager = GameDataManager::getInstance();
    runTheRoad(*manager);

    // The local document as any value at all, as the splash may meet it in memory.
    nlohmann::json local = nlohmann::json::parse(files[0], nullptr, false);
    if (!local.is_discarded()) {
        manager->localSave = local;
        (void)readSeenArcadeSplash(manager->localSave);
        (void)isRestoreCandidate(manager->localSave, manager->slotSave);
        markArcadeSplashSeen(manager->localSave);
        manager->localSave = local;
        chooseSlotOnNewDevice(*manager);
    }
    GameDataManager::destroyInstance();
    return 0;
}
