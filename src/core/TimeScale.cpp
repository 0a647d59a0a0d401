#include "core/TimeScale.h"

#include "core/ZedeRiviDayBoundary.h"

#include <algorithm>

double TimeScale::clampedPixelsPerHour(double requested)
{
    return std::min(maximumDayPixelsPerHour, std::max(minimumDayPixelsPerHour, requested));
}

TimeScale TimeScale::forDay(const QDateTime& shownDate, const Calendar& calendar, double requestedPixelsPerHour)
{
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(shownDate, calendar);
    return { day.start, day.end, clampedPixelsPerHour(requestedPixelsPerHour), dayBottomPad };
}
