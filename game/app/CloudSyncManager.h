#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {
class EventListenerCustom;
}

class AppDelegate;
class CloudRecordStore;
class iCloudManagerObjC;

// Keeps a copy of each save slot in the player's cloud database, so a player with several
// machines carries on where the newest copy left off. Whole documents win by the newer rule;
// nothing is merged. Called on the main thread, where every completion also runs.
class CloudSyncManager {
public:
    using InitializationCallback = std::function<void(int status)>;
    using FetchDone = std::function<void(bool found)>;
    using DocumentFunction = std::function<void(const nlohmann::json& document)>;

    // Made on first use over the store that --cloud-store names (or the shared default), with
    // the faults that TILVAN_CLOUD_FAULTS asks for; destroyed at exit.
    static CloudSyncManager& instance();

    explicit CloudSyncManager(std::unique_ptr<CloudRecordStore> store);
    ~CloudSyncManager();

    void initialize(InitializationCallback callback);
    bool hasSuccessfullyInitialized() const;
    bool hasFailedToInitialize() const;
    bool isInitializing() const;
    void synchronize();

    // Fetches the three slot files and settles each against its file on disk. done is called
    // with syncMutex held, so it must not call back into the manager.
    void loadSaveFilesFromCloud(void* owner, FetchDone done);
    void removeListener(void* owner);
    // The cloud copy, or null when there is none.
    void loadFile(const std::string& fileName, DocumentFunction function);
    // Uploads the document when it is newer than its cloud copy, or makes the cloud copy the
    // slot's pending save when that is newer.
    void saveToCloudAsync(const nlohmann::json& document, const std::string& fileName);

    // The names in loadedFiles, copied under the mutex: safe to read every frame.
    std::vector<std::string> getLoadedFiles() const;
    // An upload is between its fetch and the end of its save.
    bool hasUploadInFlight() const { return _uploadsInFlight > 0; }

    // The remote-notification path: fetches the active slot's cloud copy and keeps it as that
    // slot's pending save when it is newer and the slot is still active when it arrives.
    void saveDataUpdated();

    // Hooks the sync into the application: its start-up, background and closing steps, the
    // cloud's change notices and the fresh slots the save data writes.
    void connectApplication(AppDelegate& application);

    // A cloud copy's bytes as a document: null for no bytes, bytes that are not UTF-8, or text
    // that is not JSON.
    static nlohmann::json documentFromBytes(const std::optional<std::string>& bytes);
    // Compact JSON (no spaces), non-ASCII characters as UTF-8.
    static std::string bytesFromDocument(const nlohmann::json& document);

    std::unique_ptr<iCloudManagerObjC> iCloudManager;
    std::unordered_set<void*> listeners;
    std::vector<std::string> loadedFiles;
    mutable std::mutex syncMutex;

    CloudSyncManager(const CloudSyncManager&) = delete;
    CloudSyncManager& operator=(const CloudSyncManager&) = delete;

private:
    void fetchDocument(const std::string& fileName, DocumentFunction function);
    void settleSlotFetch(const std::string& fileName, void* owner, const FetchDone& done, const nlohmann::json& cloud);
    void checkUpload(nlohmann::json& copy, const std::string& fileName, const nlohmann::json& cloud);
    // The director's end is the end of the program: the worker stops there, before the main
    // loop it posts to is gone.
    void stopWithTheDirector();

    int _uploadsInFlight = 0;
    engine::EventListenerCustom* _directorResetListener = nullptr;
    // The application and the save data keep the steps and observer they were handed for as
    // long as they live, which may be longer than this manager: those calls reach it only
    // through this, which goes with it.
    std::shared_ptr<CloudSyncManager*> _self = std::make_shared<CloudSyncManager*>(this);
};
