#include "core/planning/ActionTodo.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/PlanningText.h"

ActionTodo ActionTodo::newOpen(const QUuid& id, const QString& title, const std::optional<QString>& note,
    const std::optional<QUuid>& projectID, ActionTodoAddress address, const QDateTime& at)
{
    ActionTodo todo;
    todo.id = id;
    todo.title = title;
    todo.note = normalizedNote(note);
    todo.projectID = projectID;
    todo.address = std::move(address);
    todo.state = ActionTodoState::open;
    todo.createdAt = at;
    todo.updatedAt = at;
    todo.stateChangedAt = at;
    return todo;
}

std::optional<QString> ActionTodo::normalizedNote(const std::optional<QString>& note)
{
    return PlanningText::trimmedOrNil(note);
}

bool ActionTodo::isStorable() const
{
    return !PlanningText::isBlank(title) && ActionFeedbackCalendar::isWellFormedKey(address.key);
}

QJsonObject ActionTodo::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("title", title)
        .set("note", note)
        .set("projectID", projectID)
        .set("address", address)
        .set("state", state)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("stateChangedAt", stateChangedAt)
        .set("recurrence", recurrence);
}

ActionTodo ActionTodo::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QString>("title"),
        r.optional<QString>("note"),
        r.optional<QUuid>("projectID"),
        r.required<ActionTodoAddress>("address"),
        r.required<ActionTodoState>("state"),
        r.required<QDateTime>("createdAt"),
        r.required<QDateTime>("updatedAt"),
        r.required<QDateTime>("stateChangedAt"),
        r.optional<ActionTodoRecurrenceSnapshot>("recurrence"),
    };
}
