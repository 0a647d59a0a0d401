#include "app/today/ManualTimeBlockCreationPolicy.h"

#include <QTimeZone>

#include <cmath>

namespace ManualTimeBlockCreationPolicy {

namespace {
// Seconds from the Unix epoch to 1 January 2001 UTC, the reference of the minute grid.
constexpr qint64 referenceDateSeconds = 978307200;
} // namespace

QDateTime roundedToMinute(const QDateTime& moment)
{
    const double sinceReference = moment.toMSecsSinceEpoch() / 1000.0 - referenceDateSeconds;
    const double minutes = std::round(sinceReference / 60.0);
    const qint64 seconds = static_cast<qint64>(minutes) * 60 + referenceDateSeconds;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

std::optional<ManualTimeBlockRange> selectedRange(const QDateTime& from, const QDateTime& to,
    const ClosedDateRange& within)
{
    const QDateTime start = roundedToMinute(std::min(from, to));
    const QDateTime end = roundedToMinute(std::max(from, to));
    if (!(start < end) || start < within.lowerBound || end > within.upperBound)
        return std::nullopt;
    return ManualTimeBlockRange { start, end };
}

} // namespace ManualTimeBlockCreationPolicy
