// The day plan of one local day: loading, saving, retrying, the lists the views read, and
// the changes that place todos into the plan.
#include "app/dayplan/DayPlanStore.h"

#include "app/dailyclose/DailyCloseStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/CalendarSteps.h"
#include "core/planning/DayPlanRepository.h"
#include "core/planning/DayPlanResidualTodoProjection.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

const QString dayPlanOperation = QStringLiteral("dayPlan");

bool isOpenOrCompleted(const ActionTodo& todo) { return todo.state != ActionTodoState::dropped; }

// Creation time, then identifier text; stable.
void sortByCreation(std::vector<ActionTodo>& todos)
{
    std::stable_sort(todos.begin(), todos.end(), [](const ActionTodo& a, const ActionTodo& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
}

std::vector<ActionTodo> openTodosOfDay(const std::vector<ActionTodo>& todos, const QString& key)
{
    std::vector<ActionTodo> result;
    for (const ActionTodo& todo : todos) {
        if (todo.isOpenOnDay(key))
            result.push_back(todo);
    }
    sortByCreation(result);
    return result;
}

// The start of the day a key names, in the calendar; none for a key that names no date.
std::optional<QDateTime> dateOfDayKey(const QString& key, const Calendar& calendar)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    const int year = parts[0].toInt(&ok[0]);
    const int month = parts[1].toInt(&ok[1]);
    const int day = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return calendar.date(year, month, day);
}

void eraseAll(std::vector<QUuid>& ids, const QUuid& id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

} // namespace

DayPlanStore::DayPlanStore(
    StoreContext& context, Hooks hooks, const QDateTime& startNow, const Calendar& cal, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_hooks(std::move(hooks))
{
    // The empty plan of the start's day, until the start-up load reads the stored one.
    m_dayPlanSelection.localDateKey = ActionFeedbackCalendar::dayKey(startNow, cal);
    m_dayPlanSelection.updatedAt = startNow;
}

DayPlanStore::~DayPlanStore() = default;

// --- reading and saving ---

void DayPlanStore::publishDayPlanIssue(
    DayPlanPersistenceIssue::Operation operation, const QString& key, const QString& message)
{
    setDayPlanPersistenceIssue(DayPlanPersistenceIssue { operation, key, message });
}

std::optional<DailyReview> DayPlanStore::loadPreviousReview(
    ActionFeedbackRepository& repository, const QDateTime& at, const Calendar& cal)
{
    const auto previousDay = CalendarSteps::addingDays(cal, -1, at);
    if (!previousDay)
        return std::nullopt;
    return repository.loadDailyReview(ActionFeedbackCalendar::dayKey(*previousDay, cal));
}

bool DayPlanStore::reloadDayPlanSelection(const QDateTime& day, const QDateTime& at, const Calendar& cal)
{
    // The plan's day gets its habits' occurrences before its todos are read.
    materializeActionTodoRecurrences(day, cal);
    const QString key = ActionFeedbackCalendar::dayKey(day, cal);
    if (m_dayPlanSelection.localDateKey != key) {
        DayPlanSelection fresh;
        fresh.localDateKey = key;
        fresh.updatedAt = at;
        m_pendingDayPlanSelection.reset();
        m_authoritativeDayPlanDateKey.reset();
        setDayPlanSelection(std::move(fresh));
    } else if (m_dayPlanPersistenceIssue
        && m_dayPlanPersistenceIssue->operation == DayPlanPersistenceIssue::Operation::save
        && m_pendingDayPlanSelection && m_pendingDayPlanSelection->localDateKey == key) {
        // The unsaved plan of this day waits for a retry.
        return false;
    }
    if (!m_context.dayPlanRepository()) {
        publishDayPlanIssue(DayPlanPersistenceIssue::Operation::load, key,
            QString::fromLatin1(DayPlanPersistenceIssue::repositoryUnavailable));
        return false;
    }
    std::optional<DayPlanSelection> stored;
    try {
        if (!m_context.actionFeedbackRepository())
            throw std::runtime_error(DayPlanPersistenceIssue::todoAndReviewRepositoryUnavailable);
        auto todos = m_context.actionFeedbackRepository()->loadActionTodos();
        auto previous = loadPreviousReview(*m_context.actionFeedbackRepository(), day, cal);
        setActionTodos(std::move(todos));
        m_hooks.setPreviousDailyReview(std::move(previous));
        stored = m_context.dayPlanRepository()->loadDayPlanSelection(key);
    } catch (...) {
        publishDayPlanIssue(DayPlanPersistenceIssue::Operation::load, key, AppStoreErrors::describeCurrent());
        return false;
    }
    if (!stored) {
        DayPlanSelection defaultPlan;
        defaultPlan.localDateKey = key;
        defaultPlan.updatedAt = at;
        for (const ActionTodo& todo : openTodosOfDay(m_actionTodos, key))
            defaultPlan.taskTodoIDs.push_back(todo.id);
        return persistDayPlanSelection(defaultPlan);
    }
    m_pendingDayPlanSelection.reset();
    m_authoritativeDayPlanDateKey = key;
    setDayPlanSelection(std::move(*stored));
    setDayPlanPersistenceIssue(std::nullopt);
    m_context.reportStorageSuccess(dayPlanOperation);
    return true;
}

bool DayPlanStore::persistDayPlanSelection(const DayPlanSelection& selection)
{
    if (!m_context.dayPlanRepository()) {
        m_pendingDayPlanSelection = selection;
        publishDayPlanIssue(DayPlanPersistenceIssue::Operation::save, selection.localDateKey,
            QString::fromLatin1(DayPlanPersistenceIssue::repositoryUnavailable));
        return false;
    }
    DayPlanSelection saved;
    try {
        saved = m_context.dayPlanRepository()->saveDayPlanSelection(selection);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        m_pendingDayPlanSelection = selection;
        publishDayPlanIssue(DayPlanPersistenceIssue::Operation::save, selection.localDateKey, message);
        m_context.reportStorageFailure(dayPlanOperation, PersistenceState::saveFailed(message));
        return false;
    }
    m_pendingDayPlanSelection.reset();
    m_authoritativeDayPlanDateKey = selection.localDateKey;
    setDayPlanSelection(std::move(saved));
    setDayPlanPersistenceIssue(std::nullopt);
    m_context.reportStorageSuccess(dayPlanOperation);
    return true;
}

bool DayPlanStore::retryDayPlanPersistence(
    const std::optional<QDateTime>& planDate, const QDateTime& at, const Calendar& cal)
{
    QDateTime target = at;
    if (planDate) {
        target = *planDate;
    } else {
        const QString key = m_pendingDayPlanSelection ? m_pendingDayPlanSelection->localDateKey
                                                      : m_dayPlanSelection.localDateKey;
        if (const auto date = dateOfDayKey(key, cal))
            target = *date;
    }
    const QString key = ActionFeedbackCalendar::dayKey(target, cal);
    if (m_pendingDayPlanSelection && m_pendingDayPlanSelection->localDateKey == key)
        return persistDayPlanSelection(*m_pendingDayPlanSelection);
    return reloadDayPlanSelection(target, at, cal);
}

void DayPlanStore::consumeDayPlanNavigationRequest(const QUuid& id)
{
    if (m_dayPlanNavigationRequest && m_dayPlanNavigationRequest->id == id)
        setDayPlanNavigationRequest(std::nullopt);
}

void DayPlanStore::reconcileDayPlanSelection(const QDateTime& at, const Calendar& cal)
{
    if (m_dayPlanSelection.localDateKey != ActionFeedbackCalendar::dayKey(at, cal))
        return;
    std::set<QUuid> valid;
    for (const ActionTodo& todo : selectedDayPlanTodos(at, cal))
        valid.insert(todo.id);
    DayPlanSelection normalized = m_dayPlanSelection.normalized(valid);
    if (normalized == m_dayPlanSelection)
        return;
    normalized.updatedAt = at;
    persistDayPlanSelection(normalized);
}

// --- what the views read ---

std::vector<ActionTodo> DayPlanStore::selectedDayPlanTodos(const QDateTime& at, const Calendar& cal) const
{
    const QString key = ActionFeedbackCalendar::dayKey(at, cal);
    std::vector<ActionTodo> result;
    for (const ActionTodo& todo : m_actionTodos) {
        if (todo.address.isDay(key) && isOpenOrCompleted(todo))
            result.push_back(todo);
    }
    return result;
}

std::optional<ActionTodo> DayPlanStore::dayPlanCoreTodo(const QDateTime& at, const Calendar& cal) const
{
    const QString key = ActionFeedbackCalendar::dayKey(at, cal);
    if (m_dayPlanSelection.localDateKey != key || !m_dayPlanSelection.coreTodoID)
        return std::nullopt;
    const QUuid& core = *m_dayPlanSelection.coreTodoID;
    for (const ActionTodo& todo : m_actionTodos) {
        if (todo.id == core && todo.address.isDay(key) && isOpenOrCompleted(todo))
            return todo;
    }
    return std::nullopt;
}

std::vector<ActionTodo> DayPlanStore::dayPlanTaskTodos(const QDateTime& at, const Calendar& cal) const
{
    const QString key = ActionFeedbackCalendar::dayKey(at, cal);
    QHash<QUuid, const ActionTodo*> byID;
    for (const ActionTodo& todo : m_actionTodos) {
        if (todo.address.isDay(key) && isOpenOrCompleted(todo) && !byID.contains(todo.id))
            byID.insert(todo.id, &todo);
    }
    // Four groups: open one-off, open recurring, completed one-off, completed recurring;
    // a manual order keeps only open before completed.
    const bool manual = m_dayPlanSelection.hasManualTaskOrder.value_or(false);
    std::vector<const ActionTodo*> groups[4];
    for (const QUuid& id : m_dayPlanSelection.taskTodoIDs) {
        const ActionTodo* todo = byID.value(id, nullptr);
        if (!todo)
            continue;
        const int completed = todo->state == ActionTodoState::completed ? 2 : 0;
        const int recurring = (!manual && todo->recurrence) ? 1 : 0;
        groups[completed + recurring].push_back(todo);
    }
    std::vector<ActionTodo> result;
    for (const auto& group : groups) {
        for (const ActionTodo* todo : group)
            result.push_back(*todo);
    }
    return result;
}

std::vector<ActionTodo> DayPlanStore::dayPlanTodoCandidates(const QDateTime& at, const Calendar& cal) const
{
    return openTodosOfDay(m_actionTodos, ActionFeedbackCalendar::dayKey(at, cal));
}

std::vector<DayPlanResidualTodo> DayPlanStore::dayPlanResidualTodoCandidates(
    const QDateTime& at, const Calendar& cal) const
{
    auto residual = DayPlanResidualTodoProjection::make(m_actionTodos, at, cal, 3);
    QSet<QUuid> planned(m_dayPlanSelection.taskTodoIDs.begin(), m_dayPlanSelection.taskTodoIDs.end());
    if (m_dayPlanSelection.coreTodoID)
        planned.insert(*m_dayPlanSelection.coreTodoID);
    std::erase_if(
        residual, [&](const DayPlanResidualTodo& entry) { return planned.contains(entry.todo.id); });
    return residual;
}

std::optional<DailyReview> DayPlanStore::previousReview(const QDateTime& forDate, const Calendar& cal) const
{
    const auto previousDay = CalendarSteps::addingDays(cal, -1, forDate);
    const std::optional<DailyReview>& loaded = m_hooks.previousDailyReview();
    if (!previousDay || !loaded)
        return std::nullopt;
    if (loaded->localDateKey != ActionFeedbackCalendar::dayKey(*previousDay, cal))
        return std::nullopt;
    return loaded;
}

std::optional<DayPlanHandoffProjection> DayPlanStore::dayPlanHandoffProjection(
    const QDateTime& at, const Calendar& cal) const
{
    const auto review = previousReview(at, cal);
    if (!review)
        return std::nullopt;
    return DayPlanHandoffProjection::make(*review, m_actionTodos, ActionFeedbackCalendar::dayKey(at, cal));
}

// --- changes of the plan ---

bool DayPlanStore::prepareDayPlanStateForMutation(
    const QDateTime& planDate, const QDateTime& at, const Calendar& cal)
{
    const QString key = ActionFeedbackCalendar::dayKey(planDate, cal);
    if (m_dayPlanPersistenceIssue
        && m_dayPlanPersistenceIssue->operation == DayPlanPersistenceIssue::Operation::save)
        return false;
    if (m_pendingDayPlanSelection && m_pendingDayPlanSelection->localDateKey == key)
        return false;
    if (m_dayPlanSelection.localDateKey == key && m_authoritativeDayPlanDateKey == key)
        return true;
    // Never change a plan that storage has not confirmed.
    return reloadDayPlanSelection(planDate, at, cal);
}

std::optional<DayPlanStore::DayPlanTodoPreparation> DayPlanStore::prepareDayPlanMutation(
    const QUuid& todoID, const QDateTime& planDate, const QDateTime& at, const Calendar& cal)
{
    if (!prepareDayPlanStateForMutation(planDate, at, cal))
        return std::nullopt;
    const QString key = ActionFeedbackCalendar::dayKey(planDate, cal);
    const auto stored = std::find_if(
        m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& t) { return t.id == todoID; });
    if (stored == m_actionTodos.end())
        return std::nullopt;
    if (stored->isOpenOnDay(key))
        return DayPlanTodoPreparation {};

    std::optional<ActionTodoAddress> previous;
    for (const DayPlanResidualTodo& entry : dayPlanResidualTodoCandidates(planDate, cal)) {
        if (entry.todo.id == todoID) {
            previous = entry.todo.address;
            break;
        }
    }
    if (!previous) {
        if (!m_context.actionFeedbackRepository())
            return std::nullopt;
        const QString weekKey = ActionFeedbackCalendar::weekKey(planDate, cal);
        const auto weekTodo
            = std::find_if(m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& t) {
                  return t.id == todoID && t.state == ActionTodoState::open && t.address.isWeek(weekKey);
              });
        if (weekTodo == m_actionTodos.end())
            return std::nullopt;
        previous = weekTodo->address;
    }
    const bool moved = mutateActionTodo(todoID, [&](ActionTodo& todo) {
        todo.address = ActionTodoAddress::day(key);
        todo.updatedAt = at;
    });
    if (!moved)
        return std::nullopt;
    return DayPlanTodoPreparation { previous };
}

