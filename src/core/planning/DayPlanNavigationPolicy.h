#pragma once

#include "core/Calendar.h"
#include "core/planning/DayPlanNavigationRequest.h"

#include <QDateTime>

// Whether the day plan page must switch its day before carrying out a request.
namespace DayPlanNavigationPolicy {

struct Action {
    enum class Kind { selectDate, fulfill };

    Kind kind = Kind::fulfill;
    QDateTime date; // `selectDate`: the first instant of the requested day
    DayPlanNavigationTarget target; // `fulfill`

    friend bool operator==(const Action&, const Action&) = default;
};

Action action(const DayPlanNavigationRequest& request, const QDateTime& selectedDate, const Calendar& calendar);

} // namespace DayPlanNavigationPolicy
