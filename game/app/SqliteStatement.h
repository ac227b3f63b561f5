#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement that finalises itself. Every value reaches SQLite as a bound parameter
// (numbered from 1), never as text pasted into the SQL. The first failure, from preparing,
// binding or stepping, is kept in result() and every later step is refused.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, const std::string& text);
    SqliteStatement& bindInteger(int index, std::int64_t value);
    SqliteStatement& bindReal(int index, double value);
    // No bytes binds NULL.
    SqliteStatement& bindBlob(int index, const std::optional<std::string>& bytes);

    // True while there is a row.
    bool step();
    // Runs a statement that returns no rows; true when it finished without a failure.
    bool execute();
    bool failed() const;
    // SQLITE_OK, SQLITE_ROW, SQLITE_DONE or the first failure's code.
    int result() const { return _result; }

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    // The column's bytes, embedded NULs included.
    std::string text(int column) const;
    std::optional<std::string> blob(int column) const;

private:
    void keep(int result);

    sqlite3_stmt* _statement = nullptr;
    int _result = 0;
};
