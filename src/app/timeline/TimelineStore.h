#pragma once

#include "app/online/TimeBlockSuggestionRequestState.h"
#include "app/store/PendingReviewCompletionState.h"
#include "app/store/StorePublish.h"
#include "app/store/StoreRules.h"
#include "capture/ActivityCaptureRefreshPolicy.h"
#include "capture/ActivityCaptureService.h"
#include "capture/ActivityCaptureUpdate.h"
#include "core/ActivityCaptureStatus.h"
#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/DirectionViewState.h"
#include "core/FocusViewState.h"
#include "core/NotchMenuBarDogfoodSignals.h"
#include "core/ShellSection.h"
#include "core/TimeBlockCorrectionSignal.h"
#include "core/TodayDogfoodMetrics.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/planning/ActionFeedbackDrawerRootTab.h"
#include "core/planning/DailyReview.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/recognition/AppCategoryCatalog.h"
#include "core/recognition/EventLabelRecognitionRule.h"
#include "core/summary/DaySummaryProjection.h"
#include "core/settings/SettingsViewState.h"
#include "timeline/TimeBlockGranularityProfile.h"
#include "timeline/draft/ClassifiedEventReuse.h"
#include "timeline/lane/FinalTimelineActivityMemo.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct DetachedAutomaticSplitAvailabilityRequest;
class EventLabelRecognizing;
class FocusTimelineFeed;
class StoreContext;
class TimeBlockEvidenceProjectionClock;
class ZedeRiviPresentationClock;

// The time flow and its review: the shown day (today's flow), the selection, capture intake
// and the redraft of the current day, the review operations, block evidence and the pending
// queue. Main thread only; `AppStore` owns the one instance and hands it out.
class TimelineStore : public QObject {
    Q_OBJECT

public:
    // What the time flow reads from, and does in, the other features; wired by `AppStore`.
    struct Hooks {
        std::function<ShellSection()> selectedSection;
        std::function<void(ShellSection)> setSelectedSection;
        std::function<void(bool)> setIsSettingsPresented;
        std::function<const SettingsViewState&()> settings;
        std::function<void()> refreshPermissionRows;
        std::function<void(AppCategoryCatalog)> setAppCategoryCatalog;
        std::function<const DirectionViewState&()> direction;
        std::function<void(DirectionViewState)> setDirection;
        std::function<const std::vector<ProjectCatalogRecord>&()> projectCatalog;
        std::function<void()> reloadProjectCatalog;
        // Does nothing before project learning exists.
        std::function<void()> scheduleProjectLearningPreparation;
        std::function<FocusTimelineFeed&()> focusFeed;
        std::function<const FocusViewState&()> focus;
        std::function<void(const QDateTime& now, const Calendar&)> reloadDailyHandoffReturnContext;
        std::function<void(std::optional<DailyReview>)> setSelectedDateDailyReview;
        std::function<const std::optional<DailyReview>&()> currentDailyReview;
        std::function<const std::optional<DailyReview>&()> selectedDateDailyReview;
        std::function<void()> scheduleOnlineSuggestionsForCurrentBlocks;
        std::function<int(const QDateTime& now)> autoAcceptExpiredSuggestions;
        std::function<const std::optional<TimeBlockDescriptionBatchState>&()> descriptionRegenerationBatchState;
        std::function<void(std::optional<TimeBlockDescriptionBatchState>)> setDescriptionRegenerationBatchState;
        std::function<void(const QUuid& blockID)> requestManualSuggestion;
        // Forgets the suggestion requests of blocks a review settled.
        std::function<void(const std::vector<QUuid>& blockIDs)> settleSuggestionRequests;
        // Runs one split check on a pool thread (absent: the request's own planner).
        std::function<bool(const DetachedAutomaticSplitAvailabilityRequest&, const std::function<bool()>& isCancelled)>
            runSplitCheck;
    };

    TimelineStore(StoreContext& context, Hooks hooks, QObject* parent = nullptr);
    ~TimelineStore() override;

    // The shared clock, calendar and storage.
    StoreContext& context() const { return m_context; }

