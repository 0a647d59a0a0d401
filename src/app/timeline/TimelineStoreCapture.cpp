#include "app/timeline/TimelineStore.h"

#include "app/store/StoreContext.h"

#include "app/focus/FocusTimelineFeed.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/TimelineDaySummaries.h"
#include "app/timeline/TodayRedraftPipeline.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "capture/OwnApplication.h"
#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockGranularityPreferenceStore.h"
#include "app/preferences/PreferenceStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/FinalTimelineActivityProjection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

// The store's end of the capture loop and the redraft of the current day.

namespace {

bool eventBefore(const CapturedActivityEvent& a, const CapturedActivityEvent& b)
{
    if (a.startedAt != b.startedAt)
        return a.startedAt < b.startedAt;
    return Json::uuidText(a.id) < Json::uuidText(b.id);
}

} // namespace

void TimelineStore::applyActivityCaptureStatusUpdate(const ActivityCaptureStatus& status)
{
    const ActivityCaptureStatus previous = m_latestActivityCaptureStatus;
    m_latestActivityCaptureStatus = status;
    const bool significant = previous.isRunning != status.isRunning || previous.access != status.access
        || previous.lastError != status.lastError || previous.sessionProblem != status.sessionProblem
        || previous.storageNotice != status.storageNotice;
    if (significant || m_hooks.selectedSection() == ShellSection::records)
        setActivityCaptureStatus(status);
    // The permission rows say what this session lets capture read, so they follow it.
    if (previous.sessionProblem != status.sessionProblem)
        m_hooks.refreshPermissionRows();
}

namespace {

// An event of this application itself, by its window class or app id.
bool isOwnApplicationEvent(const CapturedActivityEvent& event)
{
    return OwnApplication::isOwnWindowClass(event.bundleId, QCoreApplication::applicationName());
}

// A closed event shorter than this is not drafted.
constexpr qint64 shortestDraftedEventMilliseconds = 5000;

bool isAwayEventType(CapturedActivityEventType type)
{
    return type == CapturedActivityEventType::idle || type == CapturedActivityEventType::sleep
        || type == CapturedActivityEventType::lockScreen;
}

bool holdsOpenAwayBlock(const std::vector<TimeBlock>& blocks)
{
    return std::any_of(blocks.begin(), blocks.end(),
        [](const TimeBlock& b) { return b.state == TimeBlockState::idle && !b.endAt; });
}

} // namespace

