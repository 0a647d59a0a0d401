// The week plan of the shown week: loading, navigation, the edits and their writes, the
// retry, the weekly feedback judgment and the weekly report. The rules live in app/weekplan.
#include "app/weekplan/WeekPlanStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "app/weekplan/WeekPlanRules.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/WeekPlanCalendar.h"
#include "core/planning/WeekPlanRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

const QString weekPlanTag = QStringLiteral("weekPlan");

} // namespace

WeekPlanStore::WeekPlanStore(
    StoreContext& context, Links links, const QDateTime& at, const Calendar& cal, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_links(std::move(links))
{
    m_weekPlanWeekKey = ActionFeedbackCalendar::weekKey(at, cal);
    m_weeklyFeedback.localWeekStartKey = m_weekPlanWeekKey;
    m_weeklyFeedback.updatedAt = at;
}

WeekPlanStore::~WeekPlanStore() = default;

bool WeekPlanStore::reloadWeekPlan(const QDateTime& anchorDate, const std::optional<QDateTime>& nowOrNone, const Calendar& cal)
{
    return reloadWeekPlan(ActionFeedbackCalendar::weekKey(anchorDate, cal), nowOrNone.value_or(anchorDate), cal);
}

bool WeekPlanStore::reloadWeekPlan(const QString& weekKey, const QDateTime& at, const Calendar& cal)
{
    const WeekPlanLoad::Sources sources { m_context.weekPlanRepository(), m_context.repository().get(),
        m_context.actionFeedbackRepository(), &m_links.todos() };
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
    m_links.setTodos(std::move(week.todos));
    m_weekPlanPending.clear();
    setWeekPlanPersistenceIssue(std::nullopt);
    m_context.reportStorageSuccess(weekPlanTag);
    return true;
}

bool WeekPlanStore::reloadDefaultWeeklyFeedback(const QDateTime& at, const Calendar& cal)
{
    return reloadWeekPlan(WeekPlanLoad::defaultFeedbackWeek(m_context.weekPlanRepository(), at, cal), at, cal);
}

bool WeekPlanStore::reloadWeeklyFeedbackEntry(const QDateTime& at, const Calendar& cal)
{
    const bool reportRuns
        = m_weeklyFeedbackReportPhase == ReportPhase::loading || m_weeklyFeedbackReportPhase == ReportPhase::ready;
    if (reportRuns && m_weeklyFeedbackReportWeekKey)
        return reloadWeekPlan(*m_weeklyFeedbackReportWeekKey, at, cal);
    return reloadDefaultWeeklyFeedback(at, cal);
}

bool WeekPlanStore::navigateWeekPlan(int weeks, const QDateTime& at, const Calendar& cal)
{
    const auto target = WeekPlanCalendar::shifting(m_weekPlanWeekKey, weeks, cal);
    if (!target)
        return false;
    if (*target != m_weekPlanWeekKey)
        resetWeeklyFeedbackReport();
    return reloadWeekPlan(*target, at, cal);
}

std::vector<ProjectWeeklyContext> WeekPlanStore::weekPlanDirectionContexts() const
{
    return WeekPlanRules::directionContexts(m_weekPlanContexts);
}

std::vector<Direction> WeekPlanStore::weekPlanGoalAvailableProjects() const
{
    return WeekPlanRules::goalAvailableProjects(m_weekPlanContexts, m_links.directions());
}

std::optional<Direction> WeekPlanStore::weekPlanProject(const QUuid& projectID) const
{
    return WeekPlanRules::project(m_links.directions(), projectID);
}

std::vector<ActionTodo> WeekPlanStore::weekPlanTodos(const QUuid& projectID, bool includeProcessed) const
{
    return WeekPlanRules::weekTodos(m_links.todos(), m_weekPlanWeekKey, projectID, includeProcessed);
}

std::optional<QUuid> WeekPlanStore::createWeekPlanTodo(
    const QString& title, const QUuid& projectID, const QDateTime& at, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !WeekPlanRules::find(m_weekPlanContexts, projectID))
        return std::nullopt;
    const ActionTodo todo
        = ActionTodo::newOpen(makeIdentifier(), trimmed, std::nullopt, projectID, ActionTodoAddress::week(m_weekPlanWeekKey), at);
    if (!m_links.persistTodo(todo))
        return std::nullopt;
    std::vector<ActionTodo> todos = m_links.todos();
    todos.push_back(todo);
    m_links.setTodos(std::move(todos));
    return todo.id;
}

