/*
 * Runs one SQL statement through SQLite's C API, with _result as the state that ties the methods
 * together. The constructor prepares, the binders return the object so that calls can be chained,
 * and step() or execute() runs it. The column readers look at the current row, so they are for use
 * after step() has returned true. A failure on the way stays in _result, which lets a caller chain
 * the calls and check once at the end.
 */
#include "game/app/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql)
{
    // -1 reads sql up to its NUL; with no tail pointer, a second statement after a semicolon is
    // ignored.
    _result = sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr);
    // An empty or comment-only text prepares to no statement at all; there is nothing to step.
    if (_result == SQLITE_OK && _statement == nullptr)
        _result = SQLITE_MISUSE;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(_statement);
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may be a temporary that is gone before
    // step().
    keep(sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bindInteger(int index, std::int64_t value)
{
    keep(sqlite3_bind_int64(_statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bindReal(int index, double value)
{
    keep(sqlite3_bind_double(_statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const std::optional<std::string>& bytes)
{
    if (!bytes)
        keep(sqlite3_bind_null(_statement, index));
    else
        keep(sqlite3_bind_blob64(_statement, index, bytes->data(), bytes->size(), SQLITE_TRANSIENT));
    return *this;
}

bool SqliteStatement::step()
{
    if (failed())
        return false;
    _result = sqlite3_step(_statement);
    return _result == SQLITE_ROW;
}

bool SqliteStatement::execute()
{
    step();
    // A statement that yields a row leaves SQLITE_ROW here, so the answer is false although
    // failed() is false too.
    return _result == SQLITE_DONE;
}

bool SqliteStatement::failed() const
{
    return _result != SQLITE_OK && _result != SQLITE_ROW && _result != SQLITE_DONE;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(_statement, column);
}

std::string SqliteStatement::text(int column) const
{
    const auto* bytes = sqlite3_column_text(_statement, column);
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its length.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), sqlite3_column_bytes(_statement, column))
                 : std::string();
}

std::optional<std::string> SqliteStatement::blob(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const void* bytes = sqlite3_column_blob(_statement, column);
    const int size = sqlite3_column_bytes(_statement, column);
    // SQLite gives a null pointer for a blob of no bytes; that becomes an empty string, distinct
    // from the nullopt of NULL.
    return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

void SqliteStatement::keep(int result)
{
    // Only the first failure is stored, so a later bind that works cannot hide it.
    if (_result == SQLITE_OK && result != SQLITE_OK)
        _result = result;
}
