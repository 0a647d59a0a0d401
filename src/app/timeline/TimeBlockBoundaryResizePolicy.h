#pragma once

#include "core/ClosedDateRange.h"

#include <QDateTime>

#include <optional>
#include <vector>

enum class TimeBlockResizeEdge { start, end };

// A half-open stretch of time [lower, upper).
struct TimeBlockTimeRange {
    QDateTime lower;
    QDateTime upper;

    friend bool operator==(const TimeBlockTimeRange&, const TimeBlockTimeRange&) = default;
};

// How far a dragged edge may go: to whole minutes, within the day, never past the
// neighbouring block, never under one minute. The view calls it while dragging, the store
// again before it applies an edit.
namespace TimeBlockBoundaryResizePolicy {

// Nearest whole minute, halves away from zero.
QDateTime roundedToMinute(const QDateTime& moment);

// None when the current range is empty, or when one minute does not fit before the
// neighbour: an edit never makes two blocks overlap.
std::optional<TimeBlockTimeRange> adjustedRange(const QDateTime& startAt, const QDateTime& endAt,
    TimeBlockResizeEdge edge, const QDateTime& proposedDate, const std::vector<TimeBlockTimeRange>& occupiedRanges,
    const ClosedDateRange& allowedRange);

} // namespace TimeBlockBoundaryResizePolicy

namespace ManualTimeBlockCreationPolicy {

// The two drag ends in order, each on its nearest minute; none unless the start is before
// the end and both lie within the day.
std::optional<TimeBlockTimeRange> selectedRange(const QDateTime& from, const QDateTime& to, const ClosedDateRange& day);

} // namespace ManualTimeBlockCreationPolicy
