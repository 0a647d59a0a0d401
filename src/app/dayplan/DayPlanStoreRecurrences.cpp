// Recurring todos: definitions, the occurrence of each scheduled day, and their history.
#include "app/dayplan/DayPlanStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"

#include <QSet>

#include <algorithm>

namespace {

const QString todoOperation = QStringLiteral("todos");
const QString todoRepositoryUnavailable = QStringLiteral("Todo repository unavailable.");

bool isOccurrenceOf(const ActionTodo& todo, const QUuid& definitionID)
{
    return todo.recurrence && todo.recurrence->definitionID == definitionID;
}

auto findDefinition(std::vector<ActionTodoRecurrenceDefinition>& definitions, const QUuid& id)
{
    return std::find_if(definitions.begin(), definitions.end(),
        [&](const ActionTodoRecurrenceDefinition& definition) { return definition.id == id; });
}

} // namespace

bool DayPlanStore::persistActionTodoRecurrence(const ActionTodoRecurrenceDefinition& definition)
{
    if (!m_context.actionFeedbackRepository()) {
        m_context.reportStorageFailure(todoOperation, PersistenceState::unavailable(todoRepositoryUnavailable));
        return false;
    }
    try {
        m_context.actionFeedbackRepository()->saveActionTodoRecurrence(definition);
    } catch (...) {
        m_context.reportStorageFailure(todoOperation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_context.reportStorageSuccess(todoOperation);
    return true;
}

void DayPlanStore::materializeActionTodoRecurrences(
    const QDateTime& at, const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    const QString key = ActionFeedbackCalendar::dayKey(at, cal);
    // The definitions that have the day's occurrence, in any state; one pass over the todos.
    QSet<QUuid> made;
    for (const ActionTodo& todo : m_actionTodos) {
        if (todo.recurrence && todo.address.isDay(key))
            made.insert(todo.recurrence->definitionID);
    }
    std::vector<ActionTodo> occurrences;
    for (const ActionTodoRecurrenceDefinition& definition : m_actionTodoRecurrences) {
        if (made.contains(definition.id) || !definition.isScheduled(at, cal))
            continue;
        ActionTodo occurrence = ActionTodo::newOpen(
            makeIdentifier(), definition.title, definition.note, definition.projectID, ActionTodoAddress::day(key), at);
        occurrence.recurrence = ActionTodoRecurrenceSnapshot { definition.id, definition.schedule };
        made.insert(definition.id);
        occurrences.push_back(std::move(occurrence));
    }
    if (occurrences.empty())
        return;
    // One transaction for the day's occurrences. When it fails, each is written on its own so
    // one bad definition does not hold back the others; the unwritten ones wait for the next
    // materialization.
    if (!persistActionTodos(occurrences)) {
        if (!m_context.actionFeedbackRepository())
            return;
        std::vector<ActionTodo> written;
        std::optional<QString> failure;
        for (ActionTodo& occurrence : occurrences) {
            try {
                m_context.actionFeedbackRepository()->saveActionTodo(occurrence);
                written.push_back(std::move(occurrence));
            } catch (...) {
                failure = AppStoreErrors::describeCurrent();
            }
        }
        // The failure stays published while any occurrence is unwritten.
        if (failure)
            m_context.reportStorageFailure(todoOperation, PersistenceState::saveFailed(*failure));
        else
            m_context.reportStorageSuccess(todoOperation);
        occurrences = std::move(written);
        if (occurrences.empty())
            return;
    }
    // Published once: every written occurrence joins the list in definition order.
    std::vector<ActionTodo> todos = m_actionTodos;
    todos.insert(todos.end(), std::make_move_iterator(occurrences.begin()), std::make_move_iterator(occurrences.end()));
    setActionTodos(std::move(todos));
}

std::optional<QUuid> DayPlanStore::createActionTodoRecurrence(const QString& title, const std::optional<QString>& note,
    const std::optional<QUuid>& projectID, const ActionTodoRecurrenceSchedule& schedule, const QDateTime& at,
    const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !schedule.isValid())
        return std::nullopt;
    ActionTodoRecurrenceDefinition definition;
    definition.id = makeIdentifier();
    definition.title = trimmed;
    definition.note = ActionTodo::normalizedNote(note);
    definition.projectID = projectID;
    definition.schedule = schedule;
    definition.startsOn = ActionFeedbackCalendar::dayKey(at, cal);
    definition.createdAt = at;
    definition.updatedAt = at;
    if (!persistActionTodoRecurrence(definition))
        return std::nullopt;
    std::vector<ActionTodoRecurrenceDefinition> definitions = m_actionTodoRecurrences;
    definitions.push_back(definition);
    setActionTodoRecurrences(std::move(definitions));
    materializeActionTodoRecurrences(at, cal, makeIdentifier);
    addRecurringOccurrenceToDayPlanIfNeeded(definition.id, at, cal);
    return definition.id;
}

void DayPlanStore::addRecurringOccurrenceToDayPlanIfNeeded(const QUuid& definitionID, const QDateTime& at, const Calendar& cal)
{
    const QString key = ActionFeedbackCalendar::dayKey(at, cal);
    if (m_dayPlanSelection.localDateKey != key || m_authoritativeDayPlanDateKey != key)
        return;
    const auto occurrence = std::find_if(m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& todo) {
        return isOccurrenceOf(todo, definitionID) && todo.address.isDay(key) && todo.state == ActionTodoState::open;
    });
    if (occurrence == m_actionTodos.end() || m_dayPlanSelection.contains(occurrence->id))
        return;
    insertDayPlanTask(occurrence->id, std::nullopt, std::nullopt, at, cal);
}

