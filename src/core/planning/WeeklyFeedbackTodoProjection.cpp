#include "core/planning/WeeklyFeedbackTodoProjection.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/WeekPlanCalendar.h"

#include <algorithm>
#include <QSet>

namespace WeeklyFeedbackTodoProjection {

std::vector<ActionTodo> make(const QUuid& projectID, const QString& localWeekStartKey,
    const std::vector<ActionTodo>& weekAddressedTodos, const std::vector<ActionTodo>& todos, const Calendar& calendar)
{
    const auto interval = WeekPlanCalendar::interval(localWeekStartKey, calendar);
    if (!interval)
        return {};
    QSet<QUuid> counted;
    for (const ActionTodo& todo : weekAddressedTodos)
        counted.insert(todo.id);
    auto dayInWeek = [&](const ActionTodoAddress& address) {
        if (address.kind != ActionTodoAddressKind::day || !ActionFeedbackCalendar::isWellFormedKey(address.key))
            return false;
        const auto start = WeekPlanCalendar::startDate(address.key, calendar);
        return start && *start >= interval->start && *start < interval->end;
    };
    std::vector<ActionTodo> selected;
    for (const ActionTodo& todo : todos) {
        if (todo.projectID == projectID && (counted.contains(todo.id) || dayInWeek(todo.address)))
            selected.push_back(todo);
    }
    std::stable_sort(selected.begin(), selected.end(), [](const ActionTodo& a, const ActionTodo& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
    });
    return selected;
}

} // namespace WeeklyFeedbackTodoProjection
