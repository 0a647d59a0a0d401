#include "app/timeline/TimeBlockBoundaryResizePolicy.h"

#include <QTimeZone>

#include <cmath>

namespace TimeBlockBoundaryResizePolicy {

QDateTime roundedToMinute(const QDateTime& moment)
{
    // Whole minutes of the Unix epoch are whole minutes of any minute-aligned reference.
    const double minutes = std::round(static_cast<double>(moment.toMSecsSinceEpoch()) / 60000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(minutes) * 60000, Qt::UTC);
}

std::optional<TimeBlockTimeRange> adjustedRange(const QDateTime& startAt, const QDateTime& endAt,
    TimeBlockResizeEdge edge, const QDateTime& proposedDate, const std::vector<TimeBlockTimeRange>& occupiedRanges,
    const ClosedDateRange& allowedRange)
{
    if (!(endAt > startAt))
        return std::nullopt;
    const QDateTime proposed = roundedToMinute(proposedDate);
    if (edge == TimeBlockResizeEdge::end) {
        std::optional<QDateTime> obstacle;
        for (const TimeBlockTimeRange& r : occupiedRanges) {
            if (r.upper > endAt && r.lower >= startAt && (!obstacle || r.lower < *obstacle))
                obstacle = r.lower;
        }
        const QDateTime limit
            = obstacle && *obstacle < allowedRange.upperBound ? *obstacle : allowedRange.upperBound;
        const QDateTime minimum = startAt.addSecs(60);
        const QDateTime wanted = proposed < limit ? proposed : limit;
        const QDateTime newEnd = wanted > minimum ? wanted : minimum;
        if (obstacle && newEnd > *obstacle)
            return std::nullopt;
        return TimeBlockTimeRange { startAt, newEnd };
    }
    std::optional<QDateTime> obstacle;
    for (const TimeBlockTimeRange& r : occupiedRanges) {
        if (r.lower < startAt && r.upper <= endAt && (!obstacle || r.upper > *obstacle))
            obstacle = r.upper;
    }
    const QDateTime floor
        = obstacle && *obstacle >= allowedRange.lowerBound ? *obstacle : allowedRange.lowerBound;
    const QDateTime maximum = endAt.addSecs(-60);
    const QDateTime wanted = proposed > floor ? proposed : floor;
    const QDateTime newStart = wanted < maximum ? wanted : maximum;
    if (obstacle && newStart < *obstacle)
        return std::nullopt;
    return TimeBlockTimeRange { newStart, endAt };
}

} // namespace TimeBlockBoundaryResizePolicy

namespace ManualTimeBlockCreationPolicy {

std::optional<TimeBlockTimeRange> selectedRange(const QDateTime& from, const QDateTime& to, const ClosedDateRange& day)
{
    const QDateTime a = TimeBlockBoundaryResizePolicy::roundedToMinute(from < to ? from : to);
    const QDateTime b = TimeBlockBoundaryResizePolicy::roundedToMinute(from < to ? to : from);
    if (!(a < b) || a < day.lowerBound || b > day.upperBound)
        return std::nullopt;
    return TimeBlockTimeRange { a, b };
}

} // namespace ManualTimeBlockCreationPolicy
