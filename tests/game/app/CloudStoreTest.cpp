/*
 * Checks the SQLite record store directly, and the wrapper that injects faults into it, with no
 * sync manager or frames in between. Stores opened on one path share nothing but the file, so what
 * one sees of the other has gone through SQLite. A save is steered by the change tag in the record
 * passed in: an empty tag asks to create, a fetched one asks to modify, and success writes the new
 * tag back into the caller's record. A zone therefore has to be saved before its records, and a
 * record saved or fetched before it can be changed.
 */
#include "game/app/FaultInjectingCloudStore.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using Error = CloudRecordStore::Error;
using Operation = CloudRecordStore::Operation;
using Record = CloudRecordStore::Record;

const std::string zone = "GameSaves";

// Left at its empty default, the tag makes a save a creation; pass a fetched tag to modify the
// stored record instead.
Record record(const std::string& name, const std::string& bytes, const std::string& tag = "")
{
    return Record{"GameSave", name, bytes, tag};
}

// Two connections to one file stand for two devices of one player.
class CloudStoreTest : public ::testing::Test {
protected:
    std::string path() const { return dir / "store.sqlite"; }

    // Counts through a connection of its own, so it sees what is committed to the file and not
    // what a store may hold in memory. The table name is pasted into the SQL because SQLite cannot
    // bind identifiers; pass fixed names only.
    int rowCount(const char* table) const
    {
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &statement, nullptr);
        // If the prepare failed, for instance because the table is missing, statement is still
        // null: the step then returns an error code instead of a row and the result is -1, which
        // no test expects. Finalising null is a no-op.
        const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }

    tilvan::test::TempDir dir;
};

TEST_F(CloudStoreTest, ChangeTagsDecideWhichSaveWinsAndALoserChangesNothing)
{
    SqliteCloudRecordStore a(path());
    SqliteCloudRecordStore b(path());
    Record fetched;
    // Opening a store creates no zone, and a missing zone is told apart from a missing record: the
    // same fetch answers unknownItem once the zone exists.
    EXPECT_EQ(a.fetchRecord(zone, "slot0_save.json", fetched), Error::zoneNotFound);
    EXPECT_EQ(a.fetchZone(zone), Error::zoneNotFound);
    ASSERT_EQ(a.saveZone(zone), Error::none);
    // Saving a zone that exists succeeds, so two devices may both try to create it.
    EXPECT_EQ(b.saveZone(zone), Error::none);
    EXPECT_EQ(b.fetchZone(zone), Error::none);
    EXPECT_EQ(a.fetchRecord(zone, "slot0_save.json", fetched), Error::unknownItem);

    Record fromA = record("slot0_save.json", "A1");
    ASSERT_EQ(a.saveRecord(zone, fromA), Error::none);
    // The new tag lands in fromA itself, which is what lets it be saved again below without a
    // fetch.
    EXPECT_FALSE(fromA.changeTag.empty());
    // Creating a record that exists fails.
    Record fromB = record("slot0_save.json", "B1");
    EXPECT_EQ(b.saveRecord(zone, fromB), Error::serverRecordChanged);
    EXPECT_TRUE(fromB.changeTag.empty());

    // Both hold the same tag; the first save wins, the second finds it stale.
    ASSERT_EQ(b.fetchRecord(zone, "slot0_save.json", fromB), Error::none);
    EXPECT_EQ(fromB.saveData, "A1");
    EXPECT_EQ(fromB.changeTag, fromA.changeTag);
    fromA.saveData = "A2";
    ASSERT_EQ(a.saveRecord(zone, fromA), Error::none);
    EXPECT_NE(fromA.changeTag, fromB.changeTag);
    // Copied before the save that must fail. If the failure put the current tag into fromB, a
    // plain retry would pass the check and overwrite A2 unseen.
    const std::string staleTag = fromB.changeTag;
    fromB.saveData = "B2";
    EXPECT_EQ(b.saveRecord(zone, fromB), Error::serverRecordChanged);
    EXPECT_EQ(fromB.changeTag, staleTag);
    ASSERT_EQ(b.fetchRecord(zone, "slot0_save.json", fetched), Error::none);
    EXPECT_EQ(fetched.saveData, "A2");
    // Two successful saves, A1 and A2, still make one row: a modification replaces the record in
    // place.
    EXPECT_EQ(rowCount("records"), 1);

    // A tag for a record the store never had, and a zone that does not exist.
    Record ghost = record("slot1_save.json", "x", "7-abc");
    // A non-empty tag asks to modify, so a missing record is an error here and is not created.
    EXPECT_EQ(a.saveRecord(zone, ghost), Error::unknownItem);
    Record elsewhere = record("slot1_save.json", "x");
    EXPECT_EQ(a.saveRecord("Elsewhere", elsewhere), Error::zoneNotFound);
    EXPECT_EQ(a.saveSubscription({"saveChanges", "Elsewhere", "GameSave"}), Error::zoneNotFound);
}

