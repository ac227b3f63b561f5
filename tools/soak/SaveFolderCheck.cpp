#include "SaveFolderCheck.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "engine/platform/FileUtils.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/SettingsStore.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/app/SqliteStatement.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonFile.h"
#include "game/data/SaveKeys.h"
#include "game/popups/SaveSlotSelectPopUp.h"

namespace fs = std::filesystem;

namespace {

constexpr char settingsFileName[] = "settings.json";
constexpr char gameCenterFileName[] = "gamecenter.sqlite";
// The marks of a file set aside as unreadable and of an atomic write's temporary file.
constexpr char unreadableMark[] = ".unreadable-";
constexpr char temporaryMark[] = ".tmp-";

bool isSlotFileName(const std::string& name)
{
    for (int slot = 0; slot < SaveSlotSelectPopUp::slotCount; ++slot)
        if (name == GameDataManager::getSlotFileName(slot))
            return true;
    return false;
}

// A signed document that verifies and was never marked as edited; otherwise why not.
std::string signatureProblem(const nlohmann::json& document, const std::string& fileName)
{
    nlohmann::json copy = document;
    if (GameDataManager::verifyAndMark(copy, fileName))
        return "its signature does not hold";
    const auto authentic = document.find(SaveKeys::isAuthentic);
    if (authentic != document.end() && *authentic == false)
        return "it was marked as edited (\"isAuthentic\" false)";
    return "";
}

void checkJsonFile(const fs::path& path, std::vector<std::string>& problems)
{
    JsonFileState state = JsonFileState::Missing;
    const nlohmann::json document = loadJsonFile(path.string(), state);
    const std::string name = path.filename().string();
    if (state != JsonFileState::Parsed || !document.is_object()) {
        problems.push_back(name + ": does not read as a JSON object");
        return;
    }
    if (!isSlotFileName(name))
        return;
    if (const std::string why = signatureProblem(document, name); !why.empty())
        problems.push_back(name + ": " + why);
}

// The salt the game signed with is the folder's setting, when it has one. The settings are read
// only when they parse: the store sets a damaged file aside as it reads it, and checking a kept
// folder must not change it. The game starts a damaged file's settings afresh, with the built-in
// salt; a path under the file, where nothing can be, gives the checker the same.
void useSettingsOf(const fs::path& folder)
{
    const fs::path settings = folder / settingsFileName;
    JsonFileState state = JsonFileState::Missing;
    const nlohmann::json document = loadJsonFile(settings.string(), state);
    const bool readable = state == JsonFileState::Parsed && document.is_object();
    SettingsStore::getInstance().setFilePath((readable ? settings : settings / "none").string());
}

void checkCloudStore(const std::string& path, std::vector<std::string>& problems)
{
    if (path.empty() || !fs::exists(path))
        return;
    SqliteCloudRecordStore store(path);
    const std::string zone = iCloudManagerObjC::zoneName;
    if (const auto error = store.fetchZone(zone); error != CloudRecordStore::Error::none) {
        if (error != CloudRecordStore::Error::zoneNotFound)
            problems.push_back(path + ": the cloud store does not answer (" + CloudRecordStore::errorName(error) + ")");
        return;
    }
    for (int slot = 0; slot < SaveSlotSelectPopUp::slotCount; ++slot) {
        const std::string name = GameDataManager::getSlotFileName(slot);
        CloudRecordStore::Record record;
        const auto error = store.fetchRecord(zone, name, record);
        if (error == CloudRecordStore::Error::unknownItem)
            continue;
        if (error != CloudRecordStore::Error::none) {
            problems.push_back("cloud " + name + ": cannot be fetched (" + CloudRecordStore::errorName(error) + ")");
            continue;
        }
        const nlohmann::json document = CloudSyncManager::documentFromBytes(record.saveData);
        if (!document.is_object())
            problems.push_back("cloud " + name + ": does not read as a JSON object");
        else if (const std::string why = signatureProblem(document, name); !why.empty())
            problems.push_back("cloud " + name + ": " + why);
    }
}

// Every row of every table the game keeps its scores and achievements in, read as the game reads
// them: a database the game cannot open again, or one missing a table or a column, fails.
void checkGameCenter(const fs::path& path, std::vector<std::string>& problems)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return;
    const std::string name = path.filename().string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problems.push_back(name + ": does not open as a SQLite database");
        sqlite3_close(db);
        return;
    }
    bool whole = false;
    {
        SqliteStatement integrity(db, "PRAGMA quick_check");
        whole = integrity.step() && integrity.text(0) == "ok";
    }
    if (!whole) {
        problems.push_back(name + ": not a database that passes its integrity check");
        sqlite3_close(db);
        return;
    }
    const char* const readings[] = {"SELECT leaderboard, player, value, time FROM scores",
                                    "SELECT identifier, percent, time FROM achievements"};
    for (const char* sql : readings) {
        SqliteStatement rows(db, sql);
        while (rows.step()) {
        }
        if (rows.failed())
            problems.push_back(name + ": " + sql + " fails (" + sqlite3_errstr(rows.result()) + ")");
    }
    sqlite3_close(db);
}

} // namespace

std::vector<std::string> SaveFolderCheck::check(const std::string& dataDir, const std::string& cloudStorePath)
{
    std::vector<std::string> problems;
    std::error_code error;
    if (!fs::is_directory(dataDir, error)) {
        problems.push_back(dataDir + ": not a folder");
        return problems;
    }
    // The game's file reader looks a relative name up among its resources, not in the folder.
    const fs::path folder = fs::absolute(dataDir, error);
    useSettingsOf(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.find(unreadableMark) != std::string::npos)
            problems.push_back(name + ": the game set a file aside as unreadable");
        else if (name.find(temporaryMark) != std::string::npos)
            problems.push_back(name + ": a temporary file of an unfinished write was left");
        else if (entry.is_regular_file() && entry.path().extension() == ".json")
            checkJsonFile(entry.path(), problems);
    }
    if (error)
        problems.push_back(dataDir + ": " + error.message());
    checkGameCenter(folder / gameCenterFileName, problems);
    checkCloudStore(cloudStorePath.empty() ? cloudStorePath : fs::absolute(cloudStorePath, error).string(),
                    problems);
    return problems;
}

bool SaveFolderCheck::seed(const std::string& dataDir, const std::string& descriptionPath, std::string& error)
{
    std::ifstream in(descriptionPath);
    const nlohmann::json description = nlohmann::json::parse(in, nullptr, false);
    if (!in || description.is_discarded() || !description.is_object()) {
        error = descriptionPath + ": not a JSON object";
        return false;
    }
    std::error_code made;
    fs::create_directories(dataDir, made);
    if (made) {
        error = dataDir + ": " + made.message();
        return false;
    }
    SettingsStore::getInstance().setFilePath((fs::path(dataDir) / settingsFileName).string());
    engine::FileUtils::getInstance()->setWritablePath(fs::path(dataDir).string() + "/");
    for (const auto& [name, value] : description.items()) {
        nlohmann::json document = value;
        if (!document.is_object() || name.find('/') != std::string::npos) {
            error = descriptionPath + ": " + name + " is not a file name with a JSON object";
            return false;
        }
        if (!GameDataManager::writeJsonFile(name, document, isSlotFileName(name))) {
            error = dataDir + "/" + name + ": not written";
            return false;
        }
    }
    return true;
}