void DayPlanStore::rollbackDayPlanTodoPreparation(
    const DayPlanTodoPreparation& preparation, const QUuid& todoID, const QDateTime& at)
{
    if (!preparation.previousAddress)
        return;
    mutateActionTodo(todoID, [&](ActionTodo& todo) {
        todo.address = *preparation.previousAddress;
        todo.updatedAt = at;
    });
}

bool DayPlanStore::setDayPlanCore(const QUuid& todoID, const std::optional<QDateTime>& planDateOrNow,
    const QDateTime& at, const Calendar& cal)
{
    const QDateTime planDate = planDateOrNow.value_or(at);
    if (!cal.isSameDay(planDate, at))
        return false;
    const auto preparation = prepareDayPlanMutation(todoID, planDate, at, cal);
    if (!preparation)
        return false;
    if (m_dayPlanSelection.coreTodoID == todoID)
        return true;
    DayPlanSelection changed = m_dayPlanSelection;
    const std::optional<QUuid> formerCore = changed.coreTodoID;
    eraseAll(changed.taskTodoIDs, todoID);
    changed.coreTodoID = todoID;
    if (formerCore) {
        eraseAll(changed.taskTodoIDs, *formerCore);
        changed.taskTodoIDs.insert(changed.taskTodoIDs.begin(), *formerCore);
    }
    changed.updatedAt = at;
    if (persistDayPlanSelection(changed))
        return true;
    rollbackDayPlanTodoPreparation(*preparation, todoID, at);
    return false;
}

