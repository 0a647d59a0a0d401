#include "core/planning/DayPlanResidualTodoProjection.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionTodoProjection.h"
#include "core/planning/CalendarSteps.h"

#include <algorithm>
#include <map>

namespace DayPlanResidualTodoProjection {

std::vector<DayPlanResidualTodo> make(
    const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar, int dayCount)
{
    if (dayCount < 1)
        return {};
    std::map<QString, int> distanceByKey;
    for (int d = 1; d <= dayCount; ++d) {
        if (const auto date = CalendarSteps::addingDays(calendar, -d, now))
            distanceByKey.emplace(ActionFeedbackCalendar::dayKey(*date, calendar), d);
    }

    std::vector<DayPlanResidualTodo> result;
    for (const ActionTodo& todo : todos) {
        if (todo.state != ActionTodoState::open || todo.recurrence || todo.address.kind != ActionTodoAddressKind::day)
            continue;
        if (const auto found = distanceByKey.find(todo.address.key); found != distanceByKey.end())
            result.push_back({ todo, found->second });
    }
    std::stable_sort(result.begin(), result.end(), [](const DayPlanResidualTodo& a, const DayPlanResidualTodo& b) {
        if (a.daysAgo != b.daysAgo)
            return a.daysAgo < b.daysAgo;
        return ActionTodoProjection::createdBefore(a.todo, b.todo);
    });
    return result;
}

} // namespace DayPlanResidualTodoProjection