bool WeekPlanStore::addWeekPlanProject(
    const QUuid& projectID, const std::optional<ProjectWeeklyContext>& copiedFrom, const QDateTime& at)
{
    if (!weekPlanProject(projectID))
        return false;
    if (WeekPlanRules::find(m_weekPlanContexts, projectID))
        return true;
    return persistWeekPlanContext(WeekPlanRules::addedProject(
        m_weekPlanContexts, m_weekPlanWeekKey, projectID, copiedFrom ? &*copiedFrom : nullptr, at));
}

bool WeekPlanStore::keepPreviousWeekPlanContext(const QUuid& projectID, const QDateTime& at)
{
    const ProjectWeeklyContext* previous = WeekPlanRules::find(m_weekPlanPreviousContexts, projectID);
    if (!previous)
        return false;
    return addWeekPlanProject(projectID, *previous, at);
}

bool WeekPlanStore::createWeekPlanGoal(const QString& title, const QUuid& projectID,
    const std::optional<WeeklyTimeReferenceKind>& kind, const std::optional<std::int64_t>& minutes, const QDateTime& at)
{
    auto context = WeekPlanRules::createdGoal(m_weekPlanContexts, m_weekPlanWeekKey, title, projectID, kind, minutes, at);
    if (!context || !weekPlanProject(projectID))
        return false;
    return persistWeekPlanContext(*context);
}

