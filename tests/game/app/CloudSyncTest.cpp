/*
 * Runs the cloud sync manager against a real SQLite store, from its public calls to the record in
 * the file and the save data in memory. Calls queue their work, and results are normally delivered
 * while the scheduler runs frames, so a test asks, steps frames until a condition holds or
 * settle() returns, and then checks. The fault-injecting store belongs to the manager: makeCloud()
 * replaces both, and call counts start again from zero while the store file stays. Fetches and
 * uploads need a finished initialisation, hence the initialise() at the start of many tests. Which
 * copy wins is decided by lifetimeMatches, the counter that save() sets.
 */
#include "tests/game/app/CloudSyncFixture.h"

#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"
#include "game/app/IOSUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using tilvan::test::CloudSyncFixture;
using Names = std::vector<std::string>;
using json = nlohmann::json;

using tilvan::test::slot0;
// In slot order, because getLoadedFiles() is compared with it element by element.
const Names allSlots = {"slot0_save.json", "slot1_save.json", "slot2_save.json"};

class CloudSyncTest : public CloudSyncFixture {};

TEST_F(CloudSyncTest, InitialisationCreatesTheZoneAndAnswersOneTwoOrZero)
{
    std::vector<int> statuses;
    auto record = [&statuses](int status) { statuses.push_back(status); };
    cloud->initialize(record);
    EXPECT_TRUE(cloud->isInitializing());
    cloud->initialize(record);
    // A call made while another initialisation runs is answered 2 on the spot and gets nothing
    // later; the 1 that follows belongs to the first call.
    EXPECT_EQ(statuses, std::vector<int>{2});
    ASSERT_TRUE(frameUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (std::vector<int>{2, 1}));
    EXPECT_TRUE(cloud->hasSuccessfullyInitialized());
    EXPECT_FALSE(cloud->isInitializing());
    EXPECT_EQ(SqliteCloudRecordStore(storePath).fetchZone("GameSaves"), Error::none);
    cloud->initialize(record);
    // Once initialised, the manager answers 1 inside the call, with no frame in between.
    EXPECT_EQ(statuses, (std::vector<int>{2, 1, 1}));

    // The subscription is saved once per device: the next launch sends none.
    ASSERT_TRUE(frameUntil([] { return IOSUtilities::getUserDefaultBool("didCreateSaveSubscription", false); }));
    EXPECT_EQ(faults->callCount(Operation::saveSubscription), 1);
    // The zone is in the file and the flag in the user defaults, so both outlive the manager. The
    // new one finds them and needs neither save.
    makeCloud();
    initialise();
    settle();
    EXPECT_EQ(faults->callCount(Operation::saveSubscription), 0);
    EXPECT_EQ(faults->callCount(Operation::saveZone), 0);
}

TEST_F(CloudSyncTest, AFailedInitialisationSaysSoAndARetrySucceeds)
{
    const std::pair<Operation, Error> failures[] = {
        {Operation::fetchZone, Error::networkUnavailable},
        {Operation::saveZone, Error::networkUnavailable},
        {Operation::fetchZone, Error::serviceUnavailable},
    };
    for (const auto& [operation, error] : failures) {
        // The manager goes first so that its connection is closed before the files are deleted.
        // "-wal" and "-shm" are SQLite's side files and must go with the database. An empty store
        // is needed because saveZone is reached only when fetchZone finds no zone.
        cloud.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(storePath + suffix);
        makeCloud();
        // Fails a single call, so the retry by the same manager below goes through.
        faults->setFailure(operation, error, 1);
        int status = -1;
        cloud->initialize([&status](int value) { status = value; });
        ASSERT_TRUE(frameUntil([&] { return status >= 0; }));
        EXPECT_EQ(status, 0) << CloudRecordStore::operationName(operation);
        EXPECT_TRUE(cloud->hasFailedToInitialize());
        EXPECT_FALSE(cloud->hasSuccessfullyInitialized());
        EXPECT_FALSE(cloud->isInitializing());
        // The subscription is sent only after a successful initialisation.
        EXPECT_EQ(faults->callCount(Operation::saveSubscription), 0);
        initialise();
        EXPECT_FALSE(cloud->hasFailedToInitialize());
    }
}

