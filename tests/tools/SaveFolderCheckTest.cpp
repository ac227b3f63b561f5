/*
 * Tests that SaveFolderCheck accepts a save folder written by the game's code and names the fault
 * in a spoiled one. A test seeds a folder from a small player description, adds scores, damage or
 * cloud copies, then compares the list of problems that check returns. The settings store and the
 * file utilities are process-wide objects, so the fixture notes their paths before a test and puts
 * them back after it. Seeding has to come first, as the damage is done to the files it writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "SaveFolderCheck.h"
#include "engine/platform/FileUtils.h"
#include "game/app/GameCenterDatabase.h"
#include "game/app/SettingsStore.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/data/GameDataManager.h"
#include "tests/support/TempDir.h"

namespace {

// A player as the soak writes one: the local file and a slot, signed by the game's own code.
constexpr const char* kPlayer = R"({
    "local_save.json": {"saveSlot": 0, "seenArcadeSplash": 1},
    "slot0_save.json": {"tutorialComplete": true, "rank": 2}
})";

// A missing file reads as an empty string; where the result is then parsed as JSON, the parser
// throws and the test fails.
std::string savedText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesIn(const std::string& folder)
{
    // Keyed by file name, so two snapshots compare equal whatever order the directory is listed
    // in. Subfolders are not entered.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = savedText(entry.path().string());
    return files;
}

// The process works in another folder while this lives.
class WorkingFolder {
public:
    // The old folder is stored by the member initialiser, before the body changes it. The working
    // folder belongs to the whole process, so relative paths used elsewhere change meaning too
    // while this object lives.
    explicit WorkingFolder(const std::string& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // Runs on an early return from a failed ASSERT as well, so later tests do not start in a
    // folder that is about to be deleted.
    ~WorkingFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

class SaveFolderCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be read before seeding or a case can move the paths; TearDown hands these same
        // values back.
        settingsPath = SettingsStore::getInstance().getFilePath();
        writablePath = engine::FileUtils::getInstance()->getWritablePath();
        std::ofstream(dir / "player.json") << kPlayer;
    }

    void TearDown() override
    {
        SettingsStore::getInstance().setFilePath(settingsPath);
        engine::FileUtils::getInstance()->setWritablePath(writablePath);
    }

    // A fresh folder holding the player.
    std::string seeded(const std::string& name)
    {
        const std::string data = dir / name;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A failed seed is recorded and the path is still returned.
        EXPECT_TRUE(SaveFolderCheck::seed(data, dir / "player.json", error)) << error;
        return data;
    }

    tilvan::test::TempDir dir;
    std::string settingsPath;
    std::string writablePath;
};

TEST_F(SaveFolderCheckTest, APlayerWrittenByTheGamesCodeReadsClean)
{
    const std::string data = seeded("data");
    const nlohmann::json slot = nlohmann::json::parse(savedText(data + "/slot0_save.json"));
    // kPlayer has no saveID, so its presence shows that seeding put it there.
    EXPECT_TRUE(slot.contains("saveID")) << "the slot is signed";
    // The scores' database as the game makes and fills it.
    GameCenterDatabase scores(data + "/gamecenter.sqlite");
    double previous = 0;
    ASSERT_TRUE(scores.open());
    ASSERT_TRUE(scores.addScore("classic", "me", 120, 5));
    ASSERT_TRUE(scores.reportAchievement("firstRankUp", 100, 5, previous));
    // Nothing creates no-cloud.sqlite, so this also pins that a store path without a file is no
    // problem. The scores object is still alive here, so check reads the database alongside it.
    EXPECT_TRUE(SaveFolderCheck::check(data, dir / "no-cloud.sqlite").empty());
}

// Each thing a run may leave wrong is named with its file, and nothing else is.
TEST_F(SaveFolderCheckTest, EachFaultIsNamedWithItsFile)
{
    // The first text labels the failure output, spoil does one kind of damage to a freshly seeded
    // folder, and named is how the one resulting problem must begin.
    struct Case {
        const char* what;
        std::function<void(const std::string& data)> spoil;
        const char* named;
    };
    const Case cases[] = {
        {"an edited slot",
         [](const std::string& data) {
             std::string text = savedText(data + "/slot0_save.json");
             // Swaps nine characters for nine, rank 2 becoming 9 while the stored signature stays.
             // Had the saved text been spaced differently, find would give npos and replace would
             // throw, so the case cannot pass with an unedited slot.
             text.replace(text.find("\"rank\": 2"), 9, "\"rank\": 9");
             std::ofstream(data + "/slot0_save.json") << text;
         },
         "slot0_save.json: its signature does not hold"},
        {"a slot the game marked",
         [](const std::string&) {
             // The name carries no folder: the case relies on seeding having left the game's
             // writer pointed at the new folder.
             nlohmann::json slot = {{"isAuthentic", false}};
             GameDataManager::writeJsonFile("slot1_save.json", slot, true);
         },
         "slot1_save.json: it was marked as edited"},
        {"torn settings", [](const std::string& data) { std::ofstream(data + "/settings.json") << "{\"a\": "; },
         "settings.json: does not read as a JSON object"},
        {"a local file of another kind", [](const std::string& data) { std::ofstream(data + "/local_save.json") << "[1]"; },
         "local_save.json: does not read as a JSON object"},
        {"a file set aside",
         [](const std::string& data) { std::ofstream(data + "/slot2_save.json.unreadable-20261215T120000Z") << "{"; },
         "slot2_save.json.unreadable-20261215T120000Z: the game set a file aside as unreadable"},
        {"a temporary left", [](const std::string& data) { std::ofstream(data + "/local_save.json.tmp-12-0") << "{"; },
         "local_save.json.tmp-12-0: a temporary file of an unfinished write was left"},
        {"scores that are no database",
         [](const std::string& data) { std::ofstream(data + "/gamecenter.sqlite") << std::string(4096, 's'); },
         "gamecenter.sqlite: not a database that passes its integrity check"},
        {"scores without their achievements",
         [](const std::string& data) {
             sqlite3* db = nullptr;
             sqlite3_open((data + "/gamecenter.sqlite").c_str(), &db);
             // A sound database with a scores table but no achievements table, so the fault
             // appears only when achievements are queried.
             sqlite3_exec(db, "CREATE TABLE scores (leaderboard TEXT, player TEXT, value INTEGER, time INTEGER)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "gamecenter.sqlite: SELECT identifier, percent, time FROM achievements fails"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "data" + std::to_string(++folder);
        const std::string data = seeded(name);
        c.spoil(data);
        // Taken after the damage and before the first check, so a difference later can only come
        // from checking.
        const std::map<std::string, std::string> left = filesIn(data);
        const std::vector<std::string> problems = SaveFolderCheck::check(data, "");
        // Exactly one problem: the undamaged files must add none. Stopping here also guards the
        // index below.
        ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
        // rfind from position 0 is a starts-with test, so a message may go on after the expected
        // words.
        EXPECT_EQ(problems[0].rfind(c.named, 0), 0u) << problems[0];
        // A kept folder is checked again, and from its own parent by a relative name: the check
        // changed nothing and reads the same.
        EXPECT_EQ(filesIn(data), left);
        // From here a name such as data3 resolves against the parent. The problems must equal
        // those found by the full path, so no message may contain the folder as it was passed.
        WorkingFolder parent(dir.str());
        EXPECT_EQ(SaveFolderCheck::check(name, ""), problems);
        EXPECT_EQ(filesIn(data), left);
    }
}

// The slot copies in the cloud store are read as the slot files are: a copy that does not parse
// and a copy whose signature fails are named; a good copy is not.
TEST_F(SaveFolderCheckTest, CloudCopiesParseAndVerifyAsTheSlotFilesDo)
{
    const std::string data = seeded("data");
    const std::string good = savedText(data + "/slot0_save.json");
    nlohmann::json forged = nlohmann::json::parse(good);
    // Only the rank changes; the saveID copied from the good slot no longer fits the content.
    forged["rank"] = 9;
    const std::string store = dir / "cloud.sqlite";
    {
        // The inner scope destroys this store object before check opens the same file.
        SqliteCloudRecordStore cloud(store);
        // The zone is saved before the records that are placed in it.
        ASSERT_EQ(cloud.saveZone(iCloudManagerObjC::zoneName), CloudRecordStore::Error::none);
        const std::pair<const char*, std::string> copies[] = {
            {"slot0_save.json", good}, {"slot1_save.json", "{\"rank\": "}, {"slot2_save.json", forged.dump()}};
        for (const auto& [name, bytes] : copies) {
            CloudRecordStore::Record record{iCloudManagerObjC::recordType, name, bytes, ""};
            ASSERT_EQ(cloud.saveRecord(iCloudManagerObjC::zoneName, record), CloudRecordStore::Error::none);
        }
    }
    const std::vector<std::string> problems = SaveFolderCheck::check(data, store);
    // The whole list is compared, so the good slot0 copy and the seeded folder must add nothing,
    // and slot1 must come before slot2.
    EXPECT_EQ(problems, (std::vector<std::string>{"cloud slot1_save.json: does not read as a JSON object",
                                                  "cloud slot2_save.json: its signature does not hold"}));
}

} // namespace
