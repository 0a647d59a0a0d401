#include "core/insights/InsightRangeSnapshot.h"

#include "core/TodayZedeRiviViewState.h"

namespace {

// Monday of the ISO-style week (Monday first, at least four days in the first week) that
// holds `dayStart`.
QDateTime mondayOf(const QDateTime& dayStart, const Calendar& calendar)
{
    const int weekday = calendar.weekday(dayStart); // 1 Sunday ... 7 Saturday
    const int back = (weekday + 5) % 7; // Monday 0 ... Sunday 6
    return calendar.startOfDay(calendar.addingDays(-back, dayStart));
}

} // namespace

InsightRangeSelection InsightRangeSelection::make(
    InsightRange kind, const QDateTime& anchorDate, const QDateTime& now, const Calendar& calendar)
{
    InsightRangeSelection selection;
    selection.kind = kind;
    selection.now = now;
    selection.timeZoneId = calendar.timeZoneId();
    const QDateTime todayStart = calendar.startOfDay(now);
    QDateTime anchor = calendar.startOfDay(anchorDate);
    if (anchor > todayStart)
        anchor = todayStart;
    selection.anchorDate = anchor;
    if (kind == InsightRange::day) {
        selection.startDate = anchor;
        selection.endDate = calendar.startOfDay(calendar.addingDays(1, anchor));
    } else {
        selection.startDate = mondayOf(anchor, calendar);
        selection.endDate = calendar.startOfDay(calendar.addingDays(7, selection.startDate));
    }
    return selection;
}

InsightRangeSnapshot InsightRangeSnapshot::day(const TodayZedeRiviViewState& flow,
    const std::vector<ProjectedFocusSession>& focusSessions, const std::optional<QDateTime>& now,
    const Calendar& calendar)
{
    InsightRangeSnapshot snapshot;
    snapshot.selection = InsightRangeSelection::make(InsightRange::day, flow.date, now.value_or(flow.now), calendar);
    snapshot.blocks = flow.blocks;
    snapshot.focusSessions = focusSessions;
    return snapshot;
}