TEST_F(CloudSyncTest, WithTheSubscriptionFlagSetNoSubscriptionIsSent)
{
    // Stands for a device that subscribed on an earlier launch; the flag alone decides, as this
    // store holds no subscription.
    IOSUtilities::setUserDefaultBool("didCreateSaveSubscription", true);
    initialise();
    settle();
    EXPECT_EQ(faults->callCount(Operation::saveSubscription), 0);
}

TEST_F(CloudSyncTest, BeforeInitialisationFetchesAnswerNullAtOnceAndUploadsAreDropped)
{
    // A real copy exists, so the null below comes from the missing initialisation and not from an
    // empty cloud.
    putCloudCopy(slot0, signedBytes(save(5, "cloud"), slot0));
    bool answered = false;
    cloud->loadFile(slot0, [&answered](const json& document) {
        answered = true;
        EXPECT_TRUE(document.is_null());
    });
    // No frame has run yet: the callback was called inside loadFile. The fetch also set off the
    // initialisation that the next line sees.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(cloud->isInitializing());
    ASSERT_TRUE(frameUntil([&] { return cloud->hasSuccessfullyInitialized(); }));

    makeCloud();
    // Its 9 would beat the cloud's 5 if it were sent. It is dropped, not kept for later, so the
    // cloud copy is unchanged after initialisation; the call still starts that initialisation.
    cloud->saveToCloudAsync(save(9, "local"), slot0);
    EXPECT_FALSE(cloud->hasUploadInFlight());
    ASSERT_TRUE(frameUntil([&] { return cloud->hasSuccessfullyInitialized(); }));
    settle();
    EXPECT_EQ(faults->callCount(Operation::saveRecord), 0);
    EXPECT_EQ(cloudDocument(slot0)["who"], "cloud");
}

