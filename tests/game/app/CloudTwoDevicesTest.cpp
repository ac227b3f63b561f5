// Two processes sharing one cloud store are two devices of one player. The test process is
// device A; device B is this same test program started again to run only its disabled test
// DISABLED_CloudPeerProcess: idle with slot 0 active, answering through files in a shared
// folder. Every wait is for an event, bounded only by the hang guard; the peer ends with the
// test process.
#include "tests/game/app/CloudSyncFixture.h"

#include "engine/platform/FileUtils.h"
#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"
#include "game/app/LaunchOptions.h"
#include "game/app/SettingsStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/ChildProgram.h"
#include "tests/support/HangGuard.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using Error = CloudRecordStore::Error;

const char* const peerVariable = "TILVAN_TEST_CLOUD_PEER";

using tilvan::test::readFileBytes;
using tilvan::test::slot0;

// Written whole under another name first, so the other process never reads half a file.
void writeWhole(const std::string& path, const std::string& text)
{
    std::ofstream(path + ".part", std::ios::binary) << text;
    std::filesystem::rename(path + ".part", path);
}

long long nowTicks()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

json saveOf(int lifetimeMatches, const std::string& who)
{
    json document = {{"lifetimeMatches", lifetimeMatches}, {"saveChanges", 1}, {"who", who}};
    GameDataManager::signDocument(document, slot0);
    return document;
}

// Frames until the condition holds; a frame is a fixed step of the scheduler, as the game's
// loop runs it.
bool runFramesUntil(const std::function<bool()>& condition)
{
    return tilvan::test::stepUntil(
        condition, [] { engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); },
        std::chrono::milliseconds(5));
}

bool waitForFile(const std::string& path)
{
    return runFramesUntil([&] { return std::filesystem::exists(path); });
}

// Device B: its own data folder and settings, the store shared with A, and the application's
// remote-notification path wired as the game wires it.
// Disabled, so that only the two-devices test starts it.
TEST(DISABLED_CloudPeerProcess, ActsAsTheSecondDevice)
{
    const char* shared = std::getenv(peerVariable);
    if (shared == nullptr)
        GTEST_SKIP() << "started by CloudTwoDevicesTest only";
    const std::string dir = shared;
    engine::Director::getInstance();
    engine::FileUtils::getInstance()->setWritablePath(dir + "/b-data/");
    SettingsStore::getInstance().setFilePath(dir + "/b-data/settings.json");
    GameDataManager* data = GameDataManager::getInstance();
    data->loadSlotSave();

    CloudSyncManager cloud(std::make_unique<SqliteCloudRecordStore>(dir + "/store.sqlite"));
    AppDelegate application;
    AppController controller{LaunchOptions()};
    cloud.connectApplication(application);
    controller.registerForRemoteNotifications();
    application.getLifecycleSteps().startCloud();
    ASSERT_TRUE(runFramesUntil([&] { return cloud.hasSuccessfullyInitialized(); }));
    writeWhole(dir + "/b-ready", "");

    // Idle until A's push arrives through the notification path.
    ASSERT_TRUE(runFramesUntil([&] { return data->hasCloudSave(0); }));
    writeWhole(dir + "/b-pending", std::to_string(nowTicks()) + "\n" + data->getCloudSave(0)->dump());

    // Both devices fetch, then both save.
    ASSERT_TRUE(waitForFile(dir + "/go-fetch"));
    bool fetched = false;
    cloud.iCloudManager->loadFileFromiCloud(slot0, [&fetched](const std::optional<std::string>&) { fetched = true; });
    ASSERT_TRUE(runFramesUntil([&] { return fetched; }));
    writeWhole(dir + "/b-fetched", "");
    ASSERT_TRUE(waitForFile(dir + "/go-save"));
    std::optional<Error> saved;
    const json mine = saveOf(6, "B");
    writeWhole(dir + "/b-bytes", CloudSyncManager::bytesFromDocument(mine));
    cloud.iCloudManager->saveDataToiCloudWithData(CloudSyncManager::bytesFromDocument(mine), slot0,
                                            [&saved](Error error) { saved = error; });
    ASSERT_TRUE(runFramesUntil([&] { return saved.has_value(); }));
    writeWhole(dir + "/b-saved", CloudRecordStore::errorName(*saved));

    // The loser uploads again and settles by the newer rule.
    if (*saved != Error::none) {
        data->discardCloudSave(0);
        cloud.saveToCloudAsync(mine, slot0);
        ASSERT_TRUE(runFramesUntil([&] { return !cloud.hasUploadInFlight(); }));
        writeWhole(dir + "/b-settled", data->hasCloudSave(0) ? data->getCloudSave(0)->dump() : "null");
    }
    ASSERT_TRUE(waitForFile(dir + "/b-may-end"));
}

class CloudTwoDevicesTest : public tilvan::test::CloudSyncFixture {
protected:
    void TearDown() override
    {
        endPeer();
        CloudSyncFixture::TearDown();
    }

