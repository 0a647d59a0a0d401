#include "persistence/SQLiteRow.h"

#include <sqlite3.h>

// Each column is read under one hold of the connection's lock: the value's own readers take
// none, and turning a value into text may allocate from the connection, which another
// thread may be using. Taken again by the column call, the lock is recursive and cheap. The
// value stays valid, as the texts it hands out, until the next step.
class SQLiteRow::ConnectionLock {
public:
    explicit ConnectionLock(const SQLiteRow& row)
        : m_mutex(row.m_holds > 0 ? nullptr : sqlite3_db_mutex(sqlite3_db_handle(row.m_statement)))
    {
        // Under a hold (every column of a long load) there is nothing to take: no call.
        if (m_mutex)
            sqlite3_mutex_enter(m_mutex);
    }
    ~ConnectionLock()
    {
        if (m_mutex)
            sqlite3_mutex_leave(m_mutex);
    }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

SQLiteRow::Hold::Hold(const SQLiteRow& row)
    : m_row(row)
{
    sqlite3_mutex_enter(sqlite3_db_mutex(sqlite3_db_handle(row.m_statement)));
    ++row.m_holds;
}

SQLiteRow::Hold::~Hold()
{
    --m_row.m_holds;
    sqlite3_mutex_leave(sqlite3_db_mutex(sqlite3_db_handle(m_row.m_statement)));
}

int SQLiteRow::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SQLiteRow::isNull(int column) const
{
    const ConnectionLock lock(*this);
    return sqlite3_value_type(sqlite3_column_value(m_statement, column)) == SQLITE_NULL;
}

std::optional<QString> SQLiteRow::text(int column) const
{
    if (const auto bytes = utf8(column))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

std::optional<QByteArray> SQLiteRow::bytes(int column) const
{
    if (const auto bytes = utf8(column))
        return bytes->toByteArray();
    return std::nullopt;
}

std::optional<QByteArrayView> SQLiteRow::utf8(int column) const
{
    const ConnectionLock lock(*this);
    sqlite3_value* const v = sqlite3_column_value(m_statement, column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    // The text first: its length in bytes is then that of the UTF-8 form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int length = sqlite3_value_bytes(v);
    return QByteArrayView(data, length);
}

std::optional<std::int64_t> SQLiteRow::integer(int column) const
{
    const ConnectionLock lock(*this);
    sqlite3_value* const v = sqlite3_column_value(m_statement, column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_int64(v);
}

std::optional<double> SQLiteRow::real(int column) const
{
    const ConnectionLock lock(*this);
    sqlite3_value* const v = sqlite3_column_value(m_statement, column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_double(v);
}

std::int64_t SQLiteRow::int64(int column) const
{
    const ConnectionLock lock(*this);
    return sqlite3_value_int64(sqlite3_column_value(m_statement, column));
}
