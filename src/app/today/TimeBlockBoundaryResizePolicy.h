#pragma once

#include "core/ClosedDateRange.h"
#include "core/planning/DateInterval.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The edge of a time block that a resize moves.
enum class TimeBlockResizeEdge { start, end };

// How far a block's edge may move: whole minutes, inside the day, never into a neighbour,
// and never shorter than one minute.
namespace TimeBlockBoundaryResizePolicy {

inline constexpr qint64 minimumLengthSeconds = 60;

// The block's new half-open range when `edge` moves to `proposedDate` (rounded to the
// nearest minute); none when `endAt` is not after `startAt`. The one-minute minimum wins
// over the neighbours and the allowed range.
std::optional<DateInterval> adjustedRange(const QDateTime& startAt, const QDateTime& endAt, TimeBlockResizeEdge edge,
    const QDateTime& proposedDate, const std::vector<DateInterval>& occupiedRanges,
    const ClosedDateRange& allowedRange);

} // namespace TimeBlockBoundaryResizePolicy
