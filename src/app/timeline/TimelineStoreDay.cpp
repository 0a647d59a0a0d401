#include "app/timeline/TimelineStore.h"

#include "app/store/StoreContext.h"

#include "app/focus/FocusTimelineFeed.h"

#include "app/store/AppStoreErrors.h"
#include "app/timeline/RecordingSelectionSuggestionRule.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/TimeBlockSelectionModel.h"
#include "app/timeline/TimelineDaySummaries.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/DefaultThemes.h"
#include "core/DefaultTodayData.h"
#include "core/HistoricalZedeRiviDayBoundary.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/FinalTimelineActivityProjection.h"

#include <QScopeGuard>

#include <utility>

// Loading a day, saving the shown day and the selection model.

namespace {

// The 03:00 start of the day that begins on the calendar date of `date`.
QDateTime dayKeyOf(const QDateTime& date, const Calendar& calendar)
{
    return ZedeRiviDayBoundary::range(date, calendar).start;
}

} // namespace

void TimelineStore::publishSaveFailure(const QString& operation, const QString& message)
{
    if (m_context.persistenceState().isUnavailable())
        return;
    m_context.reportStorageFailure(operation, PersistenceState::saveFailed(message));
}

std::vector<TimeBlock> TimelineStore::blocksOfUnsavedDay(
    const QDateTime& dayIdentifier, std::vector<TimeBlock> loaded) const
{
    const Calendar cal = calendar();
    if (m_unsavedReviewedDay && dayKeyOf(m_unsavedReviewedDay->date, cal) == dayKeyOf(dayIdentifier, cal))
        return m_unsavedReviewedDay->blocks;
    return loaded;
}

bool TimelineStore::saveUnsavedReviewedDay(const QDateTime& exceptDay)
{
    if (!m_unsavedReviewedDay)
        return true;
    const Calendar cal = calendar();
    if (dayKeyOf(m_unsavedReviewedDay->date, cal) == dayKeyOf(exceptDay, cal))
        return false;
    try {
        m_context.repository()->save(*m_unsavedReviewedDay);
        m_unsavedReviewedDay.reset();
        return true;
    } catch (...) {
        publishSaveFailure(QStringLiteral("todayFlow.save"), AppStoreErrors::describeCurrent());
        return false;
    }
}

bool TimelineStore::isCurrentEvidenceDay(const QDateTime& now, const Calendar& calendar) const
{
    return calendar.isSameDay(m_todayFlow.date, ZedeRiviDayBoundary::identifier(now, calendar));
}

bool TimelineStore::reconcileFollowedZedeRiviDayIfNeeded(const QDateTime& now, const Calendar& calendar)
{
    if (!m_followsCurrentEvidenceDay)
        return false;
    const QDateTime id = ZedeRiviDayBoundary::identifier(now, calendar);
    if (calendar.isSameDay(m_todayFlow.date, id))
        return false;
    loadZedeRiviDay(id, now, calendar);
    return true;
}

TodaySummary TimelineStore::selectedDaySummary(const QDateTime& date, const std::vector<TimeBlock>& blocks,
    const QDateTime& now, const Calendar& calendar) const
{
    return TimelineDaySummaries::selectedDay(date, blocks, now, calendar);
}

