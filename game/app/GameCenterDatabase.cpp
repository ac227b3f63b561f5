/*
 * Keeps scores and achievement progress in an SQLite file that is opened by the first call needing
 * it and stays open until destruction. Queries and updates go through open(), which returns at
 * once when there is a connection and otherwise opens the file, checks it and creates the tables.
 * SQLite errors during opening go through fail(), whose verdict on damage decides whether open()
 * leaves the file alone or replaces it after copying it aside.
 */
#include "game/app/GameCenterDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/Log.h"
#include "game/app/DamagedFileCopy.h"
#include "game/app/SqliteStatement.h"

namespace {

// Run at every opening, hence IF NOT EXISTS. Scores have no key, so each result is a row of its
// own, equal ones included; the ON CONFLICT clause in reportAchievement() needs the primary key on
// achievements.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS scores ("
    "  leaderboard TEXT NOT NULL, player TEXT NOT NULL, value INTEGER NOT NULL, time INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, time);"
    "CREATE TABLE IF NOT EXISTS achievements ("
    "  identifier TEXT PRIMARY KEY, percent REAL NOT NULL, time INTEGER NOT NULL);";

std::string readBytes(const std::string& path)
{
    // Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

GameCenterDatabase::GameCenterDatabase(std::string path)
    : _path(std::move(path))
{
}

GameCenterDatabase::~GameCenterDatabase()
{
    close();
}

bool GameCenterDatabase::open()
{
    if (_db != nullptr)
        return true;
    if (openFile() && createTables()) {
        _failureReported = false;
        return true;
    }
    const std::string reason = _lastError;
    const bool damaged = _damaged;
    // Closed before the file is copied or removed; this also makes _db null, so the next open()
    // starts over.
    close();
    std::error_code ignored;
    if (!std::filesystem::exists(_path, ignored)) {
        // Every later call tries again; one line says why they fail.
        if (!_failureReported)
            engine::printLog("Game Center: the database %s cannot be made (%s); scores and achievements are not kept",
                             _path.c_str(), reason.c_str());
        _failureReported = true;
        return false;
    }
    // A file that is busy or cannot be reached right now is the player's still: only a damaged
    // one gives way.
    if (!damaged) {
        if (!_failureReported)
            engine::printLog("Game Center: the database %s cannot be opened (%s); it is left as it is",
                             _path.c_str(), reason.c_str());
        _failureReported = true;
        return false;
    }
    // Scores and achievements cannot be read from it any more; its bytes stay beside it for
    // whoever wants to recover them, and the player carries on with a fresh file.
    const std::string aside = DamagedFileCopy::keep(_path, readBytes(_path));
    // Without a copy the damaged file holds the only bytes there are, so it is not removed.
    if (aside.empty()) {
        if (!_failureReported)
            engine::printLog("Game Center: the database %s cannot be opened (%s) and could not be copied aside; "
                             "it is left as it is",
                             _path.c_str(), reason.c_str());
        _failureReported = true;
        return false;
    }
    engine::printLog("Game Center: the database %s cannot be opened (%s); it is kept as %s and a new empty one "
                     "takes its place",
                     _path.c_str(), reason.c_str(), aside.c_str());
    std::filesystem::remove(_path, ignored);
    // These side files belong to the removed database; SQLite could apply a leftover journal or
    // log to the new file of the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(_path + suffix, ignored);
    // Tried once more only. A damaged file that could not be removed fails here again.
    if (openFile() && createTables())
        return true;
    close();
    return false;
}

bool GameCenterDatabase::openFile()
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), ignored);
    // SQLite normally sets _db even when opening fails, which lets fail() read the message and
    // obliges open() to close it. The content is not read yet, so damage shows up in
    // createTables().
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail("open");
    // A lock held by another connection is waited for up to two seconds before a call fails as
    // busy.
    sqlite3_busy_timeout(_db, 2000);
    return true;
}

