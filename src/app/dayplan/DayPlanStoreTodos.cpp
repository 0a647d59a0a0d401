// Action todos: one write path for every change of a todo, published only once written.
#include "app/dayplan/DayPlanStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"

#include <algorithm>

namespace {

const QString todoOperation = QStringLiteral("todos");
const QString todoRepositoryUnavailable = QStringLiteral("Todo repository unavailable.");

} // namespace

bool DayPlanStore::persistActionTodo(const ActionTodo& todo) { return persistActionTodos({ todo }); }

bool DayPlanStore::persistActionTodos(const std::vector<ActionTodo>& todos)
{
    if (!m_context.actionFeedbackRepository()) {
        m_context.reportStorageFailure(todoOperation, PersistenceState::unavailable(todoRepositoryUnavailable));
        return false;
    }
    try {
        m_context.actionFeedbackRepository()->saveActionTodos(todos);
    } catch (...) {
        m_context.reportStorageFailure(todoOperation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_context.reportStorageSuccess(todoOperation);
    return true;
}

bool DayPlanStore::mutateActionTodo(const QUuid& todoID, const std::function<void(ActionTodo&)>& mutation)
{
    const auto stored = std::find_if(
        m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& t) { return t.id == todoID; });
    if (stored == m_actionTodos.end())
        return false;
    const auto index = stored - m_actionTodos.begin();
    ActionTodo changed = *stored;
    mutation(changed);
    if (changed == *stored || !persistActionTodo(changed))
        return false;
    std::vector<ActionTodo> todos = m_actionTodos;
    todos[index] = std::move(changed);
    setActionTodos(std::move(todos));
    return true;
}

std::optional<DayPlanStore::CreatedActionTodo> DayPlanStore::createActionTodo(const QString& title,
    const std::optional<QString>& note, const std::optional<QUuid>& projectID, ActionTodoBucket bucket,
    const std::optional<ActionTodoRecurrenceSchedule>& recurrenceSchedule, const QDateTime& at,
    const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (recurrenceSchedule) {
        if (bucket != ActionTodoBucket::today)
            return std::nullopt;
        const auto definitionID
            = createActionTodoRecurrence(trimmed, note, projectID, *recurrenceSchedule, at, cal, makeIdentifier);
        if (!definitionID)
            return std::nullopt;
        const auto occurrence = actionTodoOccurrence(*definitionID, at, cal);
        // A schedule that skips today made only the definition; say so rather than pass its
        // id off as a todo's.
        if (!occurrence)
            return CreatedActionTodo { CreatedActionTodo::Kind::recurrenceDefinition, *definitionID };
        return CreatedActionTodo { CreatedActionTodo::Kind::todo, occurrence->id };
    }
    const ActionTodoAddress address = bucket == ActionTodoBucket::today
        ? ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(at, cal))
        : ActionTodoAddress::week(ActionFeedbackCalendar::weekKey(at, cal));
    ActionTodo todo = ActionTodo::newOpen(makeIdentifier(), trimmed, note, projectID, address, at);
    if (!persistActionTodo(todo))
        return std::nullopt;
    std::vector<ActionTodo> todos = m_actionTodos;
    todos.push_back(todo);
    setActionTodos(std::move(todos));
    return CreatedActionTodo { CreatedActionTodo::Kind::todo, todo.id };
}

namespace {

bool holdsEdit(const std::vector<ActionTodo>& todos, const QUuid& id, const QString& title,
    const std::optional<std::optional<QString>>& note, const std::optional<QUuid>& projectID)
{
    const auto todo
        = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
    return todo != todos.end() && todo->title == title && todo->projectID == projectID
        && (!note || todo->note == *note);
}

} // namespace

bool DayPlanStore::updateActionTodo(
    const QUuid& todoID, const QString& title, const std::optional<QUuid>& projectID, const QDateTime& at)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return false;
    mutateActionTodo(todoID, [&](ActionTodo& todo) {
        todo.title = trimmed;
        todo.projectID = projectID;
        todo.updatedAt = at;
    });
    return holdsEdit(m_actionTodos, todoID, trimmed, std::nullopt, projectID);
}

bool DayPlanStore::updateActionTodo(const QUuid& todoID, const QString& title, const std::optional<QString>& note,
    const std::optional<QUuid>& projectID, const QDateTime& at)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return false;
    const auto normalized = ActionTodo::normalizedNote(note);
    mutateActionTodo(todoID, [&](ActionTodo& todo) {
        todo.title = trimmed;
        todo.note = normalized;
        todo.projectID = projectID;
        todo.updatedAt = at;
    });
    return holdsEdit(m_actionTodos, todoID, trimmed, normalized, projectID);
}

bool DayPlanStore::updateActionTodoNote(
    const QUuid& todoID, const std::optional<QString>& note, const QDateTime& at)
{
    const auto normalized = ActionTodo::normalizedNote(note);
    mutateActionTodo(todoID, [&](ActionTodo& todo) {
        todo.note = normalized;
        todo.updatedAt = at;
    });
    const auto todo = std::find_if(
        m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& t) { return t.id == todoID; });
    return todo != m_actionTodos.end() && todo->note == normalized;
}

void DayPlanStore::setActionTodoState(
    const QUuid& todoID, ActionTodoState state, const QDateTime& at, const Calendar& cal)
{
    const bool changed = mutateActionTodo(todoID, [&](ActionTodo& todo) {
        if (todo.state == state)
            return;
        todo.state = state;
        todo.stateChangedAt = at;
        todo.updatedAt = at;
    });
    if (changed)
        reconcileDayPlanSelection(at, cal);
}

void DayPlanStore::setActionTodoState(const QUuid& todoID, ActionTodoState state, const QDateTime& at)
{
    setActionTodoState(todoID, state, at, m_context.calendar());
}

ActionTodoProjection DayPlanStore::actionTodoProjection(const QDateTime& at, const Calendar& cal) const
{
    return ActionTodoProjection::make(m_actionTodos, at, cal);
}

