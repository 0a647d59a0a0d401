#pragma once

#include "core/Calendar.h"
#include "core/TimeScale.h"

#include <QDateTime>

#include <optional>

// The two scales of the selection zoom.
namespace TimelineSelectionZoomPolicy {

// The scale a newly shown day starts with and the one a cleared selection returns to.
inline constexpr double defaultPixelsPerHour = TimeScale::minimumDayPixelsPerHour;
// The scale the timeline zooms to around a selected block.
inline constexpr double selectedBlockPixelsPerHour = TimeScale::maximumDayPixelsPerHour;

} // namespace TimelineSelectionZoomPolicy

// The moment the timeline puts on screen when a day is first shown.
namespace TimelineInitialScrollTarget {

// Today: two hours before the timeline's now; another day: an hour before its first record,
// or 03:00 without one. Kept inside the day (at most one second before its end). "Today" is
// the 03:00 day of the real clock, so between 00:00 and 03:00 it is still yesterday's date.
QDateTime date(const QDateTime& selectedDate, const QDateTime& timelineNow, const QDateTime& wallClockNow,
    const std::optional<QDateTime>& firstEvidenceDate, const Calendar& calendar);

} // namespace TimelineInitialScrollTarget