bool GameCenterDatabase::createTables()
{
    // The schema alone does not read every page: a quick check finds a file damaged past its header.
    SqliteStatement check(_db, "PRAGMA quick_check");
    if (!check.step())
        return fail("check");
    // The check itself ran, so there is no error code for fail() to classify and the damage is
    // marked here. Only the first finding is kept.
    if (check.text(0) != "ok") {
        _lastError = "check: " + check.text(0);
        _damaged = true;
        return false;
    }
    if (sqlite3_exec(_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("schema");
    return true;
}

void GameCenterDatabase::close()
{
    if (_db != nullptr)
        sqlite3_close(_db);
    _db = nullptr;
}

bool GameCenterDatabase::fail(const char* what)
{
    // Message and code describe the latest SQLite call on this connection, so fail() has to come
    // before another one. It returns false so that callers can return it directly. A busy file
    // leaves _damaged false, and open() then does not replace it.
    _lastError = std::string(what) + ": " + (_db != nullptr ? sqlite3_errmsg(_db) : "out of memory");
    const int code = _db != nullptr ? sqlite3_errcode(_db) : SQLITE_NOMEM;
    _damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    return false;
}

bool GameCenterDatabase::addScore(const std::string& leaderboard, const std::string& player, int value,
                                  std::int64_t time)
{
    if (!open())
        return false;
    SqliteStatement insert(_db, "INSERT INTO scores (leaderboard, player, value, time) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, leaderboard).bind(2, player).bindInteger(3, value).bindInteger(4, time);
    return insert.execute() || fail("score");
}

std::optional<int> GameCenterDatabase::bestScore(const std::string& leaderboard, const std::string& player,
                                                 std::int64_t since)
{
    if (!open())
        return std::nullopt;
    SqliteStatement best(_db, "SELECT MAX(value) FROM scores WHERE leaderboard = ?1 AND player = ?2 AND time >= ?3");
    best.bind(1, leaderboard).bind(2, player).bindInteger(3, since);
    if (!best.step()) {
        fail("best score");
        return std::nullopt;
    }
    // MAX over no rows still gives one row, holding NULL: the player has no score in the period.
    if (best.isNull(0))
        return std::nullopt;
    return static_cast<int>(best.integer(0));
}

std::optional<int> GameCenterDatabase::rankOf(const std::string& leaderboard, int value, std::int64_t since)
{
    if (!open())
        return std::nullopt;
    // Each player counts once, by best score in the period, and only if it is strictly better, so
    // ties share a rank: with bests 90, 80, 80 and 50, a value of 80 ranks 2 and 50 ranks 4.
    SqliteStatement better(_db,
                     "SELECT COUNT(*) FROM (SELECT MAX(value) AS best FROM scores"
                     " WHERE leaderboard = ?1 AND time >= ?2 GROUP BY player) WHERE best > ?3");
    better.bind(1, leaderboard).bindInteger(2, since).bindInteger(3, value);
    if (!better.step()) {
        fail("rank");
        return std::nullopt;
    }
    return 1 + static_cast<int>(better.integer(0));
}

bool GameCenterDatabase::reportAchievement(const std::string& identifier, double percent, std::int64_t time,
                                           double& previousPercent)
{
    const std::optional<double> stored = achievementPercent(identifier);
    // achievementPercent() has already tried to open the database; its empty result alone would
    // not tell a failed opening from an achievement without a row.
    if (_db == nullptr)
        return false;
    previousPercent = stored.value_or(0.0);
    // Progress does not go back: with 50 stored, reporting 30 or 50 succeeds without writing and
    // keeps the old time, while 100 replaces percent and time. The caller gets 50 as the previous
    // value in each case.
    if (stored && *stored >= percent)
        return true;
    SqliteStatement upsert(_db, "INSERT INTO achievements (identifier, percent, time) VALUES (?1, ?2, ?3)"
                          " ON CONFLICT (identifier) DO UPDATE SET percent = excluded.percent, time = excluded.time");
    upsert.bind(1, identifier).bindReal(2, percent).bindInteger(3, time);
    return upsert.execute() || fail("achievement");
}

std::optional<double> GameCenterDatabase::achievementPercent(const std::string& identifier)
{
    if (!open())
        return std::nullopt;
    SqliteStatement select(_db, "SELECT percent FROM achievements WHERE identifier = ?1");
    select.bind(1, identifier);
    if (!select.step())
        return std::nullopt;
    return select.real(0);
}

bool GameCenterDatabase::resetAchievements()
{
    if (!open())
        return false;
    // Scores are left alone, and a table that is already empty counts as success.
    SqliteStatement clear(_db, "DELETE FROM achievements");
    return clear.execute() || fail("reset");
}
