#include "persistence/SQLiteRow.h"

#include <sqlite3.h>

int SQLiteRow::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SQLiteRow::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::optional<QString> SQLiteRow::text(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    return QString::fromUtf8(bytes, length);
}

std::optional<QByteArray> SQLiteRow::bytes(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    return QByteArray(data, length);
}

std::optional<QByteArrayView> SQLiteRow::utf8(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    return QByteArrayView(data, length);
}

std::optional<std::int64_t> SQLiteRow::integer(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return sqlite3_column_int64(m_statement, column);
}

std::optional<double> SQLiteRow::real(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return sqlite3_column_double(m_statement, column);
}

std::int64_t SQLiteRow::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}
