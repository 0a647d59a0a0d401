// The week plan of the shown week: loading, navigation, the edits and their writes, the
// retry, and the weekly feedback judgment. The rules live in app/weekplan.
#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/weekplan/WeekPlanRules.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/WeekPlanCalendar.h"
#include "core/planning/WeekPlanRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"

namespace {

const QString weekPlanTag = QStringLiteral("weekPlan");

} // namespace

bool AppStore::reloadWeekPlan(const QDateTime& anchorDate, const std::optional<QDateTime>& nowOrNone, const Calendar& cal)
{
    return reloadWeekPlan(ActionFeedbackCalendar::weekKey(anchorDate, cal), nowOrNone.value_or(anchorDate), cal);
}

bool AppStore::reloadWeekPlan(const QString& weekKey, const QDateTime& at, const Calendar& cal)
{
    const WeekPlanLoad::Sources sources { m_weekPlanRepository, m_repository.get(), m_actionFeedbackRepository, &m_dayPlan->actionTodos() };
    auto result = WeekPlanLoad::read(sources, weekKey, at, cal);
    if (auto* issue = std::get_if<WeekPlanPersistenceIssue>(&result)) {
        setWeekPlanPersistenceIssue(std::move(*issue));
        return false;
    }
    auto& week = std::get<WeekPlanLoadedWeek>(result);
    setWeekPlanWeekKey(std::move(week.weekKey));
    setWeekPlanContexts(std::move(week.contexts));
    setWeekPlanPreviousContexts(std::move(week.previousContexts));
    setWeeklyFeedback(std::move(week.judgment));
    setPreviousWeeklyFeedback(std::move(week.previousJudgment));
    setWeekActualAllocation(std::move(week.allocation));
    m_dayPlan->setActionTodos(std::move(week.todos));
    m_weekPlanPending.clear();
    setWeekPlanPersistenceIssue(std::nullopt);
    reportStorageSuccess(weekPlanTag);
    return true;
}

bool AppStore::reloadDefaultWeeklyFeedback(const QDateTime& at, const Calendar& cal)
{
    return reloadWeekPlan(WeekPlanLoad::defaultFeedbackWeek(m_weekPlanRepository, at, cal), at, cal);
}

bool AppStore::reloadWeeklyFeedbackEntry(const QDateTime& at, const Calendar& cal)
{
    const bool reportRuns
        = m_weeklyFeedbackReportPhase == ReportPhase::loading || m_weeklyFeedbackReportPhase == ReportPhase::ready;
    if (reportRuns && m_weeklyFeedbackReportWeekKey)
        return reloadWeekPlan(*m_weeklyFeedbackReportWeekKey, at, cal);
    return reloadDefaultWeeklyFeedback(at, cal);
}

bool AppStore::navigateWeekPlan(int weeks, const QDateTime& at, const Calendar& cal)
{
    const auto target = WeekPlanCalendar::shifting(m_weekPlanWeekKey, weeks, cal);
    if (!target)
        return false;
    if (*target != m_weekPlanWeekKey)
        resetWeeklyFeedbackReport();
    return reloadWeekPlan(*target, at, cal);
}

std::vector<ProjectWeeklyContext> AppStore::weekPlanDirectionContexts() const
{
    return WeekPlanRules::directionContexts(m_weekPlanContexts);
}

std::vector<Direction> AppStore::weekPlanGoalAvailableProjects() const
{
    return WeekPlanRules::goalAvailableProjects(m_weekPlanContexts, m_direction.directions);
}

std::optional<Direction> AppStore::weekPlanProject(const QUuid& projectID) const
{
    return WeekPlanRules::project(m_direction.directions, projectID);
}

std::vector<ActionTodo> AppStore::weekPlanTodos(const QUuid& projectID, bool includeProcessed) const
{
    return WeekPlanRules::weekTodos(m_dayPlan->actionTodos(), m_weekPlanWeekKey, projectID, includeProcessed);
}

std::optional<QUuid> AppStore::createWeekPlanTodo(
    const QString& title, const QUuid& projectID, const QDateTime& at, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !WeekPlanRules::find(m_weekPlanContexts, projectID))
        return std::nullopt;
    ActionTodo todo;
    todo.id = makeIdentifier();
    todo.title = trimmed;
    todo.projectID = projectID;
    todo.address = ActionTodoAddress::week(m_weekPlanWeekKey);
    todo.createdAt = at;
    todo.updatedAt = at;
    todo.stateChangedAt = at;
    if (!m_dayPlan->persistActionTodo(todo))
        return std::nullopt;
    std::vector<ActionTodo> todos = m_dayPlan->actionTodos();
    todos.push_back(todo);
    m_dayPlan->setActionTodos(std::move(todos));
    return todo.id;
}

