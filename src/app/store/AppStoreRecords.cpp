#include "app/store/AppStore.h"

#include "core/ZedeRiviDayBoundary.h"

void AppStore::selectZedeRiviDay(const QDateTime& date, const QDateTime& at, const Calendar& cal)
{
    // A calendar day (its midnight) names the time-flow day beginning on it; any other moment
    // opens the 03:00 day holding it. A day after today's (a calendar "today" before 03:00)
    // opens today's.
    const QDateTime midnight = cal.startOfDay(date);
    const QDateTime today = ZedeRiviDayBoundary::identifier(at, cal);
    QDateTime day = date == midnight ? midnight : ZedeRiviDayBoundary::identifier(date, cal);
    if (day > today)
        day = today;
    setFollowsCurrentEvidenceDay(cal.isSameDay(day, today));
    loadZedeRiviDay(day, at, cal);
}