std::optional<ActionTodo> DayPlanStore::actionTodoOccurrence(
    const QUuid& definitionID, const QDateTime& on, const Calendar& cal) const
{
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    const auto occurrence = std::find_if(m_actionTodos.begin(), m_actionTodos.end(),
        [&](const ActionTodo& todo) { return isOccurrenceOf(todo, definitionID) && todo.address.isDay(key); });
    if (occurrence == m_actionTodos.end())
        return std::nullopt;
    return *occurrence;
}

std::vector<ActionTodoRecurrenceDefinition> DayPlanStore::activeActionTodoRecurrences() const
{
    std::vector<ActionTodoRecurrenceDefinition> active;
    std::copy_if(m_actionTodoRecurrences.begin(), m_actionTodoRecurrences.end(), std::back_inserter(active),
        [](const ActionTodoRecurrenceDefinition& definition) { return definition.isActive(); });
    std::stable_sort(active.begin(), active.end(), [](const auto& a, const auto& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    return active;
}

bool DayPlanStore::updateActionTodoRecurrence(const QUuid& definitionID, const QString& title,
    const std::optional<QString>& note, const std::optional<QUuid>& projectID,
    const ActionTodoRecurrenceSchedule& schedule, const QDateTime& at, const Calendar& cal,
    const IdentifierSource& makeIdentifier)
{
    std::vector<ActionTodoRecurrenceDefinition> definitions = m_actionTodoRecurrences;
    const auto stored = findDefinition(definitions, definitionID);
    const QString trimmed = title.trimmed();
    if (stored == definitions.end() || trimmed.isEmpty() || !schedule.isValid())
        return false;
    ActionTodoRecurrenceDefinition changed = *stored;
    changed.title = trimmed;
    changed.note = ActionTodo::normalizedNote(note);
    changed.projectID = projectID;
    changed.schedule = schedule;
    changed.updatedAt = at;
    if (!persistActionTodoRecurrence(changed))
        return false;
    *stored = std::move(changed);
    setActionTodoRecurrences(std::move(definitions));
    materializeActionTodoRecurrences(at, cal, makeIdentifier);
    addRecurringOccurrenceToDayPlanIfNeeded(definitionID, at, cal);
    return true;
}

bool DayPlanStore::makeActionTodoRecurring(const QUuid& todoID, const ActionTodoRecurrenceSchedule& schedule,
    const QDateTime& at, const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    if (!schedule.isValid())
        return false;
    const auto stored = std::find_if(
        m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& todo) { return todo.id == todoID; });
    if (stored == m_actionTodos.end() || stored->address.kind != ActionTodoAddressKind::day || stored->recurrence)
        return false;
    const auto index = stored - m_actionTodos.begin();
    ActionTodoRecurrenceDefinition definition;
    definition.id = makeIdentifier();
    definition.title = stored->title;
    definition.note = stored->note;
    definition.projectID = stored->projectID;
    definition.schedule = schedule;
    definition.startsOn = stored->address.key;
    definition.createdAt = at;
    definition.updatedAt = at;
    ActionTodo todo = *stored;
    todo.recurrence = ActionTodoRecurrenceSnapshot { definition.id, schedule };
    todo.updatedAt = at;
    if (!m_context.actionFeedbackRepository()) {
        m_context.reportStorageFailure(todoOperation, PersistenceState::unavailable(todoRepositoryUnavailable));
        return false;
    }
    // Both rows in one transaction: a definition without its todo would make a second
    // occurrence of that day at the next start.
    try {
        m_context.actionFeedbackRepository()->saveRecurringTodo(definition, todo);
    } catch (...) {
        m_context.reportStorageFailure(todoOperation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_context.reportStorageSuccess(todoOperation);
    std::vector<ActionTodoRecurrenceDefinition> definitions = m_actionTodoRecurrences;
    definitions.push_back(definition);
    setActionTodoRecurrences(std::move(definitions));
    std::vector<ActionTodo> todos = m_actionTodos;
    todos[index] = std::move(todo);
    setActionTodos(std::move(todos));
    addRecurringOccurrenceToDayPlanIfNeeded(definition.id, at, cal);
    return true;
}

bool DayPlanStore::endActionTodoRecurrence(const QUuid& definitionID, const QString& after, const QDateTime& at)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(after))
        return false;
    std::vector<ActionTodoRecurrenceDefinition> definitions = m_actionTodoRecurrences;
    const auto stored = findDefinition(definitions, definitionID);
    if (stored == definitions.end())
        return false;
    ActionTodoRecurrenceDefinition changed = *stored;
    changed.endedAfter = after;
    changed.updatedAt = at;
    if (!persistActionTodoRecurrence(changed))
        return false;
    *stored = std::move(changed);
    setActionTodoRecurrences(std::move(definitions));
    return true;
}

std::vector<ActionTodo> DayPlanStore::recurringTodoHistory(const QUuid& definitionID, int limit) const
{
    std::vector<ActionTodo> history;
    std::copy_if(m_actionTodos.begin(), m_actionTodos.end(), std::back_inserter(history),
        [&](const ActionTodo& todo) { return isOccurrenceOf(todo, definitionID); });
    std::stable_sort(history.begin(), history.end(),
        [](const ActionTodo& a, const ActionTodo& b) { return a.address.key > b.address.key; });
    history.resize(std::min(history.size(), static_cast<std::size_t>(std::max(limit, 0))));
    return history;
}
