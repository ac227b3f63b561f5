#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/FaultInjectingCloudStore.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/app/iCloudManagerObjC.h"
#include "tests/game/data/GameDataFixture.h"
#include "tests/support/HangGuard.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tilvan::test {

// The first save slot's file, under the name the cloud keeps it by.
inline const std::string slot0 = "slot0_save.json";

// A save-data manager in a temporary folder and a cloud sync over a temporary store, with
// faults to inject; completions reach the test through fixed-step frames of the scheduler.
class CloudSyncFixture : public GameDataFixture {
protected:
    using Operation = CloudRecordStore::Operation;
    using Error = CloudRecordStore::Error;

    void SetUp() override
    {
        GameDataFixture::SetUp();
        engine::Director::getInstance();
        storePath = temp / "cloud.sqlite";
        makeCloud();
    }

    void TearDown() override
    {
        cloud.reset();
        frame();
        GameDataFixture::TearDown();
    }

    // A sync as a new process on this store would make it.
    void makeCloud()
    {
        cloud.reset();
        auto injecting =
            std::make_unique<FaultInjectingCloudStore>(std::make_unique<SqliteCloudRecordStore>(storePath));
        faults = injecting.get();
        cloud = std::make_unique<CloudSyncManager>(std::move(injecting));
    }

    static void frame() { engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }

    // Frames until the condition holds.
    static bool frameUntil(const std::function<bool()>& condition)
    {
        return tilvan::test::stepUntil(condition, [] { frame(); });
    }

    // Completions arrive in the order the work was asked for, so once a fetch asked now has
    // answered, everything asked before it has too.
    void settle()
    {
        bool answered = false;
        cloud->loadFile("settle", [&answered](const nlohmann::json&) { answered = true; });
        ASSERT_TRUE(frameUntil([&] { return answered && !cloud->hasUploadInFlight(); }));
    }

    void initialise()
    {
        int status = -1;
        cloud->initialize([&status](int value) { status = value; });
        ASSERT_TRUE(frameUntil([&] { return status >= 0; }));
        ASSERT_EQ(status, 1);
    }

    static nlohmann::json save(int lifetimeMatches, const std::string& who)
    {
        return {{"lifetimeMatches", lifetimeMatches}, {"saveChanges", 1}, {"who", who}};
    }

    static std::string signedBytes(nlohmann::json document, const std::string& fileName)
    {
        GameDataManager::signDocument(document, fileName);
        return CloudSyncManager::bytesFromDocument(document);
    }

    // Stores bytes as a cloud copy the way another device would.
    void putCloudCopy(const std::string& fileName, const std::string& bytes) const
    {
        SqliteCloudRecordStore store(storePath);
        ASSERT_EQ(store.saveZone(iCloudManagerObjC::zoneName), Error::none);
        CloudRecordStore::Record record;
        store.fetchRecord(iCloudManagerObjC::zoneName, fileName, record);
        record.recordType = iCloudManagerObjC::recordType;
        record.recordName = fileName;
        record.saveData = bytes;
        ASSERT_EQ(store.saveRecord(iCloudManagerObjC::zoneName, record), Error::none);
    }

    std::optional<CloudRecordStore::Record> cloudRecord(const std::string& fileName) const
    {
        SqliteCloudRecordStore store(storePath);
        CloudRecordStore::Record record;
        if (store.fetchRecord(iCloudManagerObjC::zoneName, fileName, record) != Error::none)
            return std::nullopt;
        return record;
    }

    nlohmann::json cloudDocument(const std::string& fileName) const
    {
        const auto record = cloudRecord(fileName);
        return record ? CloudSyncManager::documentFromBytes(record->saveData) : nlohmann::json();
    }

    std::string storePath;
    FaultInjectingCloudStore* faults = nullptr;
    std::unique_ptr<CloudSyncManager> cloud;
};

} // namespace tilvan::test
