#include "ui/today/TimelinePlacement.h"

#include "core/ZedeRiviDayBoundary.h"

#include <algorithm>

namespace TimelineInitialScrollTarget {

QDateTime date(const QDateTime& selectedDate, const QDateTime& timelineNow, const QDateTime& wallClockNow,
    const std::optional<QDateTime>& firstEvidenceDate, const Calendar& calendar)
{
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(selectedDate, calendar);
    const QDateTime lastMoment = day.end.addSecs(-1);
    const bool isToday = calendar.isSameDay(selectedDate, ZedeRiviDayBoundary::identifier(wallClockNow, calendar));
    QDateTime candidate;
    if (isToday)
        candidate = timelineNow.addSecs(-7200);
    else if (firstEvidenceDate)
        candidate = firstEvidenceDate->addSecs(-3600);
    else
        candidate = day.start;
    return std::min(lastMoment, std::max(day.start, candidate));
}

} // namespace TimelineInitialScrollTarget
