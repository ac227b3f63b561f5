#pragma once

#include "game/app/CloudRecordStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

// The bridge to the player's cloud database: prepares the zone "GameSaves" and the change
// subscription, fetches one record's "SaveData" by file name and saves bytes under a file name.
// Called on the main thread only. The store is worked on one worker thread; every completion
// runs back on the main thread, through the scheduler's queue of posted functions (or earlier,
// from runCompletions). A fetch or save made before initialisation succeeded answers at once.
class iCloudManagerObjC {
public:
    using Error = CloudRecordStore::Error;
    // 0 failed, 1 ready (just now or already), 2 an initialisation is already under way.
    using InitializationHandler = std::function<void(int status)>;
    // The record's bytes; nothing when there is no record, no such field, or a failure.
    using DataHandler = std::function<void(const std::optional<std::string>& data)>;
    using SaveHandler = std::function<void(Error error)>;

    static constexpr const char* zoneName = "GameSaves";
    static constexpr const char* recordType = "GameSave";
    static constexpr const char* subscriptionId = "saveChanges";
    static constexpr const char* subscriptionFlag = "didCreateSaveSubscription";

    explicit iCloudManagerObjC(std::unique_ptr<CloudRecordStore> store);
    // Stops the worker as stop() does.
    ~iCloudManagerObjC();

    void initializeWithCompletionHandler(InitializationHandler handler);
    bool hasSuccessfullyInitialized() const { return _successfullyInitialized; }
    bool hasFailedToInitialize() const { return _failedToInitialize; }
    bool isInitializing() const { return _initializing; }
    // The settings store writes every change through, so there is nothing to push.
    void synchronize() {}

    void loadFileFromiCloud(const std::string& fileName, DataHandler handler);
    // Errors end quietly; the handler, when given, learns how the save ended.
    void saveDataToiCloudWithData(const std::string& data, const std::string& fileName, SaveHandler handler = {});

    // Starts watching the store for records that another copy saves while the subscription
    // exists; onChange is called on the worker thread. Answers an error text, empty when the
    // watch stands.
    std::string watchForChanges(std::function<void()> onChange);

    // Runs the completions that have arrived, on the calling (main) thread, without waiting
    // for the next frame.
    void runCompletions();
    // Stops the worker for good and leaves the store: its call under way is cut short, what
    // was not done yet is dropped and nothing completes any more. For the end of the program,
    // before the main loop that completions are posted to goes away.
    void stop();

    iCloudManagerObjC(const iCloudManagerObjC&) = delete;
    iCloudManagerObjC& operator=(const iCloudManagerObjC&) = delete;

private:
    struct Worker;

    void onInitialized();
    void saveSubscription();
    // Queues work for the worker thread.
    void perform(std::function<void(CloudRecordStore& store)> work);
    // From the worker: the body runs on the main thread.
    void complete(std::function<void()> body);

    bool _initializing = false;
    bool _successfullyInitialized = false;
    bool _failedToInitialize = false;
    // The zone's name once fetched or created; empty before.
    std::string _zone;
    const std::string _zoneID = zoneName;
    std::unordered_map<std::string, CloudRecordStore::Record> _records;
    std::shared_ptr<Worker> _worker;
};