void TimelineStore::loadZedeRiviDay(const QDateTime& identifier, const QDateTime& now, const Calendar& calendar)
{
    // The load publishes its steps as one change: a view sees the loaded day, never the empty
    // summary of a step between (a companion invitation taken off and shown anew each minute).
    ++m_todayFlowHeld;
    const auto publishOnce = qScopeGuard([this] {
        if (--m_todayFlowHeld == 0 && std::exchange(m_todayFlowHeldChanged, false))
            Q_EMIT todayFlowChanged();
    });
    const QDateTime dayStart = calendar.startOfDay(identifier);
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(dayStart, calendar);
    if (!m_context.repository()) {
        auto empty = DefaultTodayData::emptyToday(now, calendar, DefaultTodayData::themes());
        setTodayFlow(empty);
        empty.date = dayStart;
        setTodayFlow(empty);
        empty.timeRange = range.closed();
        setTodayFlow(std::move(empty));
        setSelectedTimeBlockIDs({});
        replaceCapturedActivityEvents({});
        m_hooks.setSelectedDateDailyReview(std::nullopt);
        m_hooks.reloadDailyHandoffReturnContext(now, calendar);
        refreshDaySummaryProjection(m_todayFlow.now);
        m_presentationClock->reset(m_todayFlow.now);
        return;
    }

    const bool isToday = calendar.isSameDay(dayStart, ZedeRiviDayBoundary::identifier(now, calendar));
    const QDateTime effectiveNow = isToday ? now : range.end.addSecs(-1);
    const bool isSameDay = calendar.isSameDay(m_todayFlow.date, dayStart);
    // The empty day's summary until the records are in; the rest is set here.
    TodayZedeRiviViewState state;
    state.summary = DefaultTodayData::emptySummary(effectiveNow, calendar);
    state.date = dayStart;
    state.now = effectiveNow;
    state.timeRange = range.closed();
    state.themes = m_todayFlow.themes;
    if (isSameDay) {
        state.selectedBlockId = m_todayFlow.selectedBlockId;
        state.selectedFocusSessionId = m_todayFlow.selectedFocusSessionId;
    }
    std::vector<CapturedActivityEvent> events = std::move(m_spareCapturedActivityEvents);
    try {
        m_context.repository()->loadActivityEventsOverlapping(range.start, range.end, events);
        state.blocks = blocksOfUnsavedDay(dayStart, m_context.repository()->loadTimeBlocks(range.start, range.end));
        state.breakSessions = m_context.repository()->loadBreakSessions(range.start, range.end);
        // The day's manual sessions feed the redraft below; the focus refresh then puts
        // the day's timeline sessions in their place.
        for (auto& session : m_context.repository()->loadFocusSessions(range.start, range.end)) {
            if (session.manualSession())
                state.focusSessions.push_back(std::move(session));
        }
    } catch (...) {
        publishSaveFailure(QStringLiteral("day.load"), AppStoreErrors::describeCurrent());
        return;
    }
    setTodayFlow(std::move(state));
    if (!isSameDay)
        setSelectedTimeBlockIDs({});
    normalizeTimeBlockSelection();
    m_spareCapturedActivityEvents = replaceCapturedActivityEvents(std::move(events));

    if (!isToday) {
        auto flow = m_todayFlow;
        flow.blocks = HistoricalZedeRiviDayBoundary::resolvingOpenBlocks(
            flow.blocks, m_capturedActivityEvents, range.end);
        setTodayFlow(flow);
        flow.activityEvents
            = FinalTimelineActivityProjection::make(flow.blocks, m_capturedActivityEvents, effectiveNow);
        setTodayFlow(flow);
        flow.summary = selectedDaySummary(dayStart, flow.blocks, effectiveNow, calendar);
        setTodayFlow(std::move(flow));
        std::optional<DailyReview> review;
        if (m_context.actionFeedbackRepository()) {
            try {
                review = m_context.actionFeedbackRepository()->loadDailyReview(
                    ActionFeedbackCalendar::dayKey(dayStart, calendar));
            } catch (...) {
                review.reset();
            }
        }
        m_hooks.setSelectedDateDailyReview(std::move(review));
    } else {
        std::vector<TimeBlockCorrectionSignal> recent;
        try {
            recent = loadRecentCorrectionSignals(now);
        } catch (...) {
            publishSaveFailure(QStringLiteral("day.load"), AppStoreErrors::describeCurrent());
            return;
        }
        setCorrectionSignals(std::move(recent));
        m_hooks.autoAcceptExpiredSuggestions(now);
        // The metrics follow the focus refresh below, as the day is then shown.
        applyLiveZedeRiviDraftIfPossible(m_capturedActivityEvents, m_correctionSignals, now, false);
        m_hooks.setSelectedDateDailyReview(std::nullopt);
        m_hooks.reloadDailyHandoffReturnContext(now, calendar);
    }
    if (isToday) {
        // The timeline and the breaks read the same spans; built once, unless something the
        // spans are made of changed in between (a listener of the timeline's change).
        const FocusActivitySpanBuilds::Built spans = m_hooks.focusFeed().focusActivitySpans();
        const quint64 evidence = m_evidenceClock->revision();
        // Only what the spans read of the blocks is kept to compare, not the blocks.
        const auto blocks = FocusSessionProjection::activitySpanBlockReadings(m_todayFlow.blocks);
        const std::vector<DirectionLabel> labels = m_hooks.direction().labels;
        const QDateTime spansNow = m_todayFlow.now;
        m_hooks.focusFeed().refreshFocusTimeline(true, &spans);
        const bool unchanged = evidence == m_evidenceClock->revision()
            && blocks == FocusSessionProjection::activitySpanBlockReadings(m_todayFlow.blocks)
            && labels == m_hooks.direction().labels && spansNow == m_todayFlow.now;
        m_hooks.focusFeed().refreshAutomaticBreakSessions(unchanged ? &spans : nullptr);
        m_hooks.focusFeed().restoreManualBreakRuntime(now);
    } else {
        m_hooks.focusFeed().refreshFocusTimeline(false, nullptr);
    }
    refreshDogfoodMetrics();
    // A failed save stays shown until its data is written; only a failed load ends here.
    m_context.reportStorageSuccess(QStringLiteral("day.load"));
    refreshDaySummaryProjection(m_todayFlow.now);
    m_presentationClock->reset(m_todayFlow.now);
}

