/*
 * Stands in for a cloud record service with a local SQLite file that several copies of the game
 * can share. Each operation opens the connection on demand, and changes run through one
 * transaction helper that commits only when both SQLite and the operation's own checks agree.
 * Change tags detect a save based on an outdated record, while serials and writer ids let a copy
 * notice what others saved. SQLite errors end in one place, which logs them and reports the
 * service as unavailable. Abandoning the store cuts waits short and refuses further work.
 */
#include "game/app/SqliteCloudRecordStore.h"

#include "engine/platform/FileUtilsLinux.h"
#include "engine/platform/Log.h"
#include "game/app/IOSUtilities.h"
#include "game/app/SqliteStatement.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

namespace {

// Long enough for another copy's write (one small record) to finish, short enough that a copy
// stuck on a dead lock gives up while the player still waits on the splash.
constexpr int busyTimeoutMilliseconds = 5000;
// The wait is counted in steps: 5000 / 10 allows 500 sleeps before giving up.
constexpr int busyStepMilliseconds = 10;

// The service's name for the signed-in user's own zones.
const char* const defaultOwner = "__defaultOwner__";

// Runs at every open, so each statement must tolerate tables that already exist. The key on zone
// and name is what makes a later INSERT OR REPLACE overwrite a record instead of adding a second
// row.
const char* const schema =
    "CREATE TABLE IF NOT EXISTS zones(name TEXT PRIMARY KEY, owner TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS records(zone TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,"
    " saveData BLOB, changeTag TEXT NOT NULL, serial INTEGER NOT NULL, writer TEXT NOT NULL,"
    " PRIMARY KEY(zone, name));"
    "CREATE TABLE IF NOT EXISTS subscriptions(id TEXT PRIMARY KEY, zone TEXT NOT NULL, recordType TEXT NOT NULL);";

int execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

// The writer id belongs to this object, not to the machine or the file: two stores on the same
// path see each other's saves as foreign.
SqliteCloudRecordStore::SqliteCloudRecordStore(std::string path)
    : _path(std::move(path))
    , _writer(IOSUtilities::createUuidString())
{
}

SqliteCloudRecordStore::~SqliteCloudRecordStore()
{
    close();
}

std::string SqliteCloudRecordStore::defaultPath()
{
    // The data home itself, never the writable path: copies with their own data directories
    // share one store, as one player's devices share one cloud.
    return engine::FileUtilsLinux::defaultWritablePath() + "cloud-store.sqlite";
}

// Called at the start of each operation, so it returns at once when a connection exists.
// Abandonment is tested first and refuses even then.
bool SqliteCloudRecordStore::open()
{
    if (_abandoned)
        return false;
    if (_db != nullptr)
        return true;
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(_path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    sqlite3* db = nullptr;
    // SQLite usually hands back a handle even when opening fails, so it is kept either way for
    // close() to release. NOMUTEX leaves out SQLite's own serialising of calls: the operations on
    // this connection must not overlap.
    int result = sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
    {
        // abandon() reads the pointer under the same lock, so it finds either null or a handle
        // that close() has not yet released.
        std::lock_guard<std::mutex> lock(_connection);
        _db = db;
    }
    if (result == SQLITE_OK) {
        // Installed before the first statement, so those below can already wait for a lock another
        // copy holds.
        sqlite3_busy_handler(_db, &SqliteCloudRecordStore::waitWhileBusy, this);
        // The first statement that reads the file is where a file that is not a database fails;
        // nothing has been written to it by then.
        result = execute(_db, "PRAGMA journal_mode=WAL");
    }
    // With the write-ahead log this still survives a crash of any copy; only a power cut may
    // lose the last save, which the next upload makes again.
    if (result == SQLITE_OK)
        result = execute(_db, "PRAGMA synchronous=NORMAL");
    if (result == SQLITE_OK) {
        // Takes the write lock up front, so copies opening a new file together create the tables
        // one after the other.
        result = execute(_db, "BEGIN IMMEDIATE");
        if (result == SQLITE_OK) {
            result = execute(_db, schema);
            result = result == SQLITE_OK ? execute(_db, "COMMIT") : result;
            if (result != SQLITE_OK)
                execute(_db, "ROLLBACK");
        }
    }
    if (result == SQLITE_OK) {
        _lastProblem.clear();
        return true;
    }
    failure(result, "opening");
    // failure() closes only for some errors. Here the connection must go after any of them, or the
    // next open() would find a non-null _db and use a half-prepared connection.
    close();
    return false;
}

void SqliteCloudRecordStore::close()
{
    {
        std::lock_guard<std::mutex> lock(_connection);
        if (_db != nullptr)
            sqlite3_close_v2(_db);
        _db = nullptr;
    }
    // A data_version can be compared only within one connection, so the next one has to take a new
    // baseline.
    _watching = false;
}

void SqliteCloudRecordStore::abandon()
{
    // The flag goes up before the interrupt: a busy wait sees it at its next step, a running
    // statement is broken off, and later operations stop at open(). Nothing here lowers it again.
    _abandoned = true;
    std::lock_guard<std::mutex> lock(_connection);
    if (_db != nullptr)
        sqlite3_interrupt(_db);
}

// Returning 0 makes the blocked statement fail as busy, and 1 makes SQLite try again. Attempts
// count from 0, so 0 to 499 sleep and 500 gives up.
int SqliteCloudRecordStore::waitWhileBusy(void* store, int attempts)
{
    if (static_cast<const SqliteCloudRecordStore*>(store)->_abandoned ||
        attempts >= busyTimeoutMilliseconds / busyStepMilliseconds)
        return 0;
    sqlite3_sleep(busyStepMilliseconds);
    return 1;
}

CloudRecordStore::Error SqliteCloudRecordStore::failure(int result, const char* doing)
{
    // Left on purpose: nothing is wrong with the file.
    if (_abandoned)
        return Error::serviceUnavailable;
    const std::string problem = std::string(doing) + ": " + sqlite3_errstr(result);
    // Said once until it changes: the sync asks again at every launch and every fetch.
    if (problem != _lastProblem) {
        _lastProblem = problem;
        engine::printLog("Cloud store %s cannot be used (%s); cloud saves wait until it can. "
                         "The file is left as it is.",
                         _path.c_str(), problem.c_str());
    }
    // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10,
    // SQLITE_IOERR. These four drop the connection so the next operation opens the file anew;
    // others, such as a busy timeout, keep it.
    const int primary = result & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
        close();
    return Error::serviceUnavailable;
}

// False alone does not prove the zone is missing, as a failed query gives it too. Callers must let
// a result other than SQLITE_OK outrank the answer.
bool SqliteCloudRecordStore::zoneExists(const std::string& zoneName, int& result)
{
    SqliteStatement query(_db, "SELECT 1 FROM zones WHERE name = ?1");
    const bool found = query.bind(1, zoneName).step();
    result = query.failed() ? query.result() : SQLITE_OK;
    return found;
}

// The body reports in two ways: its return value is a SQLite code, and the answer it is passed
// carries a refusal such as a missing zone. Either one rolls everything back, and a SQLite error
// wins over the answer. The write lock is held from BEGIN IMMEDIATE on, so what the body checks
// cannot be changed by another copy before the commit.
template <class Body>
CloudRecordStore::Error SqliteCloudRecordStore::writeTransaction(const char* doing, Body body)
{
    if (!open())
        return Error::serviceUnavailable;
    int result = execute(_db, "BEGIN IMMEDIATE");
    if (result != SQLITE_OK)
        return failure(result, doing);
    // Left while it waited for another copy's write: the file is not changed any more.
    if (_abandoned) {
        execute(_db, "ROLLBACK");
        return Error::serviceUnavailable;
    }
    Error answer = Error::none;
    result = body(answer);
    if (result == SQLITE_OK && answer == Error::none)
        result = execute(_db, "COMMIT");
    // Reached by a failed COMMIT as well, which can leave the transaction open and block the next
    // BEGIN.
    if (result != SQLITE_OK || answer != Error::none) {
        execute(_db, "ROLLBACK");
        if (result != SQLITE_OK)
            return failure(result, doing);
    }
    return answer;
}

CloudRecordStore::Error SqliteCloudRecordStore::fetchZone(const std::string& zoneName)
{
    if (!open())
        return Error::serviceUnavailable;
    int result = SQLITE_OK;
    const bool found = zoneExists(zoneName, result);
    if (result != SQLITE_OK)
        return failure(result, "fetching the zone");
    return found ? Error::none : Error::zoneNotFound;
}

CloudRecordStore::Error SqliteCloudRecordStore::saveZone(const std::string& zoneName)
{
    return writeTransaction("saving the zone", [&](Error&) {
        // Saving a zone that exists succeeds and leaves its row as it was.
        SqliteStatement insert(_db, "INSERT OR IGNORE INTO zones(name, owner) VALUES(?1, ?2)");
        insert.bind(1, zoneName).bind(2, std::string(defaultOwner)).step();
        return insert.failed() ? insert.result() : SQLITE_OK;
    });
}

CloudRecordStore::Error SqliteCloudRecordStore::saveSubscription(const Subscription& subscription)
{
    return writeTransaction("saving the subscription", [&](Error& answer) {
        int result = SQLITE_OK;
        if (!zoneExists(subscription.zoneName, result)) {
            answer = Error::zoneNotFound;
            return result;
        }
        // Saving an identifier again replaces its zone and record type.
        SqliteStatement insert(_db, "INSERT OR REPLACE INTO subscriptions(id, zone, recordType) VALUES(?1, ?2, ?3)");
        insert.bind(1, subscription.identifier).bind(2, subscription.zoneName).bind(3, subscription.recordType).step();
        return insert.failed() ? insert.result() : SQLITE_OK;
    });
}

CloudRecordStore::Error SqliteCloudRecordStore::fetchRecord(const std::string& zoneName, const std::string& recordName,
                                                            Record& record)
{
    if (!open())
        return Error::serviceUnavailable;
    // One read transaction, so the zone and the record come from the same moment.
    int result = execute(_db, "BEGIN");
    if (result != SQLITE_OK)
        return failure(result, "fetching a record");
    Error answer = Error::none;
    if (!zoneExists(zoneName, result)) {
        answer = Error::zoneNotFound;
    } else {
        SqliteStatement query(_db, "SELECT type, saveData, changeTag FROM records WHERE zone = ?1 AND name = ?2");
        if (query.bind(1, zoneName).bind(2, recordName).step()) {
            record.recordType = query.text(0);
            record.recordName = recordName;
            record.saveData = query.blob(1);
            record.changeTag = query.text(2);
        } else {
            // The caller's record has not been touched in this case.
            answer = Error::unknownItem;
        }
        if (query.failed())
            result = query.result();
    }
    // Nothing was written; this ends the read transaction on failures too, so the next BEGIN is
    // not refused.
    execute(_db, "COMMIT");
    return result == SQLITE_OK ? answer : failure(result, "fetching a record");
}

// Saves only over the version the caller last saw. An empty tag creates a record that does not
// exist yet. If the stored tag is "5-..." and the caller brings "4-...", or none, the answer is
// serverRecordChanged and the caller has to fetch first. A tag for a record that is gone gives
// unknownItem.
CloudRecordStore::Error SqliteCloudRecordStore::saveRecord(const std::string& zoneName, Record& record)
{
    std::string newTag;
    const Error answer = writeTransaction("saving a record", [&](Error& outcome) {
        int result = SQLITE_OK;
        if (!zoneExists(zoneName, result)) {
            outcome = Error::zoneNotFound;
            return result;
        }
        SqliteStatement current(_db, "SELECT changeTag FROM records WHERE zone = ?1 AND name = ?2");
        const bool exists = current.bind(1, zoneName).bind(2, record.recordName).step();
        if (current.failed())
            return current.result();
        if (exists && current.text(0) != record.changeTag) {
            outcome = Error::serverRecordChanged;
            return SQLITE_OK;
        }
        if (!exists && !record.changeTag.empty()) {
            outcome = Error::unknownItem;
            return SQLITE_OK;
        }
        // The serial counts across all zones, and the write lock keeps two copies from drawing the
        // same one. With 7 as the highest, this save gets 8 and a tag of "8-" plus the first eight
        // characters of the writer id.
        SqliteStatement next(_db, "SELECT COALESCE(MAX(serial), 0) + 1 FROM records");
        next.step();
        if (next.failed())
            return next.result();
        const sqlite3_int64 serial = next.integer(0);
        newTag = std::to_string(serial) + "-" + _writer.substr(0, 8);
        SqliteStatement write(_db, "INSERT OR REPLACE INTO records(zone, name, type, saveData, changeTag, serial, writer) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        write.bind(1, zoneName)
            .bind(2, record.recordName)
            .bind(3, record.recordType)
            .bindBlob(4, record.saveData)
            .bind(5, newTag)
            .bindInteger(6, serial)
            .bind(7, _writer)
            .step();
        return write.failed() ? write.result() : SQLITE_OK;
    });
    // The new tag is handed over only after the commit, so a failed save leaves the caller the tag
    // it needs to try again.
    if (answer == Error::none)
        record.changeTag = newTag;
    return answer;
}

// The first call on a connection only sets the baseline and returns false. Afterwards, with
// _lastSerial at 7, a matching record saved by another writer as 8 gives true once and moves the
// mark to 8.
bool SqliteCloudRecordStore::takeForeignChange(const std::string& subscriptionId)
{
    if (!open())
        return false;
    // Read before the changes: a commit landing between the two statements is then counted now and
    // merely looked for again next time. In the other order it could be missed.
    SqliteStatement version(_db, "PRAGMA data_version");
    if (!version.step())
        return false;
    const std::int64_t dataVersion = version.integer(0);
    // data_version moves only when another connection commits, so this store's own saves do not
    // lead to the larger query.
    if (_watching && dataVersion == _lastDataVersion)
        return false;
    // One statement, so the newest serial and the changes looked at come from the same moment.
    SqliteStatement changes(_db,
                      "SELECT (SELECT COALESCE(MAX(serial), 0) FROM records),"
                      " (SELECT COUNT(*) FROM records r JOIN subscriptions s ON s.id = ?1"
                      "  AND r.zone = s.zone AND r.type = s.recordType WHERE r.serial > ?2 AND r.writer <> ?3)");
    if (!changes.bind(1, subscriptionId).bindInteger(2, _lastSerial).bind(3, _writer).step())
        return false;
    const bool changed = _watching && changes.integer(1) > 0;
    // The marks move only after both statements succeeded, so changes behind a failed query are
    // still found by the next call.
    _watching = true;
    _lastDataVersion = dataVersion;
    _lastSerial = changes.integer(0);
    return changed;
}