TEST_F(CloudSyncTest, StartUpFetchOfAnEmptyStoreWritesNothingAndNamesEachFileOnce)
{
    initialise();
    // Only the address matters: it identifies the listener.
    int owner = 0;
    std::vector<bool> found;
    cloud->loadSaveFilesFromCloud(&owner, [&found](bool copy) { found.push_back(copy); });
    ASSERT_TRUE(frameUntil([&] { return cloud->getLoadedFiles().size() == 3; }));
    EXPECT_EQ(found, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(cloud->getLoadedFiles(), allSlots);
    EXPECT_TRUE(fileNames().empty());
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(manager->hasCloudSave(slot));

    // A second load calls back for the three files again, making six answers, but adds no name
    // twice to the loaded files.
    cloud->loadSaveFilesFromCloud(&owner, [&found](bool copy) { found.push_back(copy); });
    ASSERT_TRUE(frameUntil([&] { return found.size() == 6; }));
    EXPECT_EQ(cloud->getLoadedFiles(), allSlots);
}

TEST_F(CloudSyncTest, ANewerCloudCopyIsPendingAndReplacesTheSlotFileSignedWhileMemoryStays)
{
    // Slot 0 has 3 on disk against 7 in the cloud, so the cloud copy wins; slot 1 has 8 against 4,
    // so the disk wins; slot 2 has no copy anywhere.
    writeSlot(0, save(3, "disk"));
    writeSlot(1, save(8, "disk"));
    manager->loadSlotSave();
    putCloudCopy(slot0, signedBytes(save(7, "cloud"), slot0));
    putCloudCopy("slot1_save.json", signedBytes(save(4, "cloud"), "slot1_save.json"));
    initialise();
    std::vector<bool> found;
    int owner = 0;
    cloud->loadSaveFilesFromCloud(&owner, [&found](bool copy) { found.push_back(copy); });
    ASSERT_TRUE(frameUntil([&] { return cloud->getLoadedFiles().size() == 3; }));

    // The callback tells whether a cloud copy exists, not whether it won: slot 1 answers true
    // although its copy is older.
    EXPECT_EQ(found, (std::vector<bool>{true, true, false}));
    ASSERT_TRUE(manager->hasCloudSave(0));
    EXPECT_EQ((*manager->getCloudSave(0))["lifetimeMatches"], 7);
    EXPECT_FALSE(manager->hasCloudSave(1));
    EXPECT_EQ(documentOf(slot0)["who"], "cloud");
    EXPECT_EQ(documentOf("slot1_save.json")["who"], "disk");
    // The file already holds the cloud copy while the loaded document is still the old one, so a
    // game in progress does not change underfoot.
    EXPECT_EQ(manager->slotSave["who"], "disk");
    // Signed for its file: the next process loads it unmarked.
    restart()->loadSlotSave();
    EXPECT_EQ(manager->slotSave["lifetimeMatches"], 7);
    EXPECT_FALSE(isMarked(manager->slotSave));
}

TEST_F(CloudSyncTest, AnEditedCloudCopyIsMarkedWhenSettledAndWhenAdopted)
{
    json edited = save(7, "cloud");
    edited["classicRun"] = {{"isValid", true}, {"score", 10}};
    GameDataManager::signDocument(edited, slot0);
    // Changed after signing, so the signature no longer fits the content.
    edited["classicRun"]["score"] = 99999;
    putCloudCopy(slot0, CloudSyncManager::bytesFromDocument(edited));
    writeSlot(0, save(3, "disk"));
    manager->loadSlotSave();
    initialise();
    // Neither an owner nor a callback is needed for the slot files to be settled.
    cloud->loadSaveFilesFromCloud(nullptr, {});
    ASSERT_TRUE(frameUntil([&] { return cloud->getLoadedFiles().size() == 3; }));

    const json settled = documentOf(slot0);
    EXPECT_TRUE(isMarked(settled));
    // The run is marked invalid but not repaired: the edited score stays, as the last check shows.
    EXPECT_EQ(settled["classicRun"]["isValid"], false);
    ASSERT_TRUE(manager->adoptCloudSave(0));
    EXPECT_TRUE(isMarked(manager->slotSave));
    EXPECT_EQ(manager->slotSave["classicRun"]["isValid"], false);
    EXPECT_EQ(manager->slotSave["classicRun"]["score"], 99999);
}

TEST_F(CloudSyncTest, OnlyOwnersStillListeningAreCalledBack)
{
    initialise();
    int removed = 0;
    int kept = 0;
    int calledRemoved = 0;
    int calledNull = 0;
    int calledKept = 0;
    cloud->loadSaveFilesFromCloud(&removed, [&calledRemoved](bool) { ++calledRemoved; });
    cloud->loadSaveFilesFromCloud(nullptr, [&calledNull](bool) { ++calledNull; });
    cloud->loadSaveFilesFromCloud(&kept, [&calledKept](bool) { ++calledKept; });
    cloud->removeListener(&removed);
    // Removing an owner that is already gone must do no harm.
    cloud->removeListener(&removed);
    // The kept listener asked last and completions arrive in the order asked, so by its third call
    // the two others would have had theirs.
    ASSERT_TRUE(frameUntil([&] { return calledKept == 3; }));
    EXPECT_EQ(calledRemoved, 0);
    EXPECT_EQ(calledNull, 0);
}

TEST_F(CloudSyncTest, UploadsFollowTheNewerRuleOnOneRecord)
{
    initialise();
    // A null document is refused before any work is queued, so not even a fetch is counted.
    cloud->saveToCloudAsync(nullptr, slot0);
    EXPECT_FALSE(cloud->hasUploadInFlight());
    EXPECT_EQ(faults->callCount(Operation::fetchRecord), 0);

    // No cloud copy yet: uploaded, signed for its file.
    cloud->saveToCloudAsync(save(2, "first"), slot0);
    settle();
    const auto first = cloudRecord(slot0);
    ASSERT_TRUE(first.has_value());
    json uploaded = CloudSyncManager::documentFromBytes(first->saveData);
    EXPECT_EQ(uploaded["who"], "first");
    // verifyAndMark() returns true when it has to mark a document, so false means the signature
    // fits.
    EXPECT_FALSE(GameDataManager::verifyAndMark(uploaded, slot0));

    // Equal counters: nothing sent, nothing pending.
    cloud->saveToCloudAsync(save(2, "tie"), slot0);
    settle();
    // The tie, 2 against 2, was fetched and compared but not sent; the one save counted is the
    // first upload's.
    EXPECT_EQ(faults->callCount(Operation::saveRecord), 1);
    EXPECT_FALSE(manager->hasCloudSave(0));

    // Newer here: the same record is modified and its tag moves on.
    cloud->saveToCloudAsync(save(3, "second"), slot0);
    settle();
    const auto second = cloudRecord(slot0);
    EXPECT_EQ(CloudSyncManager::documentFromBytes(second->saveData)["who"], "second");
    EXPECT_NE(second->changeTag, first->changeTag);
    EXPECT_EQ(faults->callCount(Operation::saveRecord), 2);

    // Newer in the cloud: it becomes the slot's pending save and the record stays.
    cloud->saveToCloudAsync(save(1, "older"), slot0);
    settle();
    ASSERT_TRUE(manager->hasCloudSave(0));
    EXPECT_EQ((*manager->getCloudSave(0))["who"], "second");
    // The cloud's 3 beats the 1 offered here. An unchanged tag shows that the record was not even
    // rewritten with the same bytes.
    EXPECT_EQ(cloudRecord(slot0)->changeTag, second->changeTag);
}

TEST_F(CloudSyncTest, AFailedFetchCountsAsNoCopyAndAStaleSaveIsDropped)
{
    initialise();
    putCloudCopy(slot0, signedBytes(save(5, "other device"), slot0));
    // The fetch fails, so the upload goes ahead, but it would create a record that exists.
    faults->setFailure(Operation::fetchRecord, Error::networkUnavailable, 1);
    cloud->saveToCloudAsync(save(2, "here"), slot0);
    settle();
    // The upload holds no tag after the failed fetch, so its save asks to create and the store
    // refuses it. A count of 1 shows that it is dropped without a retry.
    EXPECT_EQ(faults->callCount(Operation::saveRecord), 1);
    EXPECT_EQ(cloudDocument(slot0)["who"], "other device");
    // The next upload fetches the record first and settles by the newer rule.
    cloud->saveToCloudAsync(save(2, "here"), slot0);
    settle();
    // With the fetch working, 5 beats 2, and the other device's copy becomes the pending save.
    EXPECT_EQ((*manager->getCloudSave(0))["who"], "other device");
}

TEST_F(CloudSyncTest, CloudBytesReadAsCompactUtf8JsonObjectsOrNull)
{
    // No spaces between tokens, and é goes out as its two UTF-8 bytes instead of an escape.
    EXPECT_EQ(CloudSyncManager::bytesFromDocument(json::parse(R"({"a": 1, "b": "é"})")),
              "{\"a\":1,\"b\":\"\xC3\xA9\"}");
    const json object = {{"a", 1}};
    // Only a whole, valid JSON object is accepted; surrounding blanks and a byte order mark are
    // tolerated. 0xFF never occurs in UTF-8, and C0 AF is an overlong form of "/". The bare nested
    // arrays would be refused for not being an object, so the last case wraps them in one to show
    // that depth alone is enough.
    const std::pair<std::optional<std::string>, json> cases[] = {
        {std::nullopt, nullptr},
        {std::string(), nullptr},
        {std::string("{\"a\":1}"), object},
        {std::string("  {\"a\": 1}  "), object},
        {std::string("{\"a\":1} trailing"), nullptr},
        {std::string("not json"), nullptr},
        {std::string("[1, 2]"), nullptr},
        {std::string("5"), nullptr},
        {std::string("{\"a\":\"\xFF\"}"), nullptr},
        {std::string("{\"a\":\"\xC0\xAF\"}"), nullptr},
        {std::string("\xEF\xBB\xBF{\"a\":1}"), object},
        {std::string(600, '[') + std::string(600, ']'), nullptr},
        {"{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}", nullptr},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(CloudSyncManager::documentFromBytes(bytes), expected) << (bytes ? *bytes : "(none)");
}

TEST_F(CloudSyncTest, APushedCopyIsKeptOnlyForTheSlotStillActive)
{
    AppDelegate application;
    cloud->connectApplication(application);
    writeSlot(0, save(1, "disk 0"));
    writeSlot(1, save(1, "disk 1"));
    manager->loadSlotSave();
    putCloudCopy(slot0, signedBytes(save(5, "pushed"), slot0));
    initialise();

    application.saveDataUpdated();
    // Switched before any frame runs, so the answer for slot 0 arrives when slot 1 is active. Its
    // 5 would beat the 1 in memory, so only the switch can explain why it is not kept.
    manager->switchSaveSlot(1);
    settle();
    EXPECT_FALSE(manager->hasCloudSave(0));
    EXPECT_FALSE(manager->hasCloudSave(1));

    manager->switchSaveSlot(0);
    application.saveDataUpdated();
    settle();
    ASSERT_TRUE(manager->hasCloudSave(0));
    EXPECT_EQ((*manager->getCloudSave(0))["who"], "pushed");
    // A pushed copy is only pending; unlike the load at start-up, it leaves the slot's file alone.
    EXPECT_EQ(documentOf(slot0)["who"], "disk 0");

    // A copy that is not newer than the document in memory is dropped.
    manager->discardCloudSave(0);
    // 6 in memory against 5 in the cloud. The earlier pending copy was discarded first, or it
    // would hide the result.
    manager->slotSave["lifetimeMatches"] = 6;
    application.saveDataUpdated();
    settle();
    EXPECT_FALSE(manager->hasCloudSave(0));
}

// The launch asks the installed registrar for change notices: once the manager that installed
// it is gone, nothing of it may be called, while a registrar installed by others stays.
TEST_F(CloudSyncTest, AGoneManagerLeavesNoRegistrarBehindAndKeepsOthersInstalled)
{
    AppDelegate application;
    cloud->connectApplication(application);
    cloud.reset();
    {
        AppController controller{LaunchOptions()};
        // Nothing to assert: the call itself must not reach into the destroyed manager.
        controller.registerForRemoteNotifications();
    }

    int asked = 0;
    AppController::setNotificationRegistrar([&asked](std::function<void()>) {
        ++asked;
        return std::string();
    });
    makeCloud();
    // This manager never connected, so its destruction must not clear a registrar that it did not
    // install.
    cloud.reset();
    {
        AppController controller{LaunchOptions()};
        controller.registerForRemoteNotifications();
    }
    EXPECT_EQ(asked, 1) << "a manager that never connected leaves the registrar alone";
    // The registrar is shared by all controllers and outlives the test, and this one refers to the
    // local counter, so it has to be taken out.
    AppController::setNotificationRegistrar(nullptr);
}

// The application and the save data outlive a manager that goes first; what they were handed
// must then do nothing rather than reach the manager that is gone.
TEST_F(CloudSyncTest, AGoneManagerIsNotCalledByTheApplicationOrTheSaveData)
{
    AppDelegate application;
    cloud->connectApplication(application);
    initialise();
    writeSlot(0, save(4, "played"));
    manager->loadSlotSave();
    cloud.reset();

    // With a connected manager alive, a new save is uploaded at once, so this would reach the
    // cloud if the old connection still worked.
    manager->createNewSave(2);
    application.applicationDidEnterBackground();
    application.applicationWillEnterForeground();
    application.saveDataUpdated();
    application.getLifecycleSteps().startCloud();
    application.applicationWillClose();
    EXPECT_TRUE(application.getLifecycleSteps().isCloudPushDone()) << "nothing of the gone manager is in flight";

    makeCloud();
    initialise();
    settle();
    // The new store counts from zero and so says nothing about the old manager; the missing slot 2
    // record covers that one.
    EXPECT_EQ(faults->callCount(Operation::saveRecord), 0);
    EXPECT_FALSE(cloudRecord("slot2_save.json").has_value());
}

TEST_F(CloudSyncTest, FreshSlotsAndTheBackgroundPushReachTheCloud)
{
    AppDelegate application;
    cloud->connectApplication(application);
    initialise();
    // Nothing is pushed for a slot that was never loaded.
    application.getLifecycleSteps().pushToCloud();
    settle();
    EXPECT_EQ(faults->callCount(Operation::saveRecord), 0);

    // A fresh slot is uploaded on creation, without being loaded or pushed.
    manager->createNewSave(2);
    settle();
    EXPECT_TRUE(cloudRecord("slot2_save.json").has_value());

    writeSlot(0, save(4, "played"));
    manager->loadSlotSave();
    application.getLifecycleSteps().pushToCloud();
    settle();
    EXPECT_EQ(cloudDocument(slot0)["who"], "played");
}

TEST_F(CloudSyncTest, ClosingWaitsWithoutFramesForTheUploadInFlight)
{
    AppDelegate application;
    cloud->connectApplication(application);
    initialise();
    writeSlot(0, save(4, "closing"));
    manager->loadSlotSave();
    // Keeps the upload running long enough for closing to find it in flight.
    faults->setDelay(Operation::saveRecord, std::chrono::milliseconds(300));
    application.getLifecycleSteps().pushToCloud();
    EXPECT_TRUE(cloud->hasUploadInFlight());
    application.applicationWillClose();
    // No frame has run since the push, so closing itself waited for the upload and cleared the
    // flag.
    EXPECT_FALSE(cloud->hasUploadInFlight());
    EXPECT_EQ(cloudDocument(slot0)["who"], "closing");
}

TEST_F(CloudSyncTest, ADelayedStoreNeverHoldsUpTheCallerOrTheFrames)
{
    // A minute: far longer than any of this takes, however loaded the machine. A caller or a
    // frame held up by the store would return only after it, with the store answered.
    for (int i = 0; i < CloudRecordStore::operationCount; ++i)
        faults->setDelay(static_cast<Operation>(i), std::chrono::minutes(1));
    // An empty callback is allowed; the state is read from the manager instead.
    cloud->initialize({});
    cloud->loadSaveFilesFromCloud(nullptr, {});
    cloud->saveToCloudAsync(save(1, "x"), slot0);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(cloud->isInitializing()) << "every call queued its work and returned";
    // Lifts the delays so that the queued initialisation can finish.
    faults->clear();
    ASSERT_TRUE(frameUntil([&] { return cloud->hasSuccessfullyInitialized(); }));
}

TEST_F(CloudSyncTest, AStoreThatIsNotADatabaseFailsEverythingAndIsLeftAsItIs)
{
    const std::string text(4096, 'x');
    makeFile(storePath, text);
    // Replaces the manager that SetUp() made before the text was in the file.
    makeCloud();
    // The second attempt shows that the first did not turn the file into something usable.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int status = -1;
        cloud->initialize([&status](int value) { status = value; });
        ASSERT_TRUE(frameUntil([&] { return status >= 0; }));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(cloud->hasFailedToInitialize());
    }
    bool answered = false;
    cloud->loadFile(slot0, [&answered](const json& document) { answered = document.is_null(); });
    // After a failed initialisation a fetch still answers null at once, without frames.
    EXPECT_TRUE(answered);
    // Gone before the file is read, so that anything written on closing would show too.
    cloud.reset();
    EXPECT_EQ(readFile(storePath), text);
}

} // namespace