    // --- published state ---
    const TodayZedeRiviViewState& todayFlow() const { return m_todayFlow; }
    // Moves on with every publication of the day (its steps included): an equal revision is
    // the same day's state.
    std::uint64_t todayFlowRevision() const { return m_todayFlowRevision; }
    // Today's blocks whatever day is shown: the shown day's while it is today, else as the
    // background redraft of today last made them; none once that day is no longer today.
    std::vector<TimeBlock> currentDayBlocks() const;
    const bool& isTrackingPaused() const { return m_isTrackingPaused; }
    const TimeBlockGranularityProfile& timeBlockGranularity() const { return m_timeBlockGranularity; }
    const ActivityCaptureStatus& activityCaptureStatus() const { return m_activityCaptureStatus; }
    const std::vector<TimeBlockCorrectionSignal>& correctionSignals() const { return m_correctionSignals; }
    const ActionFeedbackDrawerRootTab& actionFeedbackDrawerRootTab() const { return m_actionFeedbackDrawerRootTab; }
    const std::optional<PendingReviewCompletionState>& pendingReviewCompletion() const { return m_pendingReviewCompletion; }
    const TodayDogfoodMetrics& dogfoodMetrics() const { return m_dogfoodMetrics; }
    const NotchMenuBarDogfoodSignals& notchMenuBarSignals() const { return m_notchMenuBarSignals; }
    const quint64& timelineSelectionFocusRevision() const { return m_timelineSelectionFocusRevision; }
    const std::set<QUuid>& selectedTimeBlockIDs() const { return m_selectedTimeBlockIDs; }
    const std::vector<CapturedActivityEvent>& capturedActivityEvents() const { return m_capturedActivityEvents; }

    // --- fixed and variable state ---
    ZedeRiviPresentationClock& zedeRiviPresentationClock() const { return *m_presentationClock; }
    TimeBlockEvidenceProjectionClock& evidenceProjectionClock() const { return *m_evidenceClock; }
    bool followsCurrentEvidenceDay() const { return m_followsCurrentEvidenceDay; }
    const ActivityCaptureStatus& latestActivityCaptureStatus() const { return m_latestActivityCaptureStatus; }
    ActivityCaptureService* activityCaptureService() const { return m_activityCaptureService.get(); }
    const ActivityCaptureRefreshPolicy& activityCaptureRefreshPolicy() const { return m_activityCaptureRefreshPolicy; }
    ActivityCaptureRefreshPolicy& activityCaptureRefreshPolicy() { return m_activityCaptureRefreshPolicy; }
    const EventLabelRecognizing& eventLabelRecognizer() const { return *m_eventLabelRecognizer; }

    // --- start-up (silent) ---
    void restoreTodayFlow(TodayZedeRiviViewState flow)
    {
        m_todayFlow = std::move(flow);
        ++m_todayFlowRevision;
    }
    void restoreTimeBlockGranularity(TimeBlockGranularityProfile profile) { m_timeBlockGranularity = profile; }
    // After the first loads: no selection, and the presentation clock at the loaded day's now.
    void restorePresentation();
    // Takes the capture service, wires its status and writes to this store and starts it.
    void startActivityCapture(std::unique_ptr<ActivityCaptureService> service);
    // Disconnects and destroys the capture service: nothing it calls may reach a store that goes.
    void releaseActivityCaptureService();

