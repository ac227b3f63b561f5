#pragma once

#include <optional>
#include <string>

// The player's private cloud database as the cloud sync sees it: record zones, records named
// by slot file with one bytes field and a change tag, and change subscriptions. Every call
// blocks until the store has answered, so only the cloud bridge's worker thread calls it.
class CloudRecordStore {
public:
    // The cloud service's own error codes, so a failure reads the same as on a phone.
    enum class Error : int {
        // The bridge is not initialised, so nothing was sent (never returned by a store).
        notReady = -1,
        none = 0,
        networkUnavailable = 3,
        // The store cannot be opened or is not a database.
        serviceUnavailable = 6,
        // The record does not exist.
        unknownItem = 11,
        // The record changed since it was fetched, or a record to be created already exists.
        serverRecordChanged = 14,
        zoneNotFound = 26,
    };

    enum class Operation { fetchZone, saveZone, saveSubscription, fetchRecord, saveRecord };
    static constexpr int operationCount = 5;

    struct Record {
        std::string recordType;
        std::string recordName;
        // The record's "SaveData" field; absent when the record has none.
        std::optional<std::string> saveData;
        // Empty for a record this copy has never fetched or saved: saving it creates it.
        std::string changeTag;
    };

    struct Subscription {
        std::string identifier;
        std::string zoneName;
        std::string recordType;
    };

    virtual ~CloudRecordStore() = default;

    virtual Error fetchZone(const std::string& zoneName) = 0;
    // Saving a zone that exists already succeeds and changes nothing.
    virtual Error saveZone(const std::string& zoneName) = 0;
    virtual Error saveSubscription(const Subscription& subscription) = 0;
    virtual Error fetchRecord(const std::string& zoneName, const std::string& recordName, Record& record) = 0;
    // On success the record carries its new change tag; on a failure the store is unchanged.
    virtual Error saveRecord(const std::string& zoneName, Record& record) = 0;
    // True when a record that the subscription covers was saved through another connection
    // since the previous call, while the subscription existed. The first call only notes where
    // the store stands.
    virtual bool takeForeignChange(const std::string& subscriptionId) = 0;
    // From any thread, for a program that closes without waiting for the store: every later
    // call fails at once, changing nothing, and the call under way ends as soon as it can. That
    // one may still succeed when it was past its last step (a save's commit), so a save it
    // lands on is whole or absent, never in part.
    virtual void abandon() {}

    static const char* errorName(Error error);
    static const char* operationName(Operation operation);
};
