#include "core/planning/DayPlanNavigationPolicy.h"

namespace DayPlanNavigationPolicy {

Action action(const DayPlanNavigationRequest& request, const QDateTime& selectedDate, const Calendar& calendar)
{
    if (calendar.isSameDay(selectedDate, request.date))
        return { Action::Kind::fulfill, {}, request.target };
    return { Action::Kind::selectDate, calendar.startOfDay(request.date), {} };
}

} // namespace DayPlanNavigationPolicy