void TimelineStore::handleActivityCaptureUpdate(const ActivityCaptureUpdate& update)
{
    try {
        m_hooks.focusFeed().observeFocusAttention(update);
        const Calendar cal = calendar();
        const QDateTime captureDay = ZedeRiviDayBoundary::identifier(update.capturedAt, cal);
        // Capture is past every earlier day: at the first update of a run, when it crosses into a
        // new day, and after a close that failed.
        if (!m_awaysClosedBefore.isValid()
            || (m_awaysClosedBefore < captureDay && !cal.isSameDay(m_awaysClosedBefore, captureDay))) {
            if (closeAwaysLeftOpenBefore(captureDay, cal))
                m_awaysClosedBefore = captureDay;
        }
        reconcileFollowedZedeRiviDayIfNeeded(update.capturedAt, cal);
        // The start-up load ran before the first sample: that sample's write redrafts today,
        // even with this program's own window in front, so the day shown at start is current.
        // Its event is still too short to be drafted, so the writes after it redraft too, until
        // today has its recording block or the event has run for a minute (away, say).
        const bool startingUp = m_awaitingFirstCaptureWrite;
        if (startingUp && update.event.startedAt.msecsTo(update.capturedAt) >= ActivityCaptureRefreshPolicy::minimumSpacingMilliseconds)
            m_awaitingFirstCaptureWrite = false;
        // The program's own window defers the redraft, except while today still holds an
        // open away block: back from time away into this window, that block must end.
        const bool deferring = !startingUp && isOwnApplicationEvent(update.event)
            && update.reason != ActivityCaptureRefreshReason::activityEnded && !holdsOpenAwayBlock(currentDayBlocks());
        auto action = m_activityCaptureRefreshPolicy.action(update.reason, update.capturedAt, deferring);
        // An activity long enough to be drafted is being recorded, yet today has no recording
        // block (back from an away, storage back after a failure): the redraft does not wait
        // for the minute, so the status bar's recording never goes blank while capture records.
        // Once per activity: where that redraft made none (its block reviewed while it goes on,
        // say), another would make none either, and the minute's spacing holds again.
        const bool recordingMissing = update.reason != ActivityCaptureRefreshReason::activityEnded
            && !isAwayEventType(update.event.eventType) && update.event.endedAt == update.capturedAt
            && update.event.startedAt.msecsTo(update.capturedAt) >= shortestDraftedEventMilliseconds
            && m_recordingRedraftedFor != update.event.id && !currentRecordingBlock();
        if (recordingMissing)
            m_recordingRedraftedFor = update.event.id;
        if ((startingUp || recordingMissing) && action != ActivityCaptureRefreshPolicy::Action::fullRefresh) {
            action = ActivityCaptureRefreshPolicy::Action::fullRefresh;
            m_activityCaptureRefreshPolicy.lastFullRefreshAt = update.capturedAt;
        }
        const bool full = action == ActivityCaptureRefreshPolicy::Action::fullRefresh;
        if (isCurrentEvidenceDay(update.capturedAt, cal)) {
            if (full) {
                QElapsedTimer timer;
                timer.start();
                reloadCapturedActivityEvents(update.capturedAt);
                qCInfo(lcCaptureReconciliation, "full refresh duration_ms=%lld",
                    static_cast<long long>(timer.elapsed()));
            } else {
                applyLightweightCaptureUpdate(update);
            }
        } else if (full) {
            refreshCurrentDayPipelineInBackground(update.capturedAt);
        }
        // A full refresh that ran through clears a refresh failure; each load and save
        // inside it reports its own outcome.
        if (full)
            m_context.reportStorageSuccess(QStringLiteral("capture.refresh"));
        // Today's recording block now exists, whatever day is shown: the status is published
        // again so that what reads it alongside that block follows.
        if (startingUp && currentRecordingBlock()) {
            m_awaitingFirstCaptureWrite = false;
            setActivityCaptureStatus(m_latestActivityCaptureStatus);
        }
    } catch (...) {
        // A capture callback must never take the process down.
        publishSaveFailure(QStringLiteral("capture.refresh"), AppStoreErrors::describeCurrent());
    }
}

std::vector<CapturedActivityEvent> TimelineStore::replaceCapturedActivityEvents(std::vector<CapturedActivityEvent> events)
{
    m_capturedActivityEvents.swap(events);
    Q_EMIT capturedActivityEventsChanged();
    m_evidenceClock->advance();
    return events;
}

void TimelineStore::applyLightweightCaptureUpdate(const ActivityCaptureUpdate& update)
{
    // The event a switch closed ends where it was written to end, not at its last live write.
    if (update.closedEvent) {
        const auto closed = std::find_if(m_capturedActivityEvents.begin(), m_capturedActivityEvents.end(),
            [&](const CapturedActivityEvent& e) { return e.id == update.closedEvent->id; });
        if (closed != m_capturedActivityEvents.end())
            *closed = *update.closedEvent;
    }
    auto found = std::find_if(m_capturedActivityEvents.begin(), m_capturedActivityEvents.end(),
        [&](const CapturedActivityEvent& e) { return e.id == update.event.id; });
    if (found != m_capturedActivityEvents.end()) {
        *found = update.event;
    } else {
        m_capturedActivityEvents.push_back(update.event);
        std::stable_sort(m_capturedActivityEvents.begin(), m_capturedActivityEvents.end(), eventBefore);
    }
    // The present moves first: the evidence asked for at the revision below reads it.
    if (isCurrentEvidenceDay(update.capturedAt, calendar())) {
        const QDateTime presented = zedeRiviPresentationNow();
        const QDateTime moment = update.capturedAt > presented ? update.capturedAt : presented;
        refreshDaySummaryProjection(moment);
        m_presentationClock->advance(moment);
    }
    Q_EMIT capturedActivityEventsChanged();
    m_evidenceClock->advance();
}