    // --- setters: each notifies only on a change ---
    // Runs its observer after storing the value.
    void setTodayFlow(TodayZedeRiviViewState value);
    // As setTodayFlow with the shown day whose focus sessions are these.
    void setTodayFocusSessions(std::vector<FocusTimelineSession> sessions);
    void setCurrentDayBlocks(const QDateTime& date, const std::vector<TimeBlock>& blocks);
    void setIsTrackingPaused(bool value) { storePublish(*this, m_isTrackingPaused, std::move(value), &TimelineStore::isTrackingPausedChanged); }
    void setTimeBlockGranularity(TimeBlockGranularityProfile value) { storePublish(*this, m_timeBlockGranularity, std::move(value), &TimelineStore::timeBlockGranularityChanged); }
    void setActivityCaptureStatus(ActivityCaptureStatus value) { storePublish(*this, m_activityCaptureStatus, std::move(value), &TimelineStore::activityCaptureStatusChanged); }
    void setCorrectionSignals(std::vector<TimeBlockCorrectionSignal> value) { storePublish(*this, m_correctionSignals, std::move(value), &TimelineStore::correctionSignalsChanged); }
    void setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab value) { storePublish(*this, m_actionFeedbackDrawerRootTab, std::move(value), &TimelineStore::actionFeedbackDrawerRootTabChanged); }
    void setPendingReviewCompletion(std::optional<PendingReviewCompletionState> value) { storePublish(*this, m_pendingReviewCompletion, std::move(value), &TimelineStore::pendingReviewCompletionChanged); }
    void setDogfoodMetrics(TodayDogfoodMetrics value) { storePublish(*this, m_dogfoodMetrics, std::move(value), &TimelineStore::dogfoodMetricsChanged); }
    void setNotchMenuBarSignals(NotchMenuBarDogfoodSignals value) { storePublish(*this, m_notchMenuBarSignals, std::move(value), &TimelineStore::notchMenuBarSignalsChanged); }
    void setTimelineSelectionFocusRevision(quint64 value) { storePublish(*this, m_timelineSelectionFocusRevision, std::move(value), &TimelineStore::timelineSelectionFocusRevisionChanged); }
    void setSelectedTimeBlockIDs(std::set<QUuid> value) { storePublish(*this, m_selectedTimeBlockIDs, std::move(value), &TimelineStore::selectedTimeBlockIDsChanged); }
    void setCapturedActivityEvents(std::vector<CapturedActivityEvent> value) { storePublish(*this, m_capturedActivityEvents, std::move(value), &TimelineStore::capturedActivityEventsChanged); }
    void setFollowsCurrentEvidenceDay(bool follows) { m_followsCurrentEvidenceDay = follows; }

    // --- capture intake (TimelineStoreCapture.cpp) ---
    // Takes a status handed over by the capture service.
    void applyActivityCaptureStatusUpdate(const ActivityCaptureStatus& status);
    // One written event from the capture service: a light update or a full refresh.
    void handleActivityCaptureUpdate(const ActivityCaptureUpdate& update);
    void applyLightweightCaptureUpdate(const ActivityCaptureUpdate& update);
    void refreshDaySummaryProjection();
    void refreshDaySummaryProjection(const QDateTime& now);
    void reloadCapturedActivityEvents(const QDateTime& now);
    void publishActivityCaptureStatus(const ActivityCaptureStatus& status);
    // Whether the events are gone; a storage failure is published and returns false.
    bool clearTodayCapturedEvents();
    void pauseTracking();
    void resumeTracking();
    void toggleTrackingFromMenuBar();
    void updateTimeBlockGranularity(TimeBlockGranularityProfile profile);

    // --- redraft ---
    // `refreshesMetrics` false: the caller refreshes the day's metrics once it is done.
    void applyLiveZedeRiviDraftIfPossible(const std::vector<CapturedActivityEvent>& events,
        const std::vector<TimeBlockCorrectionSignal>& correctionSignals, const QDateTime& now,
        bool refreshesMetrics = true);
    void refreshCurrentDayPipelineInBackground(const QDateTime& now);
    void persistGeneratedDraft();
    // Throws the repository's error.
    std::vector<TimeBlockCorrectionSignal> loadRecentCorrectionSignals(const QDateTime& now) const;
    void reloadCorrectionSignals();
    void refreshDogfoodMetrics();

    // --- recognition rules ---
    // Applies the recognition rules in force: the stored ones, else the built-in catalog.
    void reloadRecognitionRulesUsingFallback();
    void applyRecognitionRules(const std::vector<EventLabelRecognitionRule>& rules);
    // The stored rules, or the built-in catalog when none are stored; throws the storage error.
    std::vector<EventLabelRecognitionRule> effectiveRecognitionRules() const;

    // --- day loading (TimelineStoreDay.cpp) ---
    void loadZedeRiviDay(const QDateTime& identifier, const QDateTime& now, const Calendar& calendar);
    // Shows the civil day of `date`; the store follows the current day only while it shows it.
    void selectZedeRiviDay(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
    bool isCurrentEvidenceDay(const QDateTime& now, const Calendar& calendar) const;
    bool reconcileFollowedZedeRiviDayIfNeeded(const QDateTime& now, const Calendar& calendar);
    const std::vector<TimeBlock>& zedeRiviTimelineBlocks() const { return m_todayFlow.blocks; }
    const std::vector<ActivityEvent>& zedeRiviTimelineActivityEvents() const { return m_todayFlow.activityEvents; }
    const std::vector<FocusTimelineSession>& zedeRiviTimelineFocusSessions() const { return m_todayFlow.focusSessions; }
    const std::vector<BreakSession>& zedeRiviTimelineBreakSessions() const { return m_todayFlow.breakSessions; }
    // The header summary of a day that is not today.
    TodaySummary selectedDaySummary(
        const QDateTime& date, const std::vector<TimeBlock>& blocks, const QDateTime& now, const Calendar& calendar) const;
    void syncTodayThemesFromDirection();
    void refreshSummary();
    // Saves the shown day; false when it failed or there is no repository.
    bool persistTodayFlow();
    // At quit, after the capture closed its open event at `at`: today's recording block ends
    // there and is stored so.
    void closeRecordingAtQuit(const QDateTime& at);
    // The user asked to quit, so is at the machine: capture takes one last sample, and an away
    // open until now ends with a return, as it would at the next tick.
    void sampleAtUserQuit();
    // Reads today's stored day, lets `edit` change it and, when it did, saves it whole and
    // publishes its blocks.
    bool editStoredCurrentDay(const std::function<bool(TodayZedeRiviViewState&)>& edit);
    // The same for the day `dayID`; its blocks are published where that day is shown.
    bool editStoredDay(const QDateTime& dayID, const QDateTime& at, const Calendar& cal,
        const std::function<bool(TodayZedeRiviViewState&)>& edit);
    // The stored events reaching into the day; a read failure is published and gives none.
    std::optional<std::vector<CapturedActivityEvent>> loadEventsOfStoredDay(const TodayZedeRiviViewState& day);
    // Once capture is past them: the away blocks still open of every day before `dayID` are
    // stored closed, however those days ended (a run quit while away, a failed save). False
    // when a read or a save failed, so that a later update tries again.
    bool closeAwaysLeftOpenBefore(const QDateTime& dayID, const Calendar& cal);
    bool closeAwayLeftOpen(const QDateTime& endedDay, const Calendar& cal);

    // --- derived values ---
    ZedeRiviDateSelection zedeRiviDateSelection() const;
    QDateTime zedeRiviPresentationNow() const;
    // What today's open blocks run to: the time flow's present while it shows today, else the clock.
    QDateTime currentDayPresentNow() const;
    std::optional<TimeBlock> currentRecordingBlock() const;
    std::optional<TimeBlock> currentLightActionBlock() const;
    std::optional<TimeBlock> selectedBlock() const;

    // --- selection ---
    void selectBlock(const QUuid& blockID);
    void selectBlockAndGenerateSuggestionIfRecording(const QUuid& blockID);
    void toggleTimeBlockSelection(const QUuid& blockID);
    void setPrimaryTimeBlockSelection(const std::optional<QUuid>& blockID);
    void normalizeTimeBlockSelection();
    void clearZedeRiviSelection();
    void selectFocusSession(const QUuid& sessionID);
    std::vector<TimeBlock> selectedTimeBlocks() const;
    std::vector<QUuid> orderedSelectedTimeBlockIDs() const;
    void openPendingReviewInbox();
    void openCurrentZedeRiviBlock();
    void openCurrentZedeRiviBlockFromNotch();
    void openCurrentZedeRiviBlockFromMenuBar();
    void recordNotchConfirmation();
    void recordNotchDismiss();
    void recordNotchFocusControl();
    void recordNotchHiddenByPreference();
private:
    void countNotchSignal(std::int64_t NotchMenuBarDogfoodSignals::*counter);

public:

    // --- block evidence ---
    // The evidence of a block from the day's events, on the main thread.
    struct TimeBlockEvidenceProjection evidenceProjection(const TimeBlock& block) const;
    // The same on a worker thread over copies taken now (the drawer's evidence). `done` runs
    // on the main thread unless the returned cancel function ran first; cancelling also
    // stops the work.
    std::function<void()> evidenceProjectionAsync(
        const TimeBlock& block, std::function<void(const TimeBlockEvidenceProjection&)> done) const;

    // --- split availability ---
    // Whether splitting the block would change it. A block whose merge can be given back
    // answers at once; otherwise the planner runs on a worker thread over copies. `answer`
    // runs on the main thread, unless the returned cancel function ran first.
    // `failed` hears a check that failed other than by cancellation (absent: answered false).
    std::function<void()> canAutomaticallySplitBlockAsync(const QUuid& blockID, std::function<void(bool)> answer,
        std::function<void(const QString&)> failed = {});

    // --- review (TimelineStoreReview.cpp) ---
    std::optional<QUuid> createManualTimeBlock(const QDateTime& from, const QDateTime& to);
    bool updateTimeBlockBoundary(const QUuid& blockID, const QDateTime& startAt, const QDateTime& endAt);
    bool updateTimeBlockUserNote(const QUuid& blockID, const QString& note);
    int selectedDescriptionRegenerationCount() const;
    QString selectedDescriptionRegenerationActionText() const;
    std::optional<QString> selectedDescriptionRegenerationResultText() const;
    bool canMergeSelectedTimeBlocks() const;
    bool hasInterveningBlock(const QDateTime& lower, const QDateTime& upper, const std::set<QUuid>& excluding) const;
    void updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now);
    void closeRecordingAfterExplicitDescription(size_t index, const QDateTime& now);
    void confirmBlockInPlace(size_t index);
    void confirmBlock(const QUuid& blockID);
    void settleHiddenBlock(const QUuid& blockID, const QString& statusText, const std::optional<QString>& confirmationResult,
        const std::optional<QString>& note, const QString& correctionTitle, bool advancesPendingSelection);
    void rejectBlock(const QUuid& blockID);
    void classifyIdleBlock(const QUuid& blockID, const QString& classification);
    // classifyIdleBlock for a block of today while another day is shown.
    void classifyIdleBlockOfHiddenToday(const QUuid& blockID, const QString& classification);
    Theme theme(const QString& named, const Theme& fallback) const;
    void updateBlockProjectAllocation(const QUuid& blockID, std::optional<QUuid> primaryThemeID,
        std::optional<QUuid> secondaryThemeID, double primaryFraction);
    void updateBlockLabel(const QUuid& blockID, TimeBlockLabel label);
    void updateSelectedTimeBlockTheme(const std::optional<QUuid>& themeID);
    void acceptSelectedTimeBlocks();
    void rejectSelectedTimeBlocks();
    std::optional<TimeBlock> mergeablePreviousBlock(const QUuid& blockID) const;
    std::optional<TimeBlock> mergeableNextBlock(const QUuid& blockID) const;
    void mergeBlockWithPrevious(const QUuid& blockID);
    void mergeBlockWithNext(const QUuid& blockID);
    void mergeSelectedTimeBlocks();
    void keepMergeSeparate(const QUuid& blockID);
    void automaticallySplitBlock(const QUuid& blockID);

    // --- projects made during review (TimelineStoreProjects.cpp) ---
    ThemeColorToken suggestedProjectColor() const;
    // An unarchived project of that name, else a new one; none for a blank name.
    std::optional<Theme> createProject(const QString& named, ThemeColorToken color);
    std::optional<QUuid> addProject(const QString& name, ThemeColorToken color);

    // --- pending queue and completion ---
    std::vector<TimeBlock> pendingReviewBlocks() const;
    void selectNextPending(const QUuid& after);
    void recordPendingReviewCompletionIfEligible();
    std::optional<PendingReviewCompletionState> visiblePendingReviewCompletion() const;

    // What the store reports to project learning and description traces once a review
    // change is saved (or, for traces, whatever the save did).
    struct ReviewObservers {
        std::function<void(const QUuid& projectID, const TimeBlock& block)> projectSelected;
        std::function<void(const TimeBlock& block)> projectCleared;
        std::function<void(const QUuid& projectID, const TimeBlock& block)> projectRejected;
        std::function<void(const QUuid& requestID, const QString& finalDescription, bool saved)> descriptionAccepted;
        std::function<void(const QUuid& requestID, bool saved)> descriptionRejected;
    };
    void setReviewObservers(ReviewObservers observers) { m_reviewObservers = std::move(observers); }
    const ReviewObservers& reviewObservers() const { return m_reviewObservers; }
    ReviewObservers& reviewObservers() { return m_reviewObservers; }

    // A failed save or read, unless storage is unavailable altogether.
    void publishSaveFailure(const QString& operation, const QString& message);

