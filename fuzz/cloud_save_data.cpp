// Bytes as the "SaveData" of every cloud copy: turned into documents and settled against the
// slot files at start-up, then met by an upload. Nothing may crash, a copy that is not newer
// than its slot file leaves the file byte for byte as it was, and a newer one is written
// signed for its slot.
#include "engine/base/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "fuzz/FuzzDataFolder.h"
#include "game/app/CloudRecordStore.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/SettingsStore.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/data/GameDataManager.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Every record holds the bytes of the current run.
class BytesStore : public CloudRecordStore {
public:
    // The lock pairs with the one in fetchRecord, so a fetch on another thread sees either the
    // previous input's bytes or the new ones, not a half-moved string.
    void setBytes(std::string bytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = std::move(bytes);
    }
    Error fetchZone(const std::string&) override { return Error::none; }
    Error saveZone(const std::string&) override { return Error::none; }
    Error saveSubscription(const Subscription&) override { return Error::none; }
    // The record name is echoed back but picks nothing: whichever slot is asked for, the answer
    // carries the same bytes and change tag.
    Error fetchRecord(const std::string&, const std::string& recordName, Record& record) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        record = Record{"GameSave", recordName, current, "1"};
        return Error::none;
    }
    // Accepts the upload without keeping it, so a later fetch still returns the input's bytes, not
    // what was saved.
    Error saveRecord(const std::string&, Record& record) override
    {
        record.changeTag = "1";
        return Error::none;
    }
    bool takeForeignChange(const std::string&) override { return false; }

private:
    std::mutex mutex;
    std::string current;
};

// Members are destroyed in reverse order, so the cloud manager goes before the folder is deleted.
struct Harness {
    Harness()
    {
        // Completions are run here, on the fuzzing thread, as the main thread would run them.
        engine::AsyncTaskPool::setMainThreadPoster([](std::function<void()>) {});
        // The raw pointer must be taken before the move empties owned. It is usable only while the
        // cloud manager keeps the store alive.
        auto owned = std::make_unique<BytesStore>();
        store = owned.get();
        cloud = std::make_unique<CloudSyncManager>(std::move(owned));
    }
    FuzzDataFolder folder{"cloud_save_data"};
    BytesStore* store = nullptr;
    std::unique_ptr<CloudSyncManager> cloud;
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

// A file that can't be opened reads as an empty string, the same as an empty file. Slot 1 relies
// on this, as no file is written for it.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs completions on the calling thread, so a condition may read plain locals that they change.
// There is no timeout: a condition that never comes true shows up as a hang.
void runCompletionsUntil(const std::function<bool()>& condition)
{
    while (!condition()) {
        harness().cloud->iCloudManager->runCompletions();
        std::this_thread::yield();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& run = harness();
    const std::string& folder = run.folder.path;
    if (folder.empty())
        return 0;
    std::error_code error;
    // The folder outlives each input, so files left by the previous one must go before the slots
    // are set up.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove_all(entry.path(), error);
    engine::FileUtils::getInstance()->setWritablePath(folder);
    SettingsStore::getInstance().setFilePath(folder + "settings.json");
    GameDataManager::destroyInstance();
    GameDataManager* manager = GameDataManager::getInstance();

    // Slot 0 has played a while, slot 1 was never played, slot 2 counts only its saves.
    nlohmann::json played = {{"lifetimeMatches", 5}, {"saveChanges", 1}};
    nlohmann::json counted = {{"saveChanges", 3}};
    GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(0), played, true);
    GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(2), counted, true);
    std::array<nlohmann::json, 3> before;
    std::array<std::string, 3> bytesBefore;
    // Taken before the cloud load, which may rewrite the files: the parsed form decides which side
    // is newer, the raw bytes prove that a file was left alone.
    for (int slot = 0; slot < 3; ++slot) {
        before[slot] = GameDataManager::loadJsonFromWritablePath(GameDataManager::getSlotFileName(slot));
        bytesBefore[slot] = contentOf(folder + GameDataManager::getSlotFileName(slot));
    }

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    run.store->setBytes(bytes);
    // The harness is shared by all inputs, so start-up is needed only until it has succeeded once.
    if (!run.cloud->hasSuccessfullyInitialized()) {
        run.cloud->initialize({});
        runCompletionsUntil([&] { return run.cloud->hasSuccessfullyInitialized(); });
    }
    // The address of owner serves as the listener's key. The callback holds a reference to
    // settled, a local, so the listener is removed before this function returns.
    int owner = 0;
    int settled = 0;
    run.cloud->loadSaveFilesFromCloud(&owner, [&settled](bool) { ++settled; });
    runCompletionsUntil([&] { return settled == 3; });
    run.cloud->removeListener(&owner);

    const nlohmann::json copy = CloudSyncManager::documentFromBytes(bytes);
    for (int slot = 0; slot < 3; ++slot) {
        const std::string name = GameDataManager::getSlotFileName(slot);
        // Compared with the earlier snapshot, since the file itself may already hold the copy.
        if (!GameDataManager::isSaveNewer(copy, before[slot])) {
            if (contentOf(folder + name) != bytesBefore[slot] || manager->hasCloudSave(slot))
                std::abort();
            continue;
        }
        nlohmann::json written = GameDataManager::loadJsonFromWritablePath(name);
        // The check gets the slot's file name along with the document, and a true result fails the
        // run.
        if (!manager->hasCloudSave(slot) || GameDataManager::verifyAndMark(written, name))
            std::abort();
    }

    manager->loadSlotSave();
    run.cloud->saveToCloudAsync(manager->slotSave, GameDataManager::getSlotFileName(0));
    // Waits for the upload to finish before the data manager is destroyed and the next input swaps
    // the store's bytes.
    runCompletionsUntil([&] { return !run.cloud->hasUploadInFlight(); });
    GameDataManager::destroyInstance();
    return 0;
}
