#pragma once

#include "core/Calendar.h"
#include "core/FocusTimelineSession.h"
#include "core/TimeBlock.h"
#include "core/insights/InsightRangeSnapshot.h"

#include <QDateTime>
#include <QString>

#include <vector>

// How the insights measure time and write it. `now` stands in for the end of open blocks
// and running sessions; every interval is clipped to the range.
namespace InsightTime {

// Seconds between two moments, with their milliseconds.
inline double seconds(const QDateTime& from, const QDateTime& to)
{
    return (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}
// Nearest whole second, halves away from zero.
int rounded(double seconds);

// The union of the blocks' clipped intervals, overlaps counted once.
double duration(const std::vector<TimeBlock>& blocks, const QDateTime& now, const QDateTime& rangeStart,
    const QDateTime& rangeEnd);
double blockDuration(const TimeBlock& block, const QDateTime& now, const QDateTime& rangeStart,
    const QDateTime& rangeEnd);
// Focused seconds inside the range: a manual session's clipped share counts with its share
// of unpaused time; an inferred one at most its own length.
double focusDuration(const FocusTimelineSession& session, const QDateTime& now, const InsightRangeSelection& selection);

// Never below "1m", no time included; "45m", "2h", "1h 5m".
QString durationText(double seconds);
// "09:00 - 10:30" for a day; "3/5 09:00 - 3/5 10:30" for a week.
QString intervalText(const QDateTime& start, const QDateTime& end, const InsightRangeSelection& selection,
    const Calendar& calendar);
// The span from the first listed block to the last, clipped; "无来源" for none.
QString rangeText(const std::vector<TimeBlock>& blocks, const QDateTime& now, const InsightRangeSelection& selection,
    const Calendar& calendar);

} // namespace InsightTime
