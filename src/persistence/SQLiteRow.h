#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3_stmt;

// The current result row of a query, read by zero-based column index. Valid only inside
// the row visitor it is handed to.
class SQLiteRow {
public:
    explicit SQLiteRow(sqlite3_stmt* statement) : m_statement(statement) { }

    // Holds the connection's lock while it lives, so that the reads of many columns in a row
    // take it once instead of once each.
    class Hold {
    public:
        explicit Hold(const SQLiteRow& row);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const SQLiteRow& m_row;
    };

    int columnCount() const;
    bool isNull(int column) const;
    // Absent when the column is NULL.
    std::optional<QString> text(int column) const;
    // The stored bytes as they are (JSON columns are checked for UTF-8 by their reader).
    std::optional<QByteArray> bytes(int column) const;
    // The stored text as SQLite's own UTF-8 bytes, without a copy; valid until the next
    // read of the same column or the next row.
    std::optional<QByteArrayView> utf8(int column) const;
    std::optional<std::int64_t> integer(int column) const;
    std::optional<double> real(int column) const;
    // The value as SQLite converts it (0 for NULL).
    std::int64_t int64(int column) const;

private:
    friend class Hold;
    class ConnectionLock;
    sqlite3_stmt* m_statement;
    mutable int m_holds = 0;
};