void TimelineStore::refreshDaySummaryProjection() { refreshDaySummaryProjection(zedeRiviPresentationNow()); }

void TimelineStore::refreshDaySummaryProjection(const QDateTime& now)
{
    DaySummaryProjection projection = DaySummaryProjection::make(m_todayFlow.blocks, m_todayFlow.activityEvents,
        m_todayFlow.themes, now, DaySummaryProjection::defaultLocaleName(), m_daySummaryApplications);
    // A day with events but nothing counted says why, where every event is under 5 seconds
    // (a file can hold such a day, capture does not write one). Only a day without evidence pays.
    if (projection.evidence.empty() && projection.recordedSeconds <= 0 && !m_capturedActivityEvents.empty()) {
        const bool allShort = std::all_of(m_capturedActivityEvents.begin(), m_capturedActivityEvents.end(),
            [](const CapturedActivityEvent& event) {
                return event.endedAt && event.startedAt.msecsTo(*event.endedAt) < 5000;
            });
        if (allShort)
            projection.tooShortEvents = std::int64_t(m_capturedActivityEvents.size());
    }
    m_presentationClock->setDaySummaryProjection(std::move(projection));
}

std::vector<TimeBlockCorrectionSignal> TimelineStore::loadRecentCorrectionSignals(const QDateTime& now) const
{
    if (!m_context.repository())
        return {};
    return m_context.repository()->loadCorrectionSignals(
        TodayRedraftPipeline::correctionWindowStart(now, calendar()), TodayRedraftPipeline::correctionLimit);
}

void TimelineStore::reloadCorrectionSignals()
{
    try {
        setCorrectionSignals(loadRecentCorrectionSignals(now()));
        m_context.reportStorageSuccess(QStringLiteral("correctionSignals.load"));
    } catch (...) {
        publishSaveFailure(QStringLiteral("correctionSignals.load"), AppStoreErrors::describeCurrent());
    }
}

void TimelineStore::refreshDogfoodMetrics()
{
    setDogfoodMetrics(TodayDogfoodMetrics::make(
        m_todayFlow.blocks, m_capturedActivityEvents, m_correctionSignals, m_todayFlow.now));
}

