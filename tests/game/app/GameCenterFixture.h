// A local Game Center over a database in a temporary folder, with a clock the test sets, the
// completions run by the test's own thread, and the log lines kept for checking.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Log.h"
#include "game/app/GameCenterConfiguration.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/SQLiteGameCenter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {

// Every line the engine logs while installed.
class LogLines {
public:
    LogLines() { previous = engine::setLogSink(&LogLines::keep); lines().clear(); }
    ~LogLines() { engine::setLogSink(previous); }

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return std::exchange(lines(), {});
    }

    // How many of the lines taken are `line`.
    int takeCount(const std::string& line)
    {
        const std::vector<std::string> taken = take();
        return static_cast<int>(std::count(taken.begin(), taken.end(), line));
    }

private:
    static void keep(const char* line)
    {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back(text);
    }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> kept;
        return kept;
    }
    static std::mutex& mutex()
    {
        static std::mutex guard;
        return guard;
    }
    engine::LogSink previous = nullptr;
};

inline GameCenterConfiguration shippedConfiguration()
{
    GameCenterConfiguration configuration;
    std::string error;
    EXPECT_TRUE(configuration.parse(readFileBytes(std::string(TILVAN_RESOURCES_DIR) + "/gamecenter.json"), error))
        << error;
    return configuration;
}

// The achievements stored in a local Game Center's file, by identifier.
inline std::vector<std::pair<std::string, double>> readStoredAchievements(const std::string& databasePath)
{
    std::vector<std::pair<std::string, double>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT identifier, percent FROM achievements ORDER BY identifier", -1, &select,
                           nullptr);
        while (select != nullptr && sqlite3_step(select) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                              sqlite3_column_double(select, 1));
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

// 2027-01-15, a fixed "now" for the scopes.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 60 * 60;

class GameCenterFixture {
protected:
    GameCenterFixture() { open(); }

    // As a new process would: everything in memory goes, the file stays.
    void open()
    {
        manager.reset();
        service.reset();
        service = std::make_shared<SQLiteGameCenter>(databasePath(), shippedConfiguration());
        service->setClock([this] { return now; });
        manager = std::make_unique<LeaderboardManager>(service);
    }

    std::string databasePath() const { return folder / "gamecenter.sqlite"; }

    // The stored achievements, read straight from the file.
    std::vector<std::pair<std::string, double>> storedAchievements() const
    {
        return readStoredAchievements(databasePath());
    }

    TempDir folder;
    std::int64_t now = kNow;
    std::shared_ptr<SQLiteGameCenter> service;
    std::unique_ptr<LeaderboardManager> manager;
};

} // namespace tilvan::test
