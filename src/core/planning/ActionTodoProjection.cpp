#include "core/planning/ActionTodoProjection.h"

#include "core/planning/ActionFeedbackCalendar.h"

#include <algorithm>

bool ActionTodoProjection::createdBefore(const ActionTodo& a, const ActionTodo& b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return Json::uuidText(a.id) < Json::uuidText(b.id);
}

ActionTodoProjection ActionTodoProjection::make(
    const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar)
{
    const QString todayKey = ActionFeedbackCalendar::dayKey(now, calendar);
    const QString weekKey = ActionFeedbackCalendar::weekKey(now, calendar);

    ActionTodoProjection result;
    std::vector<ActionTodo> byCreation = todos;
    std::stable_sort(byCreation.begin(), byCreation.end(), createdBefore);
    for (const ActionTodo& todo : byCreation) {
        if (todo.state != ActionTodoState::open)
            continue;
        if (todo.address.isDay(todayKey))
            result.todayOpen.push_back(todo);
        else if (todo.address.isWeek(weekKey))
            result.thisWeekOpen.push_back(todo);
    }

    std::vector<ActionTodo> processed;
    std::copy_if(todos.begin(), todos.end(), std::back_inserter(processed),
        [](const ActionTodo& todo) { return todo.isProcessed(); });
    std::stable_sort(processed.begin(), processed.end(), [](const ActionTodo& a, const ActionTodo& b) {
        if (a.stateChangedAt != b.stateChangedAt)
            return a.stateChangedAt > b.stateChangedAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    for (const ActionTodo& todo : processed) {
        if (todo.address.isDay(todayKey))
            result.todayProcessed.push_back(todo);
        else if (todo.address.isWeek(weekKey))
            result.thisWeekProcessed.push_back(todo);
    }
    return result;
}