    bool startPeer()
    {
        std::filesystem::create_directories(shared / "b-data");
        peer = tilvan::test::startChildProgram(
            std::filesystem::read_symlink("/proc/self/exe"),
            {"--gtest_filter=DISABLED_CloudPeerProcess.*", "--gtest_also_run_disabled_tests"},
            {std::string(peerVariable) + "=" + shared.str()}, shared / "b.log");
        return peer > 0;
    }

    // The peer's exit status once it has ended; a peer still running after the hang guard is
    // killed.
    int endPeer()
    {
        if (peer <= 0)
            return -1;
        writeWhole(shared / "b-may-end", "");
        int status = 0;
        const bool ended = tilvan::test::stepUntil([&] { return ::waitpid(peer, &status, WNOHANG) == peer; }, [] {},
                                                   std::chrono::milliseconds(20));
        if (!ended) {
            ::kill(peer, SIGKILL);
            ::waitpid(peer, &status, 0);
        }
        peer = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string peerLog() const { return readFileBytes(shared / "b.log"); }

    bool awaitPeer(const std::string& name) { return waitForFile(shared / name); }

    tilvan::test::TempDir shared;
    pid_t peer = -1;
};

TEST_F(CloudTwoDevicesTest, APushReachesTheIdleDeviceAndAStaleSaveLosesWhole)
{
    // B plays slot 0 with an older save; A has played further.
    std::filesystem::create_directories(shared / "b-data");
    std::ofstream(shared / "b-data/slot0_save.json") << GameDataManager::serialise(saveOf(1, "B's own")) << "\n";
    const std::string bFile = readFileBytes(shared / "b-data/slot0_save.json");
    storePath = shared / "store.sqlite";
    makeCloud();
    initialise();
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(awaitPeer("b-ready")) << peerLog();

    // A saves a newer slot 0 and pushes it.
    writeSlot(0, saveOf(5, "A's push"));
    manager->loadSlotSave();
    cloud->saveToCloudAsync(manager->slotSave, slot0);
    ASSERT_TRUE(frameUntil([&] { return !cloud->hasUploadInFlight(); }));
    const long long pushed = nowTicks();
    ASSERT_TRUE(awaitPeer("b-pending")) << peerLog();
    std::istringstream pending(readFileBytes(shared / "b-pending"));
    long long seen = 0;
    std::string document;
    pending >> seen;
    std::getline(pending >> std::ws, document);
    // B's watcher looks at the store a few times a second, but how soon it gets to look is the
    // loaded machine's: a minute is a hang guard, no measure.
    EXPECT_LT(seen - pushed, 60000000) << "B held A's copy only after " << (seen - pushed) << " us";
    EXPECT_EQ(json::parse(document), cloudDocument(slot0));
    EXPECT_EQ(json::parse(document)["who"], "A's push");
    EXPECT_EQ(readFileBytes(shared / "b-data/slot0_save.json"), bFile);

    // Both fetch, then both save.
    bool fetched = false;
    cloud->iCloudManager->loadFileFromiCloud(slot0, [&fetched](const std::optional<std::string>&) { fetched = true; });
    ASSERT_TRUE(frameUntil([&] { return fetched; }));
    writeWhole(shared / "go-fetch", "");
    ASSERT_TRUE(awaitPeer("b-fetched")) << peerLog();
    writeWhole(shared / "go-save", "");
    const json mine = saveOf(8, "A");
    std::optional<Error> saved;
    cloud->iCloudManager->saveDataToiCloudWithData(CloudSyncManager::bytesFromDocument(mine), slot0,
                                             [&saved](Error error) { saved = error; });
    ASSERT_TRUE(frameUntil([&] { return saved.has_value(); }));
    ASSERT_TRUE(awaitPeer("b-saved")) << peerLog();
    const std::string bSaved = readFileBytes(shared / "b-saved");

    const std::string aSaved = CloudRecordStore::errorName(*saved);
    const bool aWon = aSaved == "none";
    EXPECT_TRUE((aWon && bSaved == "serverRecordChanged") || (aSaved == "serverRecordChanged" && bSaved == "none"))
        << "A: " << aSaved << ", B: " << bSaved;
    const std::string winnersBytes = aWon ? CloudSyncManager::bytesFromDocument(mine) : readFileBytes(shared / "b-bytes");
    EXPECT_EQ(cloudRecord(slot0)->saveData, winnersBytes);

    if (aWon) {
        // B's 6 is older than A's 8: A's copy becomes B's pending save; the record stays.
        ASSERT_TRUE(awaitPeer("b-settled")) << peerLog();
        EXPECT_EQ(json::parse(readFileBytes(shared / "b-settled"))["who"], "A");
        EXPECT_EQ(cloudDocument(slot0)["who"], "A");
    } else {
        // A's 8 is newer than B's 6: A's next upload replaces the record.
        cloud->saveToCloudAsync(mine, slot0);
        ASSERT_TRUE(frameUntil([&] { return !cloud->hasUploadInFlight(); }));
        EXPECT_EQ(cloudDocument(slot0)["who"], "A");
    }
    EXPECT_EQ(endPeer(), 0) << peerLog();
}

} // namespace
