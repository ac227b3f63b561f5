#pragma once

#include "game/app/CloudRecordStore.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// A cloud store that fails or delays chosen operations before handing the rest to the real
// one, so the sync's failure paths can be driven on purpose: by tests directly, and for a whole
// run of the program through the TILVAN_CLOUD_FAULTS environment variable. Its settings may
// change from any thread while the worker calls it.
class FaultInjectingCloudStore : public CloudRecordStore {
public:
    static constexpr const char* environmentVariable = "TILVAN_CLOUD_FAULTS";
    // Every call, until changed.
    static constexpr int always = -1;

    explicit FaultInjectingCloudStore(std::unique_ptr<CloudRecordStore> inner);
    ~FaultInjectingCloudStore() override;

    // The next `times` calls of the operation fail with the error and never reach the store.
    void setFailure(Operation operation, Error error, int times = always);
    // Every call of the operation waits this long first.
    void setDelay(Operation operation, std::chrono::milliseconds delay);
    // Ends every fault; calls waiting out a delay go on at once.
    void clear();
    // Calls made, failed ones included.
    int callCount(Operation operation) const;

    // Applies settings written as the environment variable takes them: entries separated by
    // commas, each OPERATION=EFFECT, where OPERATION is fetchZone, saveZone, saveSubscription,
    // fetchRecord, saveRecord or * (all of them), and EFFECT is an error name
    // (networkUnavailable, zoneNotFound, serverRecordChanged, unknownItem, serviceUnavailable),
    // optionally followed by *N for the next N calls only, or delay:MILLISECONDS.
    // Example: "fetchZone=networkUnavailable*1,saveRecord=delay:2000". Answers what is wrong
    // with the text, empty when it was applied whole; nothing is applied otherwise.
    std::string configure(const std::string& text);

    Error fetchZone(const std::string& zoneName) override;
    Error saveZone(const std::string& zoneName) override;
    Error saveSubscription(const Subscription& subscription) override;
    Error fetchRecord(const std::string& zoneName, const std::string& recordName, Record& record) override;
    Error saveRecord(const std::string& zoneName, Record& record) override;
    bool takeForeignChange(const std::string& subscriptionId) override;
    // Ends the delays under way too.
    void abandon() override;

private:
    struct Fault {
        Error error = Error::none;
        int times = 0;
        std::chrono::milliseconds delay{0};
        int calls = 0;
    };
    using Faults = std::array<Fault, operationCount>;

    // Counts the call, waits its delay and answers the injected error, or none to go on.
    Error enter(Operation operation);

    std::unique_ptr<CloudRecordStore> _inner;
    mutable std::mutex _mutex;
    Faults _faults;
    // Counts the clears, which end the delays under way.
    int _clears = 0;
    bool _abandoned = false;
    std::condition_variable _cleared;
};
