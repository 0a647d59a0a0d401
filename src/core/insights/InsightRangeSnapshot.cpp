#include "core/insights/InsightRangeSnapshot.h"

#include "core/TodayZedeRiviViewState.h"

#include <algorithm>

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

InsightRangeSelection InsightRangeSelection::changingKind(InsightRange to) const
{
    return make(to, anchorDate, now, calendar());
}

bool InsightRangeSelection::canMoveForward() const
{
    const Calendar cal = calendar();
    const QDateTime next = cal.addingDays(kind == InsightRange::day ? 1 : 7, anchorDate);
    if (!next.isValid())
        return false;
    return cal.startOfDay(next) <= cal.startOfDay(now);
}

InsightRangeSelection InsightRangeSelection::moved(int steps) const
{
    const Calendar cal = calendar();
    QDateTime anchor = cal.addingDays(steps * (kind == InsightRange::day ? 1 : 7), anchorDate);
    if (!anchor.isValid())
        anchor = anchorDate;
    return make(kind, anchor, now, cal);
}

InsightRangeSelection InsightRangeSelection::selecting(const QDateTime& date) const
{
    return make(kind, date, now, calendar());
}

InsightRangeSelection InsightRangeSelection::current(const QDateTime& at, const Calendar& cal) const
{
    return make(kind, containsNow() ? at : anchorDate, at, cal);
}

QString InsightRangeSelection::title() const
{
    const Calendar cal = calendar();
    if (kind == InsightRange::day)
        return cal.format(startDate, QStringLiteral("M月d日 · EEE"), "zh_CN");
    QDateTime last = cal.addingDays(-1, endDate);
    if (!last.isValid())
        last = endDate;
    return cal.format(startDate, QStringLiteral("M月d日"), "zh_CN") + QStringLiteral(" - ")
        + cal.format(last, QStringLiteral("M月d日"), "zh_CN");
}

QString InsightRangeSelection::dateKey(const QDateTime& date, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(date);
    return QStringLiteral("%1-%2-%3")
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'));
}

int InsightRangeSelection::includedDayCount() const
{
    if (kind == InsightRange::day)
        return 1;
    if (now < startDate || now >= endDate)
        return 7;
    const Calendar cal = calendar();
    const QDateTime tomorrow = cal.addingDays(1, cal.startOfDay(now));
    return std::clamp(cal.daysBetween(startDate, tomorrow.isValid() ? tomorrow : now), 1, 7);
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
