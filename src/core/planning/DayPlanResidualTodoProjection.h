#pragma once

#include "core/Calendar.h"
#include "core/planning/DayPlanResidualTodo.h"

#include <QDateTime>

#include <vector>

// The open todos left on each of the `dayCount` days before the day of `now`, yesterday
// first. Occurrences of recurring todos are not carried over.
namespace DayPlanResidualTodoProjection {

std::vector<DayPlanResidualTodo> make(
    const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar, int dayCount);

} // namespace DayPlanResidualTodoProjection