bool AppStore::addWeekPlanProject(
    const QUuid& projectID, const std::optional<ProjectWeeklyContext>& copiedFrom, const QDateTime& at)
{
    if (!weekPlanProject(projectID))
        return false;
    if (WeekPlanRules::find(m_weekPlanContexts, projectID))
        return true;
    return persistWeekPlanContext(WeekPlanRules::addedProject(
        m_weekPlanContexts, m_weekPlanWeekKey, projectID, copiedFrom ? &*copiedFrom : nullptr, at));
}

bool AppStore::keepPreviousWeekPlanContext(const QUuid& projectID, const QDateTime& at)
{
    const ProjectWeeklyContext* previous = WeekPlanRules::find(m_weekPlanPreviousContexts, projectID);
    if (!previous)
        return false;
    return addWeekPlanProject(projectID, *previous, at);
}

bool AppStore::createWeekPlanGoal(const QString& title, const QUuid& projectID,
    const std::optional<WeeklyTimeReferenceKind>& kind, const std::optional<std::int64_t>& minutes, const QDateTime& at)
{
    auto context = WeekPlanRules::createdGoal(m_weekPlanContexts, m_weekPlanWeekKey, title, projectID, kind, minutes, at);
    if (!context || !weekPlanProject(projectID))
        return false;
    return persistWeekPlanContext(*context);
}

bool AppStore::updateWeekPlanContext(const QUuid& projectID, const std::optional<QString>& goalText,
    const std::optional<std::optional<WeeklyTimeReferenceKind>>& kind, const std::optional<std::int64_t>& minutes,
    const QDateTime& at)
{
    const ProjectWeeklyContext* found = WeekPlanRules::find(m_weekPlanContexts, projectID);
    if (!found)
        return false;
    ProjectWeeklyContext context = *found;
    if (goalText)
        context.goalText = goalText;
    if (kind)
        context.timeReferenceKind = *kind;
    if (minutes)
        context.durationMinutes = minutes;
    context.updatedAt = at;
    return persistWeekPlanContext(context);
}

bool AppStore::setWeekPlanDirection(const QUuid& projectID, bool included, const QDateTime& at)
{
    const auto found = std::find_if(m_weekPlanContexts.begin(), m_weekPlanContexts.end(),
        [&](const ProjectWeeklyContext& context) { return context.projectID == projectID && context.goalText; });
    if (found == m_weekPlanContexts.end())
        return false;
    if (found->isInDirection == included)
        return true;
    return persistWeekPlanContext(WeekPlanRules::withDirection(m_weekPlanContexts, *found, included, at));
}

bool AppStore::moveWeekPlanDirection(const QUuid& projectID, const std::optional<QUuid>& before, const QDateTime& at)
{
    auto renumbered = WeekPlanRules::reordered(m_weekPlanContexts, projectID, before, at);
    if (!renumbered)
        return false;
    return persistWeekPlanContexts(*renumbered, projectID);
}

bool AppStore::removeWeekPlanProject(const QUuid& projectID)
{
    if (!WeekPlanRules::find(m_weekPlanContexts, projectID))
        return true;
    if (!m_weekPlanRepository)
        return false;
    try {
        m_weekPlanRepository->removeProjectWeeklyContext(m_weekPlanWeekKey, projectID);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        m_weekPlanPending.removal = WeekPlanRemoval { m_weekPlanWeekKey, projectID };
        setWeekPlanPersistenceIssue(WeekPlanPersistenceIssue {
            WeekPlanPersistenceIssue::Operation::removeContext, m_weekPlanWeekKey, projectID, message });
        reportStorageFailure(weekPlanTag, PersistenceState::saveFailed(message));
        return false;
    }
    setWeekPlanContexts(WeekPlanRules::withoutProject(m_weekPlanContexts, projectID));
    m_weekPlanPending.removal.reset();
    setWeekPlanPersistenceIssue(std::nullopt);
    reportStorageSuccess(weekPlanTag);
    return true;
}

