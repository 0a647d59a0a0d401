#include "app/store/AppStore.h"

#include "core/ZedeRiviDayBoundary.h"

void AppStore::selectZedeRiviDay(const QDateTime& date, const QDateTime& at, const Calendar& cal)
{
    const QDateTime day = cal.startOfDay(date);
    setFollowsCurrentEvidenceDay(cal.isSameDay(day, ZedeRiviDayBoundary::identifier(at, cal)));
    loadZedeRiviDay(day, at, cal);
}
