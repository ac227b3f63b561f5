/*
 * Points the settings store and the save manager, both shared by the whole process, at a temporary
 * folder for the length of one test, and lets tests read and write the raw files there. SetUp
 * moves the settings path before it makes the manager, and TearDown drops the manager before it
 * restores that path, so one manager does not serve two tests. `manager` is borrowed from the
 * singleton and dangles after destroyInstance until it is fetched again.
 */
#pragma once

#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "tests/support/FileUtilsFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tilvan::test {

// The rank a stored number names.
inline Rank rankOf(std::int32_t value)
{
    return static_cast<Rank>(value);
}

// A fresh save-data manager whose writable directory is an empty temporary folder.
class GameDataFixture : public FileUtilsFixture {
protected:
    void SetUp() override
    {
        FileUtilsFixture::SetUp();
        dataDir = temp / "data";
        std::filesystem::create_directories(dataDir);
        SettingsStore::getInstance().setFilePath(temp / "settings.json");
        // An earlier test may have left an instance with its own state, so it goes first.
        GameDataManager::destroyInstance();
        manager = GameDataManager::getInstance();
    }

    void TearDown() override
    {
        GameDataManager::destroyInstance();
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
        FileUtilsFixture::TearDown();
    }

    // A manager as a new process would make it.
    GameDataManager* restart()
    {
        // What the old manager held only in memory is lost here, and pointers into its slotSave
        // end with it.
        GameDataManager::destroyInstance();
        manager = GameDataManager::getInstance();
        return manager;
    }

    std::string pathOf(const std::string& name) const { return dataDir + "/" + name; }
    std::string contentOf(const std::string& name) const { return readFile(pathOf(name)); }
    void writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(pathOf(name), std::ios::binary) << text;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(pathOf(name)); }
    nlohmann::json documentOf(const std::string& name) const { return nlohmann::json::parse(contentOf(name)); }

    // Signs the document into the slot's file as the game would.
    void writeSlot(int slot, nlohmann::json document) const
    {
        // ASSERT_TRUE returns from this helper only; the calling test runs on after a failure.
        ASSERT_TRUE(GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(slot), document, true));
    }
    void chooseSlot(int slot) const { writeText("local_save.json", "{\"saveSlot\": " + std::to_string(slot) + "}"); }

    std::vector<std::string> fileNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir))
            names.push_back(entry.path().filename());
        // directory_iterator gives no fixed order, so names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    static void useSalt(const std::string& salt) { SettingsStore::getInstance().setString("saveSignatureSalt", salt); }

    static bool isMarked(const nlohmann::json& document)
    {
        // A document without the member is not marked; contains() must come first because
        // operator[] on a const object needs the key to exist.
        return document.contains("isAuthentic") && document["isAuthentic"] == false;
    }

    std::string dataDir;
    GameDataManager* manager = nullptr;
};

} // namespace tilvan::test