bool DayPlanStore::insertDayPlanTask(const QUuid& todoID, std::optional<int> position,
    const std::optional<QDateTime>& planDateOrNow, const QDateTime& at, const Calendar& cal)
{
    const QDateTime planDate = planDateOrNow.value_or(at);
    const auto preparation = prepareDayPlanMutation(todoID, planDate, at, cal);
    if (!preparation)
        return false;
    DayPlanSelection changed = m_dayPlanSelection;
    std::vector<ActionTodo> remaining = dayPlanTaskTodos(planDate, cal);
    std::erase_if(remaining, [&](const ActionTodo& todo) { return todo.id == todoID; });
    if (changed.coreTodoID == todoID)
        changed.coreTodoID.reset();
    changed.taskTodoIDs.clear();
    for (const ActionTodo& todo : remaining)
        changed.taskTodoIDs.push_back(todo.id);

    const auto todo = std::find_if(
        m_actionTodos.begin(), m_actionTodos.end(), [&](const ActionTodo& t) { return t.id == todoID; });
    const bool recurring = todo != m_actionTodos.end() && todo->recurrence.has_value();
    const auto firstAfter = std::find_if(remaining.begin(), remaining.end(), [&](const ActionTodo& other) {
        const bool completed = other.state == ActionTodoState::completed;
        return recurring ? completed : (completed || other.recurrence.has_value());
    });
    const long defaultPosition = firstAfter - remaining.begin();
    const long wanted = position ? long(*position) : defaultPosition;
    const long clamped = std::clamp(wanted, 0L, long(changed.taskTodoIDs.size()));
    if (position)
        changed.hasManualTaskOrder = true;
    changed.taskTodoIDs.insert(changed.taskTodoIDs.begin() + clamped, todoID);
    changed.updatedAt = at;
    if (persistDayPlanSelection(changed))
        return true;
    rollbackDayPlanTodoPreparation(*preparation, todoID, at);
    return false;
}

