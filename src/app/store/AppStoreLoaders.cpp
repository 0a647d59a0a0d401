#include "app/store/AppStore.h"

#include "app/dailyclose/DailyCloseStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/DefaultTodayData.h"
#include "core/FocusDuration.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/insights/InsightRangeFocusSessions.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/CalendarSteps.h"
#include "core/planning/WeekPlanCalendar.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"

#include <algorithm>

// --- storage outcome ---

void AppStore::reportStorageSuccess(const QString& operation)
{
    if (m_persistenceState.isActive() || m_persistenceFailureOperation != operation)
        return;
    m_persistenceFailureOperation.reset();
    setPersistenceState(PersistenceState::active());
}

void AppStore::reportStorageFailure(const QString& operation, PersistenceState state)
{
    // Storage that never opened stays unavailable with its own message.
    if (m_persistenceFailureOperation == QLatin1String("open"))
        return;
    m_persistenceFailureOperation = operation;
    setPersistenceState(std::move(state));
}

// --- recognition rules ---

std::vector<EventLabelRecognitionRule> AppStore::effectiveRecognitionRules() const
{
    if (!m_repository)
        return EventLabelRecognitionRuleCatalog::rules();
    auto rules = m_repository->loadRecognitionRules();
    return rules.empty() ? EventLabelRecognitionRuleCatalog::rules() : rules;
}

void AppStore::reloadRecognitionRulesUsingFallback()
{
    if (m_repository) {
        try {
            applyRecognitionRules(effectiveRecognitionRules());
            return;
        } catch (...) {
            qCCritical(lcEventLabelRecognition, "persisted recognition rules unavailable; using built-in catalog: %s",
                qUtf8Printable(AppStoreErrors::describeCurrent()));
        }
    }
    applyRecognitionRules(EventLabelRecognitionRuleCatalog::rules());
}

void AppStore::applyRecognitionRules(const std::vector<EventLabelRecognitionRule>& rules)
{
    setAppCategoryCatalog(AppCategoryCatalog(rules));
    m_eventLabelRecognizer = std::make_unique<LocalRuleEventLabelRecognizer>(rules);
    m_evidenceClock->advance();
}

bool AppStore::setAppCategory(const std::optional<TimeBlockLabel>& label, const AppCategoryIdentity& identity)
{
    static const QString notSaved = QStringLiteral("类别未保存，请重试。");
    static const QString operation = QStringLiteral("appCategory");
    const auto fail = [&](const QString& message) {
        setAppCategorySaveError(notSaved);
        reportStorageFailure(operation, PersistenceState::saveFailed(message));
        return false;
    };
    if (label
        && std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), *label)
            == selectableTimeBlockLabels.end())
        return fail(QStringLiteral("App category must use a selectable Label."));
    if (!m_repository)
        return fail(QStringLiteral("App category repository is unavailable."));
    try {
        if (m_repository->isReadOnly())
            throw PersistenceError::sqlite(QStringLiteral("Read-only repository cannot save an App category."));
        m_repository->savePersonalAppCategory(label, identity);
        const auto rules = effectiveRecognitionRules();
        applyRecognitionRules(rules);
    } catch (...) {
        return fail(AppStoreErrors::describeCurrent());
    }
    setAppCategorySaveError(std::nullopt);
    reportStorageSuccess(operation);
    return true;
}

// --- todos, reviews, plans ---

bool AppStore::reloadTodosAndReview(const Calendar& cal)
{
    if (!m_actionFeedbackRepository)
        return false;
    static const QString operation = QStringLiteral("todos.load");
    try {
        setActionTodos(m_actionFeedbackRepository->loadActionTodos());
        setActionTodoRecurrences(m_actionFeedbackRepository->loadActionTodoRecurrences());
        m_dailyClose->setCurrentDailyReview(
            m_actionFeedbackRepository->loadDailyReview(ActionFeedbackCalendar::dayKey(m_todayFlow.date, cal)));
    } catch (...) {
        // What was loaded stays; a later success of this load clears the failure.
        const QString message = AppStoreErrors::describeCurrent();
        if (m_persistenceFailureOperation != QLatin1String("open")) {
            m_persistenceFailureOperation = operation;
            setPersistenceState(PersistenceState::unavailable(message));
        }
        return false;
    }
    reportStorageSuccess(operation);
    materializeActionTodoRecurrences(now(), cal);
    return true;
}


