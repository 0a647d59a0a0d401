#include "core/TimeScale.h"

#include <algorithm>

double TimeScale::clampedPixelsPerHour(double requested)
{
    return std::min(maximumDayPixelsPerHour, std::max(minimumDayPixelsPerHour, requested));
}

TimeScale TimeScale::forDay(const QDateTime& dayStart, const QDateTime& dayEnd, double requestedPixelsPerHour)
{
    return { dayStart, dayEnd, clampedPixelsPerHour(requestedPixelsPerHour), dayBottomPad };
}
