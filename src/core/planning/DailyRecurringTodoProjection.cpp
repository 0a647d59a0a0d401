#include "core/planning/DailyRecurringTodoProjection.h"

#include "core/planning/ActionTodoProjection.h"

#include <algorithm>

DailyRecurringTodoProjection DailyRecurringTodoProjection::make(
    const std::vector<ActionTodo>& todos, const QString& localDateKey)
{
    std::vector<ActionTodo> occurrences;
    std::copy_if(todos.begin(), todos.end(), std::back_inserter(occurrences), [&](const ActionTodo& todo) {
        return todo.address.isDay(localDateKey) && todo.recurrence && todo.state != ActionTodoState::dropped;
    });
    std::stable_sort(occurrences.begin(), occurrences.end(), ActionTodoProjection::createdBefore);

    DailyRecurringTodoProjection result;
    for (const ActionTodo& todo : occurrences) {
        const bool completed = todo.state == ActionTodoState::completed;
        result.items.push_back({ todo.id, todo.title, completed ? QStringLiteral("已完成") : QStringLiteral("未标记"),
            completed });
    }
    return result;
}