void TimelineStore::applyLiveZedeRiviDraftIfPossible(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlockCorrectionSignal>& correctionSignals, const QDateTime& now, bool refreshesMetrics)
{
    const Calendar cal = calendar();
    if (events.empty()) {
        auto flow = m_todayFlow;
        if (!flow.blocks.empty()) {
            flow.now = now;
            setTodayFlow(flow);
            flow.activityEvents = FinalTimelineActivityProjection::make(flow.blocks, {}, now);
        } else {
            flow.activityEvents.clear();
            setTodayFlow(flow);
            flow.now = now;
        }
        setTodayFlow(std::move(flow));
        refreshSummary();
        if (refreshesMetrics)
            refreshDogfoodMetrics();
        return;
    }
    TodayRedraftPipeline::Inputs inputs;
    inputs.themes = m_todayFlow.themes;
    inputs.correctionSignals = correctionSignals;
    inputs.manualFocusSessions
        = TodayRedraftPipeline::manualFocusSessions(m_todayFlow.focusSessions, m_hooks.focusFeed().activeFocusSession());
    inputs.granularity = m_timeBlockGranularity;
    inputs.evidenceRange = m_todayFlow.timeRange;
    inputs.now = now;
    inputs.laneMemo = &m_todayLaneMemo;
    inputs.classifiedReuse = &m_todayClassifiedReuse;
    std::optional<TodayRedraftPipeline::Result> redraft;
    {
        // The shown blocks are lent to the pure redraft, which only reads them, rather than
        // copied; they are back in place before anything else can see the day.
        inputs.previousBlocks = std::move(m_todayFlow.blocks);
        const auto giveBack = qScopeGuard([&] { m_todayFlow.blocks = std::move(inputs.previousBlocks); });
        redraft = TodayRedraftPipeline::run(inputs, events, *m_eventLabelRecognizer, cal);
    }
    if (!redraft)
        return;
    // Each step is published as it lands, without copying the day.
    m_todayFlow.now = redraft->now;
    publishTodayFlow();
    m_todayFlow.blocks = std::move(redraft->blocks);
    publishTodayFlow();
    m_todayFlow.activityEvents = std::move(redraft->activityEvents);
    publishTodayFlow();
    m_todayFlow.summary
        = TimelineDaySummaries::today(redraft->draftSummary, m_todayFlow.blocks, m_todayFlow.now);
    publishTodayFlow();
    normalizeTimeBlockSelection();
    persistGeneratedDraft();
    if (refreshesMetrics)
        refreshDogfoodMetrics();
    m_hooks.scheduleOnlineSuggestionsForCurrentBlocks();
}

void TimelineStore::persistGeneratedDraft()
{
    if (!m_context.repository())
        return;
    saveGeneratedDay(m_todayFlow);
}

bool TimelineStore::saveGeneratedDay(const TodayZedeRiviViewState& day)
{
    try {
        const Calendar cal = calendar();
        const bool hasUnsavedEdits = m_unsavedReviewedDay
            && ZedeRiviDayBoundary::range(m_unsavedReviewedDay->date, cal).start
                == ZedeRiviDayBoundary::range(day.date, cal).start;
        if (hasUnsavedEdits) {
            // The day holds edits a failed save did not write: write the whole day.
            try {
                m_context.repository()->save(day);
            } catch (...) {
                publishSaveFailure(QStringLiteral("todayFlow.save"), AppStoreErrors::describeCurrent());
                return false;
            }
            m_unsavedReviewedDay.reset();
            m_context.reportStorageSuccess(QStringLiteral("todayFlow.save"));
        } else {
            m_context.repository()->saveGeneratedDraft(day);
        }
        m_context.reportStorageSuccess(QStringLiteral("draft.save"));
        if (saveUnsavedReviewedDay(day.date))
            m_context.reportStorageSuccess(QStringLiteral("todayFlow.save"));
        return true;
    } catch (...) {
        publishSaveFailure(QStringLiteral("draft.save"), AppStoreErrors::describeCurrent());
        return false;
    }
}