TEST_F(CloudStoreTest, NamesAndBytesTravelAsTheyAre)
{
    SqliteCloudRecordStore store(path());
    ASSERT_EQ(store.saveZone(zone), Error::none);
    // Pasted into SQL text, this name would end the string literal and drop the table; the row
    // count at the end shows the table still there.
    const std::string name = "x'); DROP TABLE records; --";
    // The length is given because the data starts and ends with a zero byte: two zeros, one 0xff
    // and the seven characters of {"a":1} make 10. Without it the string would stop at the first
    // zero and be empty.
    const std::string bytes("\0\xff{\"a\":1}\0", 10);
    Record written = record(name, bytes);
    ASSERT_EQ(store.saveRecord(zone, written), Error::none);
    Record read;
    ASSERT_EQ(store.fetchRecord(zone, name, read), Error::none);
    EXPECT_EQ(read.recordName, name);
    EXPECT_EQ(read.saveData, bytes);
    EXPECT_EQ(read.recordType, "GameSave");
    EXPECT_EQ(rowCount("records"), 1);
}

TEST_F(CloudStoreTest, OnlyForeignSavesUnderTheSubscriptionAreAnnounced)
{
    SqliteCloudRecordStore a(path());
    SqliteCloudRecordStore b(path());
    ASSERT_EQ(a.saveZone(zone), Error::none);
    EXPECT_FALSE(a.takeForeignChange("saveChanges"));
    EXPECT_FALSE(b.takeForeignChange("saveChanges"));

    Record fromB = record("slot0_save.json", "B1");
    ASSERT_EQ(b.saveRecord(zone, fromB), Error::none);
    EXPECT_FALSE(a.takeForeignChange("saveChanges")) << "no subscription yet";

    // Saved through b, yet it also governs what a is told: the subscription belongs to the shared
    // store, not to one connection.
    ASSERT_EQ(b.saveSubscription({"saveChanges", zone, "GameSave"}), Error::none);
    fromB.saveData = "B2";
    ASSERT_EQ(b.saveRecord(zone, fromB), Error::none);
    EXPECT_TRUE(a.takeForeignChange("saveChanges"));
    // Asking takes the announcement, so the same change is not reported twice.
    EXPECT_FALSE(a.takeForeignChange("saveChanges"));

    Record fromA;
    ASSERT_EQ(a.fetchRecord(zone, "slot0_save.json", fromA), Error::none);
    fromA.saveData = "A1";
    ASSERT_EQ(a.saveRecord(zone, fromA), Error::none);
    // A store is not told of its own save; only b, on the other connection, hears of A1.
    EXPECT_FALSE(a.takeForeignChange("saveChanges"));
    EXPECT_TRUE(b.takeForeignChange("saveChanges"));

    Record other{"Note", "n", std::string("x"), ""};
    ASSERT_EQ(b.saveRecord(zone, other), Error::none);
    EXPECT_FALSE(a.takeForeignChange("saveChanges")) << "another record type";
}