bool DayPlanStore::removeFromDayPlan(const QUuid& todoID, const std::optional<QDateTime>& planDateOrNow,
    const QDateTime& at, const Calendar& cal)
{
    const QDateTime planDate = planDateOrNow.value_or(at);
    if (!prepareDayPlanStateForMutation(planDate, at, cal))
        return false;
    if (!m_dayPlanSelection.contains(todoID))
        return true;
    DayPlanSelection changed = m_dayPlanSelection;
    if (changed.coreTodoID == todoID)
        changed.coreTodoID.reset();
    eraseAll(changed.taskTodoIDs, todoID);
    changed.updatedAt = at;
    return persistDayPlanSelection(changed);
}

std::optional<QUuid> DayPlanStore::createDayPlanTodo(const QString& title, const std::optional<QUuid>& projectID,
    DayPlanDestination destination, const std::optional<QDateTime>& planDateOrNow, const QDateTime& at,
    const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    const QDateTime planDate = planDateOrNow.value_or(at);
    if (!prepareDayPlanStateForMutation(planDate, at, cal))
        return std::nullopt;
    if (destination == DayPlanDestination::core && !cal.isSameDay(planDate, at))
        return std::nullopt;
    const QString key = ActionFeedbackCalendar::dayKey(planDate, cal);
    if (!m_context.actionFeedbackRepository()) {
        publishDayPlanIssue(
            DayPlanPersistenceIssue::Operation::save, key, QStringLiteral("Todo repository unavailable."));
        return std::nullopt;
    }
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    ActionTodo todo = ActionTodo::newOpen(makeIdentifier(), trimmed, std::nullopt, projectID, ActionTodoAddress::day(key), at);
    if (!persistActionTodo(todo))
        return std::nullopt;
    std::vector<ActionTodo> todos = m_actionTodos;
    todos.push_back(todo);
    setActionTodos(std::move(todos));
    if (destination == DayPlanDestination::task)
        insertDayPlanTask(todo.id, std::nullopt, planDate, at, cal);
    else
        setDayPlanCore(todo.id, planDate, at, cal);
    return todo.id;
}