void TimelineStore::refreshCurrentDayPipelineInBackground(const QDateTime& now)
{
    if (!m_context.repository())
        return;
    const Calendar cal = calendar();
    const QDateTime dayID = ZedeRiviDayBoundary::identifier(now, cal);
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(dayID, cal);
    TodayZedeRiviViewState working = DefaultTodayData::emptyToday(now, cal, {});
    working.date = dayID;
    working.timeRange = range.closed();
    working.summary.dateTitle = DefaultTodayData::dateTitle(dayID, cal, now);
    working.themes = m_todayFlow.themes;
    std::vector<CapturedActivityEvent> events;
    std::vector<TimeBlockCorrectionSignal> recentSignals;
    try {
        events = m_context.repository()->loadActivityEventsOverlapping(range.start, range.end);
        working.blocks = blocksOfUnsavedDay(dayID, m_context.repository()->loadTimeBlocks(range.start, range.end));
        working.focusSessions = m_context.repository()->loadFocusSessions(range.start, range.end);
        recentSignals = loadRecentCorrectionSignals(now);
    } catch (...) {
        publishSaveFailure(QStringLiteral("day.load"), AppStoreErrors::describeCurrent());
        return;
    }
    m_context.reportStorageSuccess(QStringLiteral("day.load"));
    TodayRedraftPipeline::Inputs inputs;
    inputs.themes = working.themes;
    inputs.correctionSignals = std::move(recentSignals);
    inputs.manualFocusSessions
        = TodayRedraftPipeline::manualFocusSessions(working.focusSessions, std::nullopt);
    inputs.previousBlocks = working.blocks;
    inputs.granularity = m_timeBlockGranularity;
    inputs.evidenceRange = range.closed();
    inputs.now = now;
    auto redraft = TodayRedraftPipeline::run(inputs, events, *m_eventLabelRecognizer, cal);
    if (!redraft)
        return;
    working.now = redraft->now;
    working.blocks = std::move(redraft->blocks);
    working.activityEvents = std::move(redraft->activityEvents);
    working.summary = std::move(redraft->draftSummary);
    const bool saved = saveGeneratedDay(working);
    setCurrentDayBlocks(working.date, working.blocks);
    if (saved)
        m_hooks.scheduleOnlineSuggestionsForCurrentBlocks();
}

// --- tracking, granularity and recognition rules ---

void TimelineStore::pauseTracking()
{
    setIsTrackingPaused(true);
    if (m_activityCaptureService)
        m_activityCaptureService->stopCurrentEvent(now());
    ActivityCaptureStatus status = m_activityCaptureStatus;
    status.isRunning = false;
    status.lastError.reset();
    publishActivityCaptureStatus(status);
}

void TimelineStore::resumeTracking()
{
    setIsTrackingPaused(false);
    if (m_activityCaptureService) {
        m_activityCaptureService->captureNow();
        // The service reports only its own changes; the paused status was the store's.
        applyActivityCaptureStatusUpdate(m_activityCaptureService->status());
    }
}

void TimelineStore::toggleTrackingFromMenuBar()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.menuBarPauseResume;
    setNotchMenuBarSignals(signals_);
    if (m_isTrackingPaused)
        resumeTracking();
    else
        pauseTracking();
}

void TimelineStore::updateTimeBlockGranularity(TimeBlockGranularityProfile profile)
{
    if (profile == m_timeBlockGranularity)
        return;
    setTimeBlockGranularity(profile);
    m_context.userDefaults().setValue(
        QString::fromLatin1(TimeBlockGranularityPreferenceStore::key), Json::enumName(profile));
    reloadCapturedActivityEvents(now());
}

void TimelineStore::reloadCapturedActivityEvents(const QDateTime& at)
{
    if (!m_context.repository()) {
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

void TimelineStore::publishActivityCaptureStatus(const ActivityCaptureStatus& status)
{
    m_latestActivityCaptureStatus = status;
    setActivityCaptureStatus(status);
}

std::vector<EventLabelRecognitionRule> TimelineStore::effectiveRecognitionRules() const
{
    if (!m_context.repository())
        return EventLabelRecognitionRuleCatalog::rules();
    auto rules = m_context.repository()->loadRecognitionRules();
    return rules.empty() ? EventLabelRecognitionRuleCatalog::rules() : rules;
}

void TimelineStore::reloadRecognitionRulesUsingFallback()
{
    if (m_context.repository()) {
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

void TimelineStore::applyRecognitionRules(const std::vector<EventLabelRecognitionRule>& rules)
{
    m_hooks.setAppCategoryCatalog(AppCategoryCatalog(rules));
    m_eventLabelRecognizer = std::make_unique<LocalRuleEventLabelRecognizer>(rules);
    // The kept results name the recognizer by address, which the new one may reuse.
    m_todayClassifiedReuse.forget();
    m_evidenceClock->advance();
}