bool AppStore::persistWeekPlanContext(const ProjectWeeklyContext& context)
{
    return persistWeekPlanContexts({ context }, context.projectID);
}

bool AppStore::persistWeekPlanContexts(const std::vector<ProjectWeeklyContext>& contexts, const QUuid& issueProjectID)
{
    if (!m_weekPlanRepository || contexts.empty())
        return false;
    std::vector<ProjectWeeklyContext> stored;
    try {
        stored = m_weekPlanRepository->saveProjectWeeklyContexts(contexts);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        m_weekPlanPending.contexts = contexts;
        setWeekPlanPersistenceIssue(WeekPlanPersistenceIssue { WeekPlanPersistenceIssue::Operation::saveContext,
            contexts.front().localWeekStartKey, issueProjectID, message });
        reportStorageFailure(weekPlanTag, PersistenceState::saveFailed(message));
        return false;
    }
    setWeekPlanContexts(WeekPlanRules::withSaved(m_weekPlanContexts, stored));
    m_weekPlanPending.contexts.clear();
    setWeekPlanPersistenceIssue(std::nullopt);
    reportStorageSuccess(weekPlanTag);
    return true;
}

bool AppStore::retryWeekPlanPersistence(const QDateTime& at, const Calendar& cal)
{
    if (!m_weekPlanPersistenceIssue || m_weekPlanPersistenceIssue->operation == WeekPlanPersistenceIssue::Operation::load)
        return reloadWeekPlan(m_weekPlanWeekKey, at, cal);
    switch (m_weekPlanPersistenceIssue->operation) {
    case WeekPlanPersistenceIssue::Operation::saveContext: {
        if (m_weekPlanPending.contexts.empty())
            return false;
        const auto pending = m_weekPlanPending.contexts;
        return persistWeekPlanContexts(pending, m_weekPlanPersistenceIssue->projectID.value_or(pending.front().projectID));
    }
    case WeekPlanPersistenceIssue::Operation::removeContext: {
        if (!m_weekPlanPending.removal || m_weekPlanPending.removal->weekKey != m_weekPlanWeekKey)
            return false;
        const QUuid projectID = m_weekPlanPending.removal->projectID;
        return removeWeekPlanProject(projectID);
    }
    case WeekPlanPersistenceIssue::Operation::saveJudgment: {
        if (!m_weekPlanPending.judgment)
            return false;
        const auto pending = *m_weekPlanPending.judgment;
        return persistWeeklyFeedback(pending);
    }
    case WeekPlanPersistenceIssue::Operation::load:
        break;
    }
    return false;
}

bool AppStore::setWeeklyFeedback(WeeklyFeedbackField field, const QString& text, const QDateTime& at)
{
    const auto& pending = m_weekPlanPending.judgment;
    WeeklyFeedbackJudgment judgment
        = pending && pending->localWeekStartKey == m_weekPlanWeekKey ? *pending : m_weeklyFeedback;
    judgment.setText(field, text);
    judgment.updatedAt = at;
    return persistWeeklyFeedback(judgment);
}

bool AppStore::persistWeeklyFeedback(const WeeklyFeedbackJudgment& judgment)
{
    if (!m_weekPlanRepository)
        return false;
    WeeklyFeedbackJudgment stored;
    try {
        stored = m_weekPlanRepository->saveWeeklyFeedbackJudgment(judgment);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        m_weekPlanPending.judgment = judgment;
        setWeekPlanPersistenceIssue(WeekPlanPersistenceIssue {
            WeekPlanPersistenceIssue::Operation::saveJudgment, judgment.localWeekStartKey, std::nullopt, message });
        reportStorageFailure(weekPlanTag, PersistenceState::saveFailed(message));
        return false;
    }
    setWeeklyFeedback(std::move(stored));
    m_weekPlanPending.judgment.reset();
    setWeekPlanPersistenceIssue(std::nullopt);
    reportStorageSuccess(weekPlanTag);
    return true;
}

bool AppStore::planNextWeekFromFeedback(const QDateTime& at, const Calendar& cal)
{
    if (!navigateWeekPlan(1, at, cal))
        return false;
    setWeekPlanMode(WeekPlanMode::plan);
    setWeekPlanContextSource(WeekPlanContextSource::previousContexts);
    setSelectedSection(ShellSection::weekPlan);
    return true;
}