Q_SIGNALS:
    void todayFlowChanged();
    void currentDayBlocksChanged();
    void isTrackingPausedChanged();
    void timeBlockGranularityChanged();
    void activityCaptureStatusChanged();
    void correctionSignalsChanged();
    void actionFeedbackDrawerRootTabChanged();
    void pendingReviewCompletionChanged();
    void dogfoodMetricsChanged();
    void notchMenuBarSignalsChanged();
    void timelineSelectionFocusRevisionChanged();
    void selectedTimeBlockIDsChanged();
    void capturedActivityEventsChanged();

private:
    QDateTime now() const;
    Calendar calendar() const;
    // Returns the events replaced, whose storage a later load can reuse.
    std::vector<CapturedActivityEvent> replaceCapturedActivityEvents(std::vector<CapturedActivityEvent> events);
    // The shown day after a review edit: publish, refresh the summary, move the selection,
    // save. Returns whether the save succeeded.
    bool finishReview(TodayZedeRiviViewState flow, const std::function<void()>& moveSelection);
    // Saves a generated draft of `day`, or the whole day while an edit of it is unsaved.
    bool saveGeneratedDay(const TodayZedeRiviViewState& day);
    // Writes an earlier reviewed day whose save failed; true when nothing is left unsaved.
    bool saveUnsavedReviewedDay(const QDateTime& exceptDay);
    std::vector<TimeBlock> blocksOfUnsavedDay(const QDateTime& dayIdentifier, std::vector<TimeBlock> loaded) const;

    StoreContext& m_context;
    Hooks m_hooks;
    ReviewObservers m_reviewObservers;
    // The last reviewed day whose save failed; written by the next save that succeeds and
    // used in place of the stored blocks until then, so a refresh loses no edit.
    std::optional<TodayZedeRiviViewState> m_unsavedReviewedDay;
    int m_pendingReviewCompletionGeneration = 0;
    std::unique_ptr<ZedeRiviPresentationClock> m_presentationClock;
    std::unique_ptr<TimeBlockEvidenceProjectionClock> m_evidenceClock;
    std::unique_ptr<EventLabelRecognizing> m_eventLabelRecognizer;
    std::unique_ptr<ActivityCaptureService> m_activityCaptureService;
    ActivityCaptureStatus m_latestActivityCaptureStatus;
    ActivityCaptureRefreshPolicy m_activityCaptureRefreshPolicy;
    bool m_followsCurrentEvidenceDay = true;
    // Until the first capture write after start: that write redrafts today at once.
    bool m_awaitingFirstCaptureWrite = false;
    // The activity whose missing recording block last redrafted the day out of the minute's turn.
    std::optional<QUuid> m_recordingRedraftedFor;
    // The day before which this run has closed every away left open; invalid until the first
    // capture update closed them (a failed close leaves it, and the next update tries again).
    QDateTime m_awaysClosedBefore {};

    TodayZedeRiviViewState m_todayFlow {};
    void publishTodayFlow();
    // While above 0 (a day's load), the day's steps are stored and published once at its end.
    int m_todayFlowHeld = 0;
    std::uint64_t m_todayFlowRevision = 1;
    bool m_todayFlowHeldChanged = false;
    // The day and blocks currentDayBlocks() reads.
    QDateTime m_currentDayDate {};
    std::vector<TimeBlock> m_currentDayBlocks {};
    bool m_isTrackingPaused {};
    TimeBlockGranularityProfile m_timeBlockGranularity {};
    ActivityCaptureStatus m_activityCaptureStatus {};
    std::vector<TimeBlockCorrectionSignal> m_correctionSignals {};
    ActionFeedbackDrawerRootTab m_actionFeedbackDrawerRootTab {};
    std::optional<PendingReviewCompletionState> m_pendingReviewCompletion {};
    TodayDogfoodMetrics m_dogfoodMetrics {};
    NotchMenuBarDogfoodSignals m_notchMenuBarSignals {};
    quint64 m_timelineSelectionFocusRevision {};
    std::set<QUuid> m_selectedTimeBlockIDs {};
    std::vector<CapturedActivityEvent> m_capturedActivityEvents {};
    // The events the last day load replaced: the next load copies into their storage.
    std::vector<CapturedActivityEvent> m_spareCapturedActivityEvents {};
    // The lane entries of the last redraft of today, keyed by all each one read.
    FinalTimelineActivityMemo m_todayLaneMemo {};
    // The classified events of the last redraft of today, keyed by all each one read.
    ClassifiedEventReuse m_todayClassifiedReuse {};
    // What the application catalog said of the names of the day overviews made so far.
    DaySummaryProjection::KnownApplications m_daySummaryApplications {};
};