bool WeekPlanStore::updateWeekPlanContext(const QUuid& projectID, const std::optional<QString>& goalText,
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

bool WeekPlanStore::setWeekPlanDirection(const QUuid& projectID, bool included, const QDateTime& at)
{
    const auto found = std::find_if(m_weekPlanContexts.begin(), m_weekPlanContexts.end(),
        [&](const ProjectWeeklyContext& context) { return context.projectID == projectID && context.goalText; });
    if (found == m_weekPlanContexts.end())
        return false;
    if (found->isInDirection == included)
        return true;
    return persistWeekPlanContext(WeekPlanRules::withDirection(m_weekPlanContexts, *found, included, at));
}

bool WeekPlanStore::moveWeekPlanDirection(const QUuid& projectID, const std::optional<QUuid>& before, const QDateTime& at)
{
    auto renumbered = WeekPlanRules::reordered(m_weekPlanContexts, projectID, before, at);
    if (!renumbered)
        return false;
    return persistWeekPlanContexts(*renumbered, projectID);
}

bool WeekPlanStore::removeWeekPlanProject(const QUuid& projectID)
{
    if (!WeekPlanRules::find(m_weekPlanContexts, projectID))
        return true;
    if (!m_context.weekPlanRepository())
        return false;
    try {
        m_context.weekPlanRepository()->removeProjectWeeklyContext(m_weekPlanWeekKey, projectID);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        m_weekPlanPending.removal = WeekPlanRemoval { m_weekPlanWeekKey, projectID };
        setWeekPlanPersistenceIssue(WeekPlanPersistenceIssue {
            WeekPlanPersistenceIssue::Operation::removeContext, m_weekPlanWeekKey, projectID, message });
        m_context.reportStorageFailure(weekPlanTag, PersistenceState::saveFailed(message));
        return false;
    }
    setWeekPlanContexts(WeekPlanRules::withoutProject(m_weekPlanContexts, projectID));
    m_weekPlanPending.removal.reset();
    setWeekPlanPersistenceIssue(std::nullopt);
    m_context.reportStorageSuccess(weekPlanTag);
    return true;
}

bool WeekPlanStore::persistWeekPlanContext(const ProjectWeeklyContext& context)
{
    return persistWeekPlanContexts({ context }, context.projectID);
}

bool WeekPlanStore::persistWeekPlanContexts(const std::vector<ProjectWeeklyContext>& contexts, const QUuid& issueProjectID)
{
    if (!m_context.weekPlanRepository() || contexts.empty())
        return false;
    std::vector<ProjectWeeklyContext> stored;
    try {
        stored = m_context.weekPlanRepository()->saveProjectWeeklyContexts(contexts);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        m_weekPlanPending.contexts = contexts;
        setWeekPlanPersistenceIssue(WeekPlanPersistenceIssue { WeekPlanPersistenceIssue::Operation::saveContext,
            contexts.front().localWeekStartKey, issueProjectID, message });
        m_context.reportStorageFailure(weekPlanTag, PersistenceState::saveFailed(message));
        return false;
    }
    setWeekPlanContexts(WeekPlanRules::withSaved(m_weekPlanContexts, stored));
    m_weekPlanPending.contexts.clear();
    setWeekPlanPersistenceIssue(std::nullopt);
    m_context.reportStorageSuccess(weekPlanTag);
    return true;
}

bool WeekPlanStore::retryWeekPlanPersistence(const QDateTime& at, const Calendar& cal)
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

const WeeklyFeedbackJudgment& WeekPlanStore::shownWeeklyFeedback() const
{
    const auto& pending = m_weekPlanPending.judgment;
    return pending && pending->localWeekStartKey == m_weekPlanWeekKey ? *pending : m_weeklyFeedback;
}

bool WeekPlanStore::setWeeklyFeedback(WeeklyFeedbackField field, const QString& text, const QDateTime& at)
{
    WeeklyFeedbackJudgment judgment = shownWeeklyFeedback();
    judgment.setText(field, text);
    judgment.updatedAt = at;
    return persistWeeklyFeedback(judgment);
}

bool WeekPlanStore::persistWeeklyFeedback(const WeeklyFeedbackJudgment& judgment)
{
    if (!m_context.weekPlanRepository())
        return false;
    WeeklyFeedbackJudgment stored;
    try {
        stored = m_context.weekPlanRepository()->saveWeeklyFeedbackJudgment(judgment);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        const bool pendingChanged = m_weekPlanPending.judgment != judgment;
        m_weekPlanPending.judgment = judgment;
        setWeekPlanPersistenceIssue(WeekPlanPersistenceIssue {
            WeekPlanPersistenceIssue::Operation::saveJudgment, judgment.localWeekStartKey, std::nullopt, message });
        m_context.reportStorageFailure(weekPlanTag, PersistenceState::saveFailed(message));
        // The published judgment stays; views that show what waits follow this.
        if (pendingChanged)
            Q_EMIT pendingWeeklyFeedbackChanged();
        return false;
    }
    // Dropped before the publication, so what the shown judgment reads then is the stored one.
    m_weekPlanPending.judgment.reset();
    setWeeklyFeedback(std::move(stored));
    setWeekPlanPersistenceIssue(std::nullopt);
    m_context.reportStorageSuccess(weekPlanTag);
    return true;
}

void WeekPlanStore::forgetProject(const QUuid& projectID)
{
    const auto without = [&](std::vector<ProjectWeeklyContext> contexts) {
        std::erase_if(contexts, [&](const ProjectWeeklyContext& c) { return c.projectID == projectID; });
        return contexts;
    };
    setWeekPlanContexts(without(m_weekPlanContexts));
    setWeekPlanPreviousContexts(without(m_weekPlanPreviousContexts));
}

bool WeekPlanStore::planNextWeekFromFeedback(const QDateTime& at, const Calendar& cal)
{
    if (!navigateWeekPlan(1, at, cal))
        return false;
    setWeekPlanMode(WeekPlanMode::plan);
    setWeekPlanContextSource(WeekPlanContextSource::previousContexts);
    m_links.showWeekPlan();
    return true;
}

void WeekPlanStore::installWeeklyFeedbackReport(std::shared_ptr<WeeklyFeedbackReportClient> client)
{
    m_weeklyFeedbackReportClient = std::move(client);
    WeeklyFeedbackReportRuns::Publisher publisher;
    publisher.phase = [this](ReportPhase phase) { setWeeklyFeedbackReportPhase(phase); };
    publisher.category = [this](std::optional<ReportErrorCategory> category) {
        setWeeklyFeedbackReportErrorCategory(category);
    };
    publisher.states = [this](const WeeklyFeedbackComponentStates& states) { setWeeklyFeedbackComponentStates(states); };
    publisher.reportChanged = [this] { Q_EMIT weeklyFeedbackReportChanged(); };
    publisher.weekKey = [this](std::optional<QString> key) { setWeeklyFeedbackReportWeekKey(std::move(key)); };
    publisher.acceptsAnswers = [this] { return m_weekPlanMode == WeekPlanMode::feedback; };
    m_weeklyFeedbackRuns = std::make_unique<WeeklyFeedbackReportRuns>(m_weeklyFeedbackReportClient, std::move(publisher));
}

const std::optional<WeeklyFeedbackReport>& WeekPlanStore::weeklyFeedbackReport() const { return m_weeklyFeedbackRuns->report(); }

int WeekPlanStore::weeklyFeedbackReportGeneration() const { return m_weeklyFeedbackRuns->generation(); }

ReportComponentState WeekPlanStore::weeklyFeedbackComponentState(WeeklyFeedbackReportComponent component) const
{
    return m_weeklyFeedbackRuns->state(component);
}

bool WeekPlanStore::isWeeklyFeedbackReportConfigured() const { return m_weeklyFeedbackRuns->isConfigured(); }

bool WeekPlanStore::canRequestWeeklyFeedbackReport() const
{
    return isWeeklyFeedbackReportConfigured() && m_links.insightAllowed();
}

void WeekPlanStore::setWeeklyFeedbackReportRunner(WeeklyFeedbackReportRunner runner, IdentifierSource identifiers)
{
    m_weeklyFeedbackRuns->setRunner(std::move(runner), std::move(identifiers));
}

void WeekPlanStore::retryWeeklyFeedbackReport(const QDateTime& at, const Calendar& cal)
{
    WeeklyFeedbackReportRuns::Week week;
    week.isFeedbackMode = m_weekPlanMode == WeekPlanMode::feedback;
    week.insightAllowed = m_links.insightAllowed();
    week.weekKey = m_weekPlanWeekKey;
    week.allocation = &m_weekActualAllocation;
    week.contexts = &m_weekPlanContexts;
    week.previousAdjustment = m_previousWeeklyFeedback ? m_previousWeeklyFeedback->nextAdjustment : std::nullopt;
    week.directions = &m_links.directions();
    week.todos = &m_links.todos();
    if (const auto& repository = m_context.repository()) {
        week.loadBlocks = [repository](const QDateTime& from, const QDateTime& to) {
            return repository->loadTimeBlocks(from, to);
        };
    }
    if (m_context.actionFeedbackRepository()) {
        week.loadReview = [repository = m_context.actionFeedbackRepository()](const QString& dayKey) {
            return repository->loadDailyReview(dayKey);
        };
    }
    const QString version = QCoreApplication::applicationVersion();
    const QStringList languages = QLocale::system().uiLanguages();
    week.client = { version.isEmpty() ? QStringLiteral("0.1.0") : version,
        languages.isEmpty() ? QStringLiteral("zh-Hans") : languages.first(), cal.timeZoneId() };
    m_weeklyFeedbackRuns->run(week, at, cal);
}

void WeekPlanStore::retryWeeklyFeedbackComponent(WeeklyFeedbackReportComponent component)
{
    m_weeklyFeedbackRuns->retry(
        component, m_weekPlanMode == WeekPlanMode::feedback, m_weekPlanWeekKey, m_links.insightAllowed());
}

bool WeekPlanStore::adoptWeeklyFeedbackReportCandidate(const QString& candidate, WeeklyFeedbackField field, const QDateTime& at)
{
    if (!weeklyFeedbackReport())
        return false;
    const QString trimmed = candidate.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Like every save, from the shown week's judgment that waits for its write, so a text
    // whose save failed is kept under the suggestion.
    const WeeklyFeedbackJudgment& base = shownWeeklyFeedback();
    std::optional<QString> current;
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        current = base.keptJudgment;
        break;
    case WeeklyFeedbackField::nextAdjustment:
        current = base.nextAdjustment;
        break;
    case WeeklyFeedbackField::explicitNonAction:
        current = base.explicitNonAction;
        break;
    }
    const QString text = current && !current->isEmpty() ? *current + QStringLiteral("\n\n") + trimmed : trimmed;
    return setWeeklyFeedback(field, text, at);
}

void WeekPlanStore::resetWeeklyFeedbackReport() { m_weeklyFeedbackRuns->reset(); }

void WeekPlanStore::weeklyFeedbackModeChanged()
{
    if (m_weekPlanMode == WeekPlanMode::plan)
        resetWeeklyFeedbackReport();
}
