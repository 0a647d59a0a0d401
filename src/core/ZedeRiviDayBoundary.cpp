#include "core/ZedeRiviDayBoundary.h"

#include <QtGlobal>

ClosedDateRange ZedeRiviDayRange::closed() const
{
    if (start > end)
        qFatal("ZedeRiviDayRange: start lies after end");
    return ClosedDateRange { start, end };
}

namespace ZedeRiviDayBoundary {

namespace {

constexpr qint64 boundaryOffsetSeconds = 3 * 3600;

} // namespace

QDateTime boundaryDate(const QDateTime& on, const Calendar& calendar)
{
    if (auto boundary = calendar.dateBySettingTime(3, 0, 0, on))
        return *boundary;
    return on.addSecs(boundaryOffsetSeconds);
}

QDateTime identifier(const QDateTime& containing, const Calendar& calendar)
{
    const QDateTime dayStart = calendar.startOfDay(containing);
    if (containing < boundaryDate(dayStart, calendar))
        return calendar.startOfDay(calendar.addingDays(-1, dayStart));
    return dayStart;
}

ZedeRiviDayRange range(const QDateTime& forDate, const Calendar& calendar)
{
    const QDateTime dayStart = calendar.startOfDay(forDate);
    // The end is 03:00 of the next calendar date, not the start plus one day: where 03:00
    // is skipped the start moves to 04:00, and adding a day to that would overlap the next
    // day by an hour.
    return ZedeRiviDayRange { boundaryDate(dayStart, calendar),
        boundaryDate(calendar.addingDays(1, dayStart), calendar) };
}

ZedeRiviDayRange rangeContaining(const QDateTime& moment, const Calendar& calendar)
{
    return range(identifier(moment, calendar), calendar);
}

} // namespace ZedeRiviDayBoundary