bool TimelineStore::persistTodayFlow()
{
    if (!m_context.repository()) {
        reloadCorrectionSignals();
        refreshDogfoodMetrics();
        return false;
    }
    try {
        m_context.repository()->save(m_todayFlow);
    } catch (...) {
        m_unsavedReviewedDay = m_todayFlow;
        publishSaveFailure(QStringLiteral("todayFlow.save"), AppStoreErrors::describeCurrent());
        return false;
    }
    const Calendar cal = calendar();
    if (m_unsavedReviewedDay && dayKeyOf(m_unsavedReviewedDay->date, cal) == dayKeyOf(m_todayFlow.date, cal))
        m_unsavedReviewedDay.reset();
    if (saveUnsavedReviewedDay(m_todayFlow.date))
        m_context.reportStorageSuccess(QStringLiteral("todayFlow.save"));
    reloadCorrectionSignals();
    refreshDogfoodMetrics();
    return true;
}

bool TimelineStore::clearTodayCapturedEvents()
{
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::rangeContaining(now(), calendar());
    try {
        if (m_activityCaptureService)
            m_activityCaptureService->clearCapturedEvents(day.start, day.end);
        else if (m_context.repository())
            m_context.repository()->deleteActivityEvents(day.start, day.end);
    } catch (...) {
        publishSaveFailure(QStringLiteral("events.clear"), AppStoreErrors::describeCurrent());
        return false;
    }
    m_context.reportStorageSuccess(QStringLiteral("events.clear"));
    replaceCapturedActivityEvents({});
    m_spareCapturedActivityEvents.clear(); // no copy of the cleared events stays behind
    refreshDogfoodMetrics();
    // A failed save of the day stays shown: clearing events writes none of its blocks.
    if (m_activityCaptureService)
        m_activityCaptureService->captureNow();
    return true;
}

// --- selection ---

std::vector<TimeBlock> TimelineStore::selectedTimeBlocks() const
{
    return TimeBlockSelectionModel::selectedBlocks(m_todayFlow.blocks, m_selectedTimeBlockIDs);
}

std::vector<QUuid> TimelineStore::orderedSelectedTimeBlockIDs() const
{
    return TimeBlockSelectionModel::orderedSelectedIDs(m_todayFlow.blocks, m_selectedTimeBlockIDs);
}

void TimelineStore::selectBlock(const QUuid& blockID)
{
    m_hooks.setSelectedSection(ShellSection::zedeRivi);
    auto flow = m_todayFlow;
    flow.selectedFocusSessionId.reset();
    flow.selectedBlockId = blockID;
    setTodayFlow(std::move(flow));
    setSelectedTimeBlockIDs({});
    m_hooks.setDescriptionRegenerationBatchState(std::nullopt);
}

void TimelineStore::selectBlockAndGenerateSuggestionIfRecording(const QUuid& blockID)
{
    selectBlock(blockID);
    if (!isCurrentEvidenceDay(now(), calendar()))
        return;
    for (const TimeBlock& b : m_todayFlow.blocks) {
        if (b.id != blockID)
            continue;
        if (b.state == TimeBlockState::recording && !b.endAt
            && RecordingSelectionSuggestionRule::shouldGenerate(b, m_hooks.settings().ai))
            m_hooks.requestManualSuggestion(b.id);
        return;
    }
}

