#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/focus/FocusStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/DefaultTodayData.h"
#include "core/FocusDuration.h"
#include "core/ZedeRiviDayBoundary.h"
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
    m_settingsStore->setAppCategoryCatalog(AppCategoryCatalog(rules));
    m_eventLabelRecognizer = std::make_unique<LocalRuleEventLabelRecognizer>(rules);
    m_evidenceClock->advance();
}

// --- todos, reviews, plans ---

bool AppStore::reloadTodosAndReview(const Calendar& cal)
{
    if (!m_actionFeedbackRepository)
        return false;
    static const QString operation = QStringLiteral("todos.load");
    try {
        m_dayPlan->setActionTodos(m_actionFeedbackRepository->loadActionTodos());
        m_dayPlan->setActionTodoRecurrences(m_actionFeedbackRepository->loadActionTodoRecurrences());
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
    m_dayPlan->materializeActionTodoRecurrences(now(), cal);
    return true;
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
    StoreRules::syncThemesFromDirections(flow, m_projects->direction().directions);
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
    flow.summary.currentFocus = StoreRules::currentFocusText(flow, m_focusStore->focus());
    if (!(flow.summary == m_todayFlow.summary))
        setTodayFlow(std::move(flow));
    refreshDaySummaryProjection();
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
