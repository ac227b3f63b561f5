#pragma once

#include "game/app/CloudRecordStore.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;

// The cloud database kept in an SQLite file that every running copy of the game may open at
// once: copies with their own data directories sharing one file are one player's devices.
// Writes are single transactions (write-ahead log, waiting for a busy file), so a save whose
// change tag went stale while another copy saved fails and leaves the other copy's bytes whole.
// A file that is not a database fails every call and is left exactly as it is.
class SqliteCloudRecordStore : public CloudRecordStore {
public:
    // The file is opened on first use, and again after a failure, so a store that was missing
    // or damaged at start works once it can be opened.
    explicit SqliteCloudRecordStore(std::string path);
    ~SqliteCloudRecordStore() override;

    // $XDG_DATA_HOME/tilvan/cloud-store.sqlite, ~/.local/share/tilvan/ without it; the same
    // for every data directory.
    static std::string defaultPath();

    Error fetchZone(const std::string& zoneName) override;
    Error saveZone(const std::string& zoneName) override;
    Error saveSubscription(const Subscription& subscription) override;
    Error fetchRecord(const std::string& zoneName, const std::string& recordName, Record& record) override;
    Error saveRecord(const std::string& zoneName, Record& record) override;
    bool takeForeignChange(const std::string& subscriptionId) override;
    // Interrupts the statement under way and stops waiting for a busy file.
    void abandon() override;

    SqliteCloudRecordStore(const SqliteCloudRecordStore&) = delete;
    SqliteCloudRecordStore& operator=(const SqliteCloudRecordStore&) = delete;

private:
    bool open();
    void close();
    // SQLite's busy handler: waits for another copy's write, unless the store was abandoned.
    static int waitWhileBusy(void* store, int attempts);
    // Maps an SQLite result to the store's answer, dropping a connection that cannot recover.
    Error failure(int result, const char* doing);
    bool zoneExists(const std::string& zoneName, int& result);
    template <class Body>
    Error writeTransaction(const char* doing, Body body);

    std::string _path;
    sqlite3* _db = nullptr;
    // Held while the connection is opened or closed, so that another thread may interrupt it.
    std::mutex _connection;
    std::atomic<bool> _abandoned{false};
    // Marks this connection's own saves, which the change watch leaves out.
    std::string _writer;
    std::string _lastProblem;
    bool _watching = false;
    std::int64_t _lastDataVersion = 0;
    std::int64_t _lastSerial = 0;
};