void TimelineStore::toggleTimeBlockSelection(const QUuid& blockID)
{
    TimeBlockSelection selection { m_todayFlow.selectedBlockId, m_selectedTimeBlockIDs };
    if (!TimeBlockSelectionModel::toggle(m_todayFlow.blocks, selection, blockID))
        return;
    m_hooks.setSelectedSection(ShellSection::zedeRivi);
    auto flow = m_todayFlow;
    flow.selectedFocusSessionId.reset();
    flow.selectedBlockId = selection.primary;
    setTodayFlow(std::move(flow));
    const auto& batch = m_hooks.descriptionRegenerationBatchState();
    if (!(batch && batch->completedBlockIDs.size() < batch->blockIDs.size()))
        m_hooks.setDescriptionRegenerationBatchState(std::nullopt);
    setSelectedTimeBlockIDs(std::move(selection.ticked));
}

void TimelineStore::setPrimaryTimeBlockSelection(const std::optional<QUuid>& blockID)
{
    auto flow = m_todayFlow;
    flow.selectedBlockId = blockID;
    setTodayFlow(std::move(flow));
    setSelectedTimeBlockIDs(blockID ? std::set<QUuid> { *blockID } : std::set<QUuid> {});
}

void TimelineStore::normalizeTimeBlockSelection()
{
    TimeBlockSelection selection { m_todayFlow.selectedBlockId, m_selectedTimeBlockIDs };
    TimeBlockSelectionModel::normalize(m_todayFlow.blocks, selection);
    setSelectedTimeBlockIDs(std::move(selection.ticked));
    if (selection.primary != m_todayFlow.selectedBlockId) {
        auto flow = m_todayFlow;
        flow.selectedBlockId = selection.primary;
        setTodayFlow(std::move(flow));
    }
}

void TimelineStore::clearZedeRiviSelection()
{
    setPrimaryTimeBlockSelection(std::nullopt);
    auto flow = m_todayFlow;
    flow.selectedFocusSessionId.reset();
    setTodayFlow(std::move(flow));
}

void TimelineStore::selectFocusSession(const QUuid& sessionID)
{
    m_hooks.setSelectedSection(ShellSection::zedeRivi);
    setPrimaryTimeBlockSelection(std::nullopt);
    auto flow = m_todayFlow;
    flow.selectedFocusSessionId = sessionID;
    setTodayFlow(std::move(flow));
}

void TimelineStore::selectZedeRiviDay(const QDateTime& date, const QDateTime& at, const Calendar& cal)
{
    // A calendar day (its midnight) names the time-flow day beginning on it; any other moment
    // opens the 03:00 day holding it. A day after today's (a calendar "today" before 03:00)
    // opens today's.
    const QDateTime midnight = cal.startOfDay(date);
    const QDateTime today = ZedeRiviDayBoundary::identifier(at, cal);
    QDateTime day = date == midnight ? midnight : ZedeRiviDayBoundary::identifier(date, cal);
    if (day > today)
        day = today;
    setFollowsCurrentEvidenceDay(cal.isSameDay(day, today));
    loadZedeRiviDay(day, at, cal);
}

void TimelineStore::syncTodayThemesFromDirection()
{
    auto flow = m_todayFlow;
    StoreRules::syncThemesFromDirections(flow, m_hooks.direction().directions);
    if (flow.themes == m_todayFlow.themes && flow.blocks == m_todayFlow.blocks)
        return;
    setTodayFlow(std::move(flow));
}

void TimelineStore::refreshSummary()
{
    const Calendar cal = calendar();
    auto flow = m_todayFlow;
    flow.summary.pendingCount = StoreRules::pendingReviewCount(flow.blocks);
    if (flow.summary.pendingCount > 0)
        setPendingReviewCompletion(std::nullopt);
    flow.summary.dateTitle = DefaultTodayData::dateTitle(flow.date, cal, now());
    flow.summary.currentFocus = StoreRules::currentFocusText(flow, m_hooks.focus());
    if (!(flow.summary == m_todayFlow.summary))
        setTodayFlow(std::move(flow));
    refreshDaySummaryProjection();
}
