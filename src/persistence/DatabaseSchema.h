#pragma once

#include <QString>

#include <array>

// The SQL that builds and upgrades the database file. Versions 1 to 10 are the base
// script; 11 to 16 are one-time upgrade steps run by the writable repository.
namespace DatabaseSchema {

constexpr int currentVersion = 16;

// WAL mode, the 20 base tables with their indexes, and the records of versions 1 to 10.
QString baseScript();

struct ColumnAddition {
    const char* table;
    const char* definition; // the column name is its first word
};
// Columns that older files lack, added in this order after the base script.
extern const std::array<ColumnAddition, 9> columnAdditions;

// Version 13: the recurrence table and its index (the two todo columns are column
// additions; the unique index follows them).
QString recurrenceTableScript();
QString recurrenceDateIndex();
extern const std::array<ColumnAddition, 2> recurrenceColumns;
// Version 14.
QString ivraScript();
// Version 15 (the base script already creates it).
QString morningThoughtsTable();
// Version 16.
QString dailyReviewDraftsTable();

} // namespace DatabaseSchema