bool AppStore::reloadProjectCatalog()
{
    static const QString operation = QStringLiteral("projectCatalog");
    if (!m_projectCatalogRepository)
        return false;
    try {
        setProjectCatalog(m_projectCatalogRepository->loadProjectCatalog());
    } catch (...) {
        reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    reportStorageSuccess(operation);
    return true;
}

void AppStore::loadProjectLearning()
{
    if (!m_repository)
        return;
    try {
        setProjectLearningConfiguration(m_repository->loadProjectLearningConfiguration());
        std::vector<ProjectAffinityObservation> observations;
        if (m_projectLearningConfiguration.enabled)
            observations = m_repository->loadProjectAffinityObservations(500);
        setProjectLearningIssue(std::nullopt);
        setProjectAffinityObservations(std::move(observations));
    } catch (...) {
        setProjectLearningConfiguration(ProjectLearningConfiguration { false, -1, 0 });
        setProjectLearningIssue(QStringLiteral("学习数据暂不可用；时间记录不受影响。"));
        return;
    }
    scheduleProjectLearningPreparation();
    synchronizeProjectLearningReceipts([](bool) { });
}

// --- the shown day ---

void AppStore::reloadCapturedActivityEvents(const QDateTime& at)
{
    if (!m_repository) {
        setCapturedActivityEvents({});
        m_evidenceClock->advance();
        return;
    }
    const Calendar cal = calendar();
    if (reconcileFollowedZedeRiviDayIfNeeded(at, cal))
        return;
    if (isCurrentEvidenceDay(at, cal)) {
        m_followsCurrentEvidenceDay = true;
        loadZedeRiviDay(ZedeRiviDayBoundary::identifier(at, cal), at, cal);
    } else {
        refreshCurrentDayPipelineInBackground(at);
    }
}

void AppStore::publishActivityCaptureStatus(const ActivityCaptureStatus& status)
{
    m_latestActivityCaptureStatus = status;
    setActivityCaptureStatus(status);
}

void AppStore::syncTodayThemesFromDirection()
{
    auto flow = m_todayFlow;
    StoreRules::syncThemesFromDirections(flow, m_direction.directions);
    if (flow.themes == m_todayFlow.themes && flow.blocks == m_todayFlow.blocks)
        return;
    setTodayFlow(std::move(flow));
}

void AppStore::refreshSummary()
{
    const Calendar cal = calendar();
    auto flow = m_todayFlow;
    flow.summary.pendingCount = StoreRules::pendingReviewCount(flow.blocks);
    if (flow.summary.pendingCount > 0)
        setPendingReviewCompletion(std::nullopt);
    flow.summary.dateTitle = DefaultTodayData::dateTitle(flow.date, cal, now());
    flow.summary.currentFocus = StoreRules::currentFocusText(flow, m_focus);
    if (!(flow.summary == m_todayFlow.summary))
        setTodayFlow(std::move(flow));
    refreshDaySummaryProjection();
}

void AppStore::loadInsightsRange(InsightRange kind, const QDateTime& anchorDate, const QDateTime& at, const Calendar& cal)
{
    loadInsightsRange(InsightRangeSelection::make(kind, anchorDate, at, cal));
}

void AppStore::loadInsightsRange(const InsightRangeSelection& selection)
{
    InsightRangeSnapshot snapshot;
    snapshot.selection = selection;
    if (m_repository) {
        try {
            snapshot.blocks = m_repository->loadTimeBlocks(selection.startDate, selection.endDate);
            const auto sessions = m_repository->loadFocusSessions(selection.startDate, selection.endDate);
            std::vector<CapturedActivityEvent> events;
            if (!sessions.empty())
                events = m_repository->loadActivityEventsOverlapping(
                    selection.startDate, InsightRangeFocusSessions::effectiveNow(selection));
            snapshot.focusSessions = InsightRangeFocusSessions::project(
                sessions, events, snapshot.blocks, m_direction.labels, selection);
        } catch (...) {
            snapshot.blocks.clear();
            snapshot.focusSessions.clear();
            setInsightRangeSnapshot(std::move(snapshot));
            setInsightRangeLoadError(AppStoreErrors::describeCurrent());
            return;
        }
        setInsightRangeSnapshot(std::move(snapshot));
        setInsightRangeLoadError(std::nullopt);
        return;
    }
    const Calendar cal(selection.timeZoneId);
    if (selection.kind == InsightRange::day && cal.isSameDay(m_todayFlow.date, selection.startDate)) {
        for (const auto& block : m_todayFlow.blocks) {
            const QDateTime end = block.endAt.value_or(selection.now);
            if (block.startAt < selection.endDate && end > selection.startDate)
                snapshot.blocks.push_back(block);
        }
        snapshot.focusSessions = InsightRangeFocusSessions::overlapping(projectedFocusSessions(), selection);
        setInsightRangeSnapshot(std::move(snapshot));
        setInsightRangeLoadError(std::nullopt);
        return;
    }
    setInsightRangeSnapshot(std::move(snapshot));
    setInsightRangeLoadError(QStringLiteral("本地时间数据不可用"));
}

std::optional<TimeBlock> AppStore::selectedBlock() const
{
    if (!m_todayFlow.selectedBlockId)
        return std::nullopt;
    for (const auto& block : m_todayFlow.blocks) {
        if (block.id == *m_todayFlow.selectedBlockId)
            return block;
    }
    return std::nullopt;
}
