#pragma once

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// The text form of timestamps in TEXT columns: UTC, three fractional digits, "Z",
// always 24 characters ("2025-03-01T08:15:30.123Z"), so that comparing texts compares
// moments. The parser accepts only that form.
namespace StoredTimestamp {

QString format(const QDateTime& moment);
std::optional<QDateTime> parse(const QString& text);
// The same parser over stored bytes as SQLite hands them out (any non-ASCII byte fails).
std::optional<QDateTime> parse(QLatin1StringView text);
// What that parser reads, as milliseconds since the epoch, without making a QDateTime.
std::optional<qint64> parseMilliseconds(QLatin1StringView text);

// Drops anything finer than a millisecond, so a moment survives a round trip.
QDateTime truncatedToMilliseconds(const QDateTime& moment);

} // namespace StoredTimestamp
