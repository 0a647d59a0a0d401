#include "app/today/TimeBlockBoundaryResizePolicy.h"

#include "app/today/ManualTimeBlockCreationPolicy.h"

#include <algorithm>

namespace TimeBlockBoundaryResizePolicy {

std::optional<DateInterval> adjustedRange(const QDateTime& startAt, const QDateTime& endAt, TimeBlockResizeEdge edge,
    const QDateTime& proposedDate, const std::vector<DateInterval>& occupiedRanges,
    const ClosedDateRange& allowedRange)
{
    if (!(endAt > startAt))
        return std::nullopt;
    const QDateTime proposed = ManualTimeBlockCreationPolicy::roundedToMinute(proposedDate);
    if (edge == TimeBlockResizeEdge::start) {
        QDateTime start = std::max(proposed, allowedRange.lowerBound);
        for (const DateInterval& other : occupiedRanges) {
            if (other.start < startAt && other.end <= endAt)
                start = std::max(start, other.end);
        }
        start = std::min(start, endAt.addSecs(-minimumLengthSeconds));
        return DateInterval { start, endAt };
    }
    QDateTime end = std::min(proposed, allowedRange.upperBound);
    for (const DateInterval& other : occupiedRanges) {
        if (other.end > endAt && other.start >= startAt)
            end = std::min(end, other.start);
    }
    end = std::max(end, startAt.addSecs(minimumLengthSeconds));
    return DateInterval { startAt, end };
}

} // namespace TimeBlockBoundaryResizePolicy