TEST_F(CloudStoreTest, AFileThatIsNotADatabaseFailsAndIsNeverTouched)
{
    const std::string text = "these are somebody's notes, not a database\n";
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the store opens it.
        std::ofstream(path(), std::ios::binary) << text;
    }
    SqliteCloudRecordStore store(path());
    Record fetched;
    Record written = record("slot0_save.json", "x");
    // The constructor has no result to report the bad file with, so the failure shows in the calls
    // that follow.
    EXPECT_EQ(store.fetchZone(zone), Error::serviceUnavailable);
    EXPECT_EQ(store.saveZone(zone), Error::serviceUnavailable);
    EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::serviceUnavailable);
    EXPECT_EQ(store.saveRecord(zone, written), Error::serviceUnavailable);
    // This call returns only a bool, so a store that cannot be read looks like one without
    // changes.
    EXPECT_FALSE(store.takeForeignChange("saveChanges"));
    std::ifstream in(path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(CloudStoreTest, InjectedFaultsFailOrDelayTheChosenOperations)
{
    auto injecting = std::make_unique<FaultInjectingCloudStore>(std::make_unique<SqliteCloudRecordStore>(path()));
    FaultInjectingCloudStore& store = *injecting;
    // Entries are separated by commas. "*2" limits the fault to two calls, so the third fetchZone
    // reaches the real store and finds no zone yet; the injected failures count as calls too,
    // which makes 3.
    ASSERT_EQ(store.configure("fetchZone=networkUnavailable*2, saveRecord=delay:50"), "");
    EXPECT_EQ(store.fetchZone(zone), Error::networkUnavailable);
    EXPECT_EQ(store.fetchZone(zone), Error::networkUnavailable);
    EXPECT_EQ(store.fetchZone(zone), Error::zoneNotFound);
    EXPECT_EQ(store.callCount(Operation::fetchZone), 3);
    ASSERT_EQ(store.saveZone(zone), Error::none);
    Record written = record("slot0_save.json", "x");
    const auto start = std::chrono::steady_clock::now();
    // A delay alone does not fail the call: the record is stored, and the fetch after clear()
    // finds it.
    EXPECT_EQ(store.saveRecord(zone, written), Error::none);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    // A star in place of the operation covers them all, and without a count the fault lasts until
    // clear().
    ASSERT_EQ(store.configure("*=serverRecordChanged"), "");
    Record fetched;
    EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::serverRecordChanged);
    EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::serverRecordChanged);
    store.clear();
    EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::none);
    store.setFailure(Operation::fetchRecord, Error::unknownItem, 1);
    EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::unknownItem);
    EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::none);

    // A bad text says which entry and applies nothing.
    const char* bad[] = {"fetchZone", "fetch=networkUnavailable", "fetchZone=oops", "fetchZone=delay:x",
                         "fetchZone=delay:999999", "fetchZone=zoneNotFound*0", "saveZone=none",
                         "fetchRecord=unknownItem,saveZone=oops"};
    // The texts lack "=", name an unknown operation or error, give a delay that is no number or
    // too long, repeat zero times, or inject "none". The last one starts with a valid fetchRecord
    // fault, so the fetch below would fail if entries were applied before the whole text was
    // checked.
    for (const char* text : bad) {
        const std::string problem = store.configure(text);
        EXPECT_FALSE(problem.empty()) << text;
        EXPECT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::none) << text;
    }
    EXPECT_NE(store.configure("saveZone=oops").find("saveZone=oops"), std::string::npos);
}

// A closing program leaves a store that does not answer: a save waiting on another copy's write
// or on an injected delay ends at once, fails and writes nothing, even once the other copy lets
// go; every later call fails without reaching the file.
TEST_F(CloudStoreTest, AnAbandonedStoreEndsTheCallUnderWayAndChangesNothing)
{
    struct Case {
        const char* what;
        bool otherCopyWriting;
    };
    const Case cases[] = {{"another copy holds the file", true}, {"a delay of a minute", false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Without this the second case would find the first one's record, and creating it again
        // with an empty tag would fail.
        std::filesystem::remove_all(path());
        Record saved = record("slot0_save.json", "before");
        {
            SqliteCloudRecordStore setUp(path());
            ASSERT_EQ(setUp.saveZone(zone), Error::none);
            ASSERT_EQ(setUp.saveRecord(zone, saved), Error::none);
        }
        FaultInjectingCloudStore store(std::make_unique<SqliteCloudRecordStore>(path()));
        Record fetched;
        // The save needs the current tag. With a stale one it would be refused anyway, and the
        // unchanged record would prove nothing about abandon().
        ASSERT_EQ(store.fetchRecord(zone, "slot0_save.json", fetched), Error::none);
        sqlite3* other = nullptr;
        if (each.otherCopyWriting) {
            ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
            // BEGIN IMMEDIATE takes SQLite's write lock at once without changing anything, so the
            // save has to wait for it.
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            store.setDelay(Operation::saveRecord, std::chrono::minutes(1));
        }
        // Starts as the value the test rejects, and is read only after join(), so the two threads
        // never touch it at the same time.
        Error answer = Error::none;
        std::thread saving([&] {
            Record changed = record("slot0_save.json", "after", fetched.changeTag);
            answer = store.saveRecord(zone, changed);
        });
        // Waits until the save has been counted, so that abandon() meets a call already made.
        while (store.callCount(Operation::saveRecord) == 0)
            std::this_thread::yield();
        store.abandon();
        // The lock is released only after abandon(); released earlier, the save could rightly
        // succeed.
        if (other != nullptr) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        saving.join();
        EXPECT_NE(answer, Error::none);
        EXPECT_NE(store.fetchZone(zone), Error::none);

        // Read through a fresh store, since the abandoned one no longer answers.
        SqliteCloudRecordStore later(path());
        ASSERT_EQ(later.fetchRecord(zone, "slot0_save.json", fetched), Error::none);
        EXPECT_EQ(fetched.saveData, "before");
    }
}

} // namespace
