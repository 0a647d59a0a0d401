#include "persistence/SQLiteRow.h"

#include <sqlite3.h>

// Each column is fetched with one call that takes the connection's lock; the value's own
// readers take none. A row is read only by the thread stepping its statement, and the value
// stays valid, as the texts it hands out, until the next step.
int SQLiteRow::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SQLiteRow::isNull(int column) const
{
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
    sqlite3_value* const v = sqlite3_column_value(m_statement, column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_int64(v);
}

std::optional<double> SQLiteRow::real(int column) const
{
    sqlite3_value* const v = sqlite3_column_value(m_statement, column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_double(v);
}

std::int64_t SQLiteRow::int64(int column) const
{
    return sqlite3_value_int64(sqlite3_column_value(m_statement, column));
}
