#pragma once

#include "core/ClosedDateRange.h"

#include <QDateTime>

#include <optional>

// The range of a manual block, both ends on a whole minute, start before end.
struct ManualTimeBlockRange {
    QDateTime startAt;
    QDateTime endAt;

    friend bool operator==(const ManualTimeBlockRange&, const ManualTimeBlockRange&) = default;
};

// Turns the two ends of a drag on the block lane into a new block's range. The timeline
// applies it while the user drags; the store applies it again before it creates the block.
namespace ManualTimeBlockCreationPolicy {

// Ends in either order, each rounded to the nearest minute (half a minute rounds up). None
// when both round to one minute, or when a rounded end leaves `within`: a range is refused
// whole, never shortened.
std::optional<ManualTimeBlockRange> selectedRange(const QDateTime& from, const QDateTime& to,
    const ClosedDateRange& within);

// The moment rounded to the nearest whole minute, halves away from zero.
QDateTime roundedToMinute(const QDateTime& moment);

} // namespace ManualTimeBlockCreationPolicy
