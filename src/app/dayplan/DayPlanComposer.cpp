#include "app/dayplan/DayPlanComposer.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"

#include <algorithm>

namespace DayPlanComposerMutation {

std::optional<QUuid> persistedTodoID(const DayPlanComposerState& draft, DayPlanStore& store,
    const std::optional<QDateTime>& planDate, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime planDay = planDate.value_or(now);
    const QString title = draft.title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    if (!draft.editingTodoID)
        return store.createDayPlanTodo(title, draft.projectID, draft.destination, planDay, now, calendar);
    const QUuid id = *draft.editingTodoID;
    const DayPlanDestination current
        = store.dayPlanSelection().coreTodoID == id ? DayPlanDestination::core : DayPlanDestination::task;
    if (draft.destination != current) {
        const bool moved = draft.destination == DayPlanDestination::task
            ? store.insertDayPlanTask(id, std::nullopt, planDay, now, calendar)
            : store.setDayPlanCore(id, planDay, now, calendar);
        if (!moved)
            return std::nullopt;
    }
    store.updateActionTodo(id, title, draft.projectID, now);
    // Only an edit the store now holds counts as saved; otherwise the composer keeps its draft.
    const auto& todos = store.actionTodos();
    const auto saved = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
    if (saved == todos.end() || saved->title != title || saved->projectID != draft.projectID)
        return std::nullopt;
    return id;
}

std::optional<QUuid> persistNearbyEdit(const DayPlanComposerState& draft, const QString& note,
    DayPlanStore& store, const QDateTime& planDate, const QDateTime& now, const Calendar& calendar)
{
    const QString title = draft.title.trimmed();
    const auto trimmedNote = ActionTodo::normalizedNote(note);
    if (title.isEmpty() || !draft.editingTodoID)
        return std::nullopt;
    const QUuid id = *draft.editingTodoID;
    const QString key = ActionFeedbackCalendar::dayKey(planDate, calendar);
    const auto& todos = store.actionTodos();
    const auto todo = std::find_if(
        todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id && t.address.isDay(key); });
    if (todo == todos.end())
        return std::nullopt;
    if (todo->title == title && todo->note == trimmedNote && todo->projectID == draft.projectID)
        return id;
    return store.updateActionTodo(id, title, std::optional<QString>(note), draft.projectID, now)
        ? std::optional<QUuid>(id)
        : std::nullopt;
}

} // namespace DayPlanComposerMutation
