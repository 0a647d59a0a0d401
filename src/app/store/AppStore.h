#pragma once

#include "app/online/OnlineClients.h"
#include "app/online/suggestions/OnlineSuggestionRules.h"
#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"
#include "app/online/ReportStates.h"
#include "app/online/TimeBlockSuggestionRequestState.h"
#include "app/store/StoreRules.h"
#include "app/projects/ProjectsStore.h"
#include "app/insights/InsightsStore.h"
#include "app/settings/SettingsStore.h"
#include "app/store/GlobalCaptureRequest.h"
#include "app/store/PendingReviewCompletionState.h"
#include "app/store/PersistenceState.h"
#include "app/store/StoreContext.h"
#include "capture/ActivityCaptureRefreshPolicy.h"
#include "capture/ActivityCaptureService.h"
#include "platform/linux/browser/BrowserTabRelay.h"
#include "capture/ActivityCaptureUpdate.h"
#include "core/ActivityCaptureStatus.h"
#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/DirectionViewState.h"
#include "core/IdentifierSource.h"
#include "timeline/lane/FinalTimelineActivityMemo.h"
#include "core/NotchMenuBarDogfoodSignals.h"
#include "core/ShellSection.h"
#include "core/TimeBlockCorrectionSignal.h"
#include "core/TodayDogfoodMetrics.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/planning/ActionFeedbackDrawerRootTab.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ActionTodoRecurrenceDefinition.h"
#include "core/planning/BacklogItem.h"
#include "core/planning/DailyReview.h"
#include "core/IdentifierSource.h"
#include "core/planning/ActionTodoBucket.h"
#include "core/planning/ActionTodoProjection.h"
#include "core/planning/ActionTodoRecurrenceSchedule.h"
#include "core/planning/DayPlanContextSource.h"
#include "core/planning/DayPlanDestination.h"
#include "core/planning/DayPlanHandoffProjection.h"
#include "core/planning/DayPlanNavigationRequest.h"
#include "core/planning/DayPlanResidualTodo.h"
#include "core/planning/DayPlanPersistenceIssue.h"
#include "core/planning/DayPlanSelection.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectDetailLoadIssue.h"
#include "core/planning/ProjectDetailSnapshot.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/ProjectLifecycleStatus.h"
#include "core/recognition/AppCategoryCatalog.h"
#include "core/recognition/AppCategoryIdentity.h"
#include "core/recognition/EventLabelRecognitionRule.h"
#include "core/settings/SettingsPermissions.h"
#include "core/settings/SettingsViewState.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "timeline/TimeBlockGranularityProfile.h"
#include "app/store/StorePublish.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <concepts>
#include <cstdint>

struct DetachedAutomaticSplitAvailabilityRequest;
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ActionFeedbackRepository;
class DescriptionGenerationTraceStore;
class FocusSoundOutput;
class FocusStore;
class FocusTimelineFeed;
class BacklogRepository;
class DailyCloseStore;
class DayPlanRepository;
class DayPlanStore;
class EventLabelRecognizing;
class PreferenceStore;
class PreferenceSuites;
class ProjectCatalogRepository;
class SQLiteZedeRiviRepository;
class ThoughtsRepository;
class ThoughtsStore;
class TimeBlockEvidenceProjectionClock;
class WeekPlanRepository;
class WeekPlanStore;
class ZedeRiviPresentationClock;
class LearningTaskExecutor;
class ProjectLearningStore;
class SuggestionsStore;

// The one object that owns the application state. Views read its published state (each
// with a `<name>Changed` signal) and call its operations; nothing else keeps application
// state. Main thread only. The process has one, `AppStore::shared()`; tests build their
// own over an injected environment.
class AppStore : public QObject, public StoreContext {
    Q_OBJECT

public:
    // Everything the store takes from outside. Empty members mean the real ones: the
    // database at its default place, the preference files under the XDG config folder,
    // this desktop's sampler, the system clock and zone, the XDG autostart entry.
    struct Environment {
        // Throws on failure (any type); the store publishes the message as unavailable.
        std::function<std::shared_ptr<SQLiteZedeRiviRepository>()> openRepository;
        std::shared_ptr<PreferenceSuites> preferences;
        ActivityCaptureService::SampleFunction sample;
        ActivityCaptureService::Options captureOptions; // clock and identifiers default to the store's
        std::function<QDateTime()> clock;
        std::function<Calendar()> calendar;
        std::shared_ptr<LaunchAtLoginService> launchAtLogin;
        // Project learning: its workers' executors (absent: a thread each) and the folder of
        // its vector cache and traces (absent: the data folder; empty: nothing on disk).
        std::shared_ptr<LearningTaskExecutor> learningExecutor;
        std::shared_ptr<LearningTaskExecutor> learningTraceExecutor;
        std::optional<QString> projectLearningDirectory;
        // --- settings ---
        // Which desktop session this is (absent: Wayland when one is named, else X11 when
        // a display is, else none).
        std::function<SettingsPermissions::Session()> session;
        // Whether our browser extension is connected (absent: the capture relay's tabs).
        std::function<bool()> browserExtensionConnected;
        // Whether the session offers a notification service (absent: asked on the bus).
        std::function<bool()> notificationServiceAvailable;
        // The database file the settings name (absent: the default place) and the home
        // folder written "~" there (absent: the user's home).
        std::function<std::optional<QString>()> databasePath;
        std::optional<QString> homePath;
        // Opens a folder or page with the desktop's handler (absent: the desktop's own).
        std::function<bool(const QUrl&)> openURL;
        // Whether capture starts at the end of construction (tests of construction alone
        // may keep it off).
        bool startsCapture = true;
        // Where the browser extension's host reports tabs, with the desktop's own sampler;
        // none: no browser domains.
        std::optional<QString> browserSocketPath = BrowserTabRelay::defaultSocketPath();
        // -- focus: the single-shot timers of focus, breaks and the first sound (absent:
        // plain QTimers) and the focus sounds (absent: the process's soundscape engine).
        std::function<std::unique_ptr<QTimer>()> focusTimerFactory;
        std::shared_ptr<FocusSoundOutput> focusSound;
        // Random identifiers of sessions, breaks and reminders (absent: random).
        IdentifierSource focusIdentifiers;
        // Runs one split check on a pool thread (absent: the request's own planner).
        std::function<bool(const DetachedAutomaticSplitAvailabilityRequest&, const std::function<bool()>& isCancelled)>
            runSplitCheck;
        // -- online descriptions: the client (absent: built from the process environment and
        // this build's public host; a factory answering null means none is configured) and the
        // single-shot timers that wait for a block (absent: plain QTimers).
        std::function<std::shared_ptr<OnlineTimeBlockDescriptionClient>()> onlineSuggestionClient;
        std::function<std::unique_ptr<QTimer>()> suggestionTimerFactory;
        // Where description traces are kept (absent: the data folder's own); files appear only
        // while a configuration turns provider diagnostics on.
        std::shared_ptr<DescriptionGenerationTraceStore> descriptionTraces;
        // The weekly report client (absent: the process environment's, else the public host's;
        // a factory answering null means none is configured).
        std::function<std::shared_ptr<WeeklyFeedbackReportClient>()> weeklyFeedbackReportClient;
    };

    explicit AppStore(Environment environment, QObject* parent = nullptr);
    ~AppStore() override;

    // Created on the main thread by the first call; kept until the process ends.
    static AppStore& shared();

    QDateTime now() const override;
    Calendar calendar() const override;

    // --- published state ---
    const ShellSection& selectedSection() const { return m_selectedSection; }
    const bool& isSettingsPresented() const { return m_isSettingsPresented; }
    const std::optional<GlobalCaptureRequest>& globalCaptureRequest() const { return m_globalCaptureRequest; }
    const TodayZedeRiviViewState& todayFlow() const { return m_todayFlow; }
    // Today's blocks whatever day is shown: the shown day's while it is today, else as the
    // background redraft of today last made them; none once that day is no longer today.
    std::vector<TimeBlock> currentDayBlocks() const;
    const bool& isTrackingPaused() const { return m_isTrackingPaused; }
    const TimeBlockGranularityProfile& timeBlockGranularity() const { return m_timeBlockGranularity; }
    const PersistenceState& persistenceState() const override { return m_persistenceState; }
    const ActivityCaptureStatus& activityCaptureStatus() const { return m_activityCaptureStatus; }
    const std::vector<TimeBlockCorrectionSignal>& correctionSignals() const { return m_correctionSignals; }
    const ActionFeedbackDrawerRootTab& actionFeedbackDrawerRootTab() const { return m_actionFeedbackDrawerRootTab; }
    const std::optional<PendingReviewCompletionState>& pendingReviewCompletion() const { return m_pendingReviewCompletion; }
    const TodayDogfoodMetrics& dogfoodMetrics() const { return m_dogfoodMetrics; }
    const NotchMenuBarDogfoodSignals& notchMenuBarSignals() const { return m_notchMenuBarSignals; }
    const quint64& timelineSelectionFocusRevision() const { return m_timelineSelectionFocusRevision; }
    const std::set<QUuid>& selectedTimeBlockIDs() const { return m_selectedTimeBlockIDs; }
    const std::vector<CapturedActivityEvent>& capturedActivityEvents() const { return m_capturedActivityEvents; }

    // --- feature stores ---
    WeekPlanStore& weekPlan() { return *m_weekPlan; }
    const WeekPlanStore& weekPlan() const { return *m_weekPlan; }

    // --- fixed and variable state ---
    ZedeRiviPresentationClock& zedeRiviPresentationClock() const { return *m_presentationClock; }
    TimeBlockEvidenceProjectionClock& evidenceProjectionClock() const { return *m_evidenceClock; }
    bool followsCurrentEvidenceDay() const { return m_followsCurrentEvidenceDay; }
    const ActivityCaptureStatus& latestActivityCaptureStatus() const { return m_latestActivityCaptureStatus; }
    ActivityCaptureService* activityCaptureService() const { return m_activityCaptureService.get(); }
    const ActivityCaptureRefreshPolicy& activityCaptureRefreshPolicy() const { return m_activityCaptureRefreshPolicy; }
    const EventLabelRecognizing& eventLabelRecognizer() const { return *m_eventLabelRecognizer; }
    // Null when storage could not be opened; then every role below is null too.
    const std::shared_ptr<SQLiteZedeRiviRepository>& repository() const override { return m_repository; }
    // At quit, after the open activity is written: the database file alone then holds
    // every row (a backup or sync of it is complete).
    void closeStorage();
    ActionFeedbackRepository* actionFeedbackRepository() const override { return m_actionFeedbackRepository; }
    DayPlanRepository* dayPlanRepository() const override { return m_dayPlanRepository; }
    ThoughtsRepository* thoughtsRepository() const override { return m_thoughtsRepository; }
    WeekPlanRepository* weekPlanRepository() const override { return m_weekPlanRepository; }
    BacklogRepository* backlogRepository() const override { return m_backlogRepository; }
    ProjectCatalogRepository* projectCatalogRepository() const override { return m_projectCatalogRepository; }
    PreferenceStore& userDefaults() const override;

    // --- setters: each notifies only on a change ---
    void setSelectedSection(ShellSection value) { storePublish(*this, m_selectedSection, std::move(value), &AppStore::selectedSectionChanged); }
    void setIsSettingsPresented(bool value) { storePublish(*this, m_isSettingsPresented, std::move(value), &AppStore::isSettingsPresentedChanged); }
    void setGlobalCaptureRequest(std::optional<GlobalCaptureRequest> value) { storePublish(*this, m_globalCaptureRequest, std::move(value), &AppStore::globalCaptureRequestChanged); }
    // Runs its observer after storing the value.
    void setTodayFlow(TodayZedeRiviViewState value);
    void setCurrentDayBlocks(const QDateTime& date, const std::vector<TimeBlock>& blocks);
    // At quit, after the capture closed its open event at `at`: today's recording block ends
    // there and is stored so.
    void closeRecordingAtQuit(const QDateTime& at);
    // classifyIdleBlock for a block of today while another day is shown.
    void classifyIdleBlockOfHiddenToday(const QUuid& blockID, const QString& classification);
    // Reads today's stored day, lets `edit` change it and, when it did, saves it whole and
    // publishes its blocks.
    bool editStoredCurrentDay(const std::function<bool(TodayZedeRiviViewState&)>& edit);
    void setIsTrackingPaused(bool value) { storePublish(*this, m_isTrackingPaused, std::move(value), &AppStore::isTrackingPausedChanged); }
    void setTimeBlockGranularity(TimeBlockGranularityProfile value) { storePublish(*this, m_timeBlockGranularity, std::move(value), &AppStore::timeBlockGranularityChanged); }
    void setPersistenceState(PersistenceState value) { storePublish(*this, m_persistenceState, std::move(value), &AppStore::persistenceStateChanged); }
    void setActivityCaptureStatus(ActivityCaptureStatus value) { storePublish(*this, m_activityCaptureStatus, std::move(value), &AppStore::activityCaptureStatusChanged); }
    void setCorrectionSignals(std::vector<TimeBlockCorrectionSignal> value) { storePublish(*this, m_correctionSignals, std::move(value), &AppStore::correctionSignalsChanged); }
    void setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab value) { storePublish(*this, m_actionFeedbackDrawerRootTab, std::move(value), &AppStore::actionFeedbackDrawerRootTabChanged); }
    void setPendingReviewCompletion(std::optional<PendingReviewCompletionState> value) { storePublish(*this, m_pendingReviewCompletion, std::move(value), &AppStore::pendingReviewCompletionChanged); }
    void setDogfoodMetrics(TodayDogfoodMetrics value) { storePublish(*this, m_dogfoodMetrics, std::move(value), &AppStore::dogfoodMetricsChanged); }
    void setNotchMenuBarSignals(NotchMenuBarDogfoodSignals value) { storePublish(*this, m_notchMenuBarSignals, std::move(value), &AppStore::notchMenuBarSignalsChanged); }
    void setTimelineSelectionFocusRevision(quint64 value) { storePublish(*this, m_timelineSelectionFocusRevision, std::move(value), &AppStore::timelineSelectionFocusRevisionChanged); }
    void setSelectedTimeBlockIDs(std::set<QUuid> value) { storePublish(*this, m_selectedTimeBlockIDs, std::move(value), &AppStore::selectedTimeBlockIDsChanged); }
    void setCapturedActivityEvents(std::vector<CapturedActivityEvent> value) { storePublish(*this, m_capturedActivityEvents, std::move(value), &AppStore::capturedActivityEventsChanged); }

Q_SIGNALS:
    void selectedSectionChanged();
    void isSettingsPresentedChanged();
    void globalCaptureRequestChanged();
    void todayFlowChanged();
    void currentDayBlocksChanged();
    void isTrackingPausedChanged();
    void timeBlockGranularityChanged();
    void persistenceStateChanged();
    void activityCaptureStatusChanged();
    void correctionSignalsChanged();
    void actionFeedbackDrawerRootTabChanged();
    void pendingReviewCompletionChanged();
    void dogfoodMetricsChanged();
    void notchMenuBarSignalsChanged();
    void timelineSelectionFocusRevisionChanged();
    void selectedTimeBlockIDsChanged();
    void capturedActivityEventsChanged();

    // -- day plan and todos: begin (app/dayplan/DayPlanStore: the plan, todos, habits, the later list)
public:
    DayPlanStore& dayPlan();
    const DayPlanStore& dayPlan() const;
    // -- day plan and todos: end

    // -- focus sessions, breaks and sounds: begin (app/focus/FocusStore)
public:
    FocusStore& focus();
    const FocusStore& focus() const;

private:
    // Builds the focus store over the shown day (AppStoreFocusDay.cpp).
    void constructFocus();
    std::unique_ptr<FocusStore> m_focusStore;
    // The focus store, as the time flow's redraft and capture intake reach it.
    FocusTimelineFeed* m_focusTimeline = nullptr;
    // -- focus sessions, breaks and sounds: end

    // -- timeline and review: begin
public:
    // --- capture intake ---
    // Takes a status handed over by the capture service.
    void applyActivityCaptureStatusUpdate(const ActivityCaptureStatus& status);
    // One written event from the capture service: a light update or a full refresh.
    void handleActivityCaptureUpdate(const ActivityCaptureUpdate& update);
    void applyLightweightCaptureUpdate(const ActivityCaptureUpdate& update);
    void refreshDaySummaryProjection();
    void refreshDaySummaryProjection(const QDateTime& now);
    void setFollowsCurrentEvidenceDay(bool follows) { m_followsCurrentEvidenceDay = follows; }

    // --- redraft ---
    void applyLiveZedeRiviDraftIfPossible(const std::vector<CapturedActivityEvent>& events,
        const std::vector<TimeBlockCorrectionSignal>& correctionSignals, const QDateTime& now);
    void refreshCurrentDayPipelineInBackground(const QDateTime& now);
    void persistGeneratedDraft();
    // Throws the repository's error.
    std::vector<TimeBlockCorrectionSignal> loadRecentCorrectionSignals(const QDateTime& now) const;
    void reloadCorrectionSignals();
    void refreshDogfoodMetrics();

    // --- day loading ---
    void loadZedeRiviDay(const QDateTime& identifier, const QDateTime& now, const Calendar& calendar);
    bool isCurrentEvidenceDay(const QDateTime& now, const Calendar& calendar) const;
    bool reconcileFollowedZedeRiviDayIfNeeded(const QDateTime& now, const Calendar& calendar);
    const std::vector<TimeBlock>& zedeRiviTimelineBlocks() const { return m_todayFlow.blocks; }
    const std::vector<ActivityEvent>& zedeRiviTimelineActivityEvents() const { return m_todayFlow.activityEvents; }
    const std::vector<FocusTimelineSession>& zedeRiviTimelineFocusSessions() const { return m_todayFlow.focusSessions; }
    const std::vector<BreakSession>& zedeRiviTimelineBreakSessions() const { return m_todayFlow.breakSessions; }
    // The header summary of a day that is not today.
    TodaySummary selectedDaySummary(
        const QDateTime& date, const std::vector<TimeBlock>& blocks, const QDateTime& now, const Calendar& calendar) const;

    // --- saving and selection ---
    // Saves the shown day; false when it failed or there is no repository.
    bool persistTodayFlow();
    void selectBlock(const QUuid& blockID);
    void selectBlockAndGenerateSuggestionIfRecording(const QUuid& blockID);
    void toggleTimeBlockSelection(const QUuid& blockID);
    void setPrimaryTimeBlockSelection(const std::optional<QUuid>& blockID);
    void normalizeTimeBlockSelection();
    void clearZedeRiviSelection();
    void selectFocusSession(const QUuid& sessionID);
    std::vector<TimeBlock> selectedTimeBlocks() const;
    std::vector<QUuid> orderedSelectedTimeBlockIDs() const;

    // --- block evidence ---
    // The evidence of a block from the day's events, on the main thread.
    struct TimeBlockEvidenceProjection evidenceProjection(const TimeBlock& block) const;
    // The same on a worker thread over copies taken now. `done` runs on the main thread
    // unless the returned cancel function ran first; cancelling also stops the work.
    std::function<void()> evidenceProjectionAsync(
        const TimeBlock& block, std::function<void(const TimeBlockEvidenceProjection&)> done) const;

    // --- split availability ---
    // Whether splitting the block would change it. A block whose merge can be given back
    // answers at once; otherwise the planner runs on a worker thread over copies. `answer`
    // runs on the main thread, unless the returned cancel function ran first.
    // `failed` hears a check that failed other than by cancellation (absent: answered false).
    std::function<void()> canAutomaticallySplitBlockAsync(const QUuid& blockID, std::function<void(bool)> answer,
        std::function<void(const QString&)> failed = {});

    // --- manual blocks and boundary edits ---
    std::optional<QUuid> createManualTimeBlock(const QDateTime& from, const QDateTime& to);
    bool updateTimeBlockBoundary(const QUuid& blockID, const QDateTime& startAt, const QDateTime& endAt);

    // --- facts of the multi-selection ---
    int selectedDescriptionRegenerationCount() const;
    QString selectedDescriptionRegenerationActionText() const;
    std::optional<QString> selectedDescriptionRegenerationResultText() const;
    bool canMergeSelectedTimeBlocks() const;
    bool hasInterveningBlock(const QDateTime& lower, const QDateTime& upper, const std::set<QUuid>& excluding) const;

    // --- review of one block ---
    void updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now);
    void closeRecordingAfterExplicitDescription(size_t index, const QDateTime& now);
    void confirmBlockInPlace(size_t index);
    void confirmBlock(const QUuid& blockID);
    void settleHiddenBlock(const QUuid& blockID, const QString& statusText, const std::optional<QString>& confirmationResult,
        const std::optional<QString>& note, const QString& correctionTitle, bool advancesPendingSelection);
    void rejectBlock(const QUuid& blockID);
    void classifyIdleBlock(const QUuid& blockID, const QString& classification);
    Theme theme(const QString& named, const Theme& fallback) const;
    void updateBlockProjectAllocation(const QUuid& blockID, std::optional<QUuid> primaryThemeID,
        std::optional<QUuid> secondaryThemeID, double primaryFraction);
    void updateBlockLabel(const QUuid& blockID, TimeBlockLabel label);

    // --- review of the selection ---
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

    // --- projects made during review ---
    ThemeColorToken suggestedProjectColor() const;
    // An unarchived project of that name, else a new one; none for a blank name.
    std::optional<Theme> createProject(const QString& named, ThemeColorToken color);
    std::optional<QUuid> addProject(const QString& name, ThemeColorToken color);

    // --- pending queue and completion ---
    std::vector<TimeBlock> pendingReviewBlocks() const;
    void selectNextPending(const QUuid& after);
    void recordPendingReviewCompletionIfEligible();
    std::optional<PendingReviewCompletionState> visiblePendingReviewCompletion() const;

    // --- captured events and metrics ---
    // Whether the events are gone; a storage failure is published and returns false.
    bool clearTodayCapturedEvents();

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

private:
    // Returns the events replaced, whose storage a later load can reuse.
    std::vector<CapturedActivityEvent> replaceCapturedActivityEvents(std::vector<CapturedActivityEvent> events);
    // The shown day after a review edit: publish, refresh the summary, move the selection,
    // save. Returns whether the save succeeded.
    bool finishReview(TodayZedeRiviViewState flow, const std::function<void()>& moveSelection);
    // Saves a generated draft of `day`, or the whole day while an edit of it is unsaved.
    bool saveGeneratedDay(const TodayZedeRiviViewState& day);
    // Writes an earlier reviewed day whose save failed; true when nothing is left unsaved.
    bool saveUnsavedReviewedDay(const QDateTime& exceptDay);
    void publishSaveFailure(const QString& operation, const QString& message);
    std::vector<TimeBlock> blocksOfUnsavedDay(const QDateTime& dayIdentifier, std::vector<TimeBlock> loaded) const;

    ReviewObservers m_reviewObservers;
    // The last reviewed day whose save failed; written by the next save that succeeds and
    // used in place of the stored blocks until then, so a refresh loses no edit.
    std::optional<TodayZedeRiviViewState> m_unsavedReviewedDay;
    int m_pendingReviewCompletionGeneration = 0;
    // -- timeline and review: end

    // -- online block descriptions: begin (app/online/suggestions)
public:
    SuggestionsStore& suggestions() { return *m_suggestions; }
    const SuggestionsStore& suggestions() const { return *m_suggestions; }

private:
    std::unique_ptr<SuggestionsStore> m_suggestions;
    // -- online block descriptions: end

public:
    // --- storage outcome: a failure stays published until the operation it belongs to
    // succeeds again (or is retried successfully); a success of another operation leaves it.
    void reportStorageSuccess(const QString& operation) override;
    void reportStorageFailure(const QString& operation, PersistenceState state) override;

    // --- recognition rules ---
    // Applies the recognition rules in force: the stored ones, else the built-in catalog.
    void reloadRecognitionRulesUsingFallback();
    void applyRecognitionRules(const std::vector<EventLabelRecognitionRule>& rules);
    // The stored rules, or the built-in catalog when none are stored; throws the storage error.
    std::vector<EventLabelRecognitionRule> effectiveRecognitionRules() const;

    // --- loaders ---
    // Loads todos, recurrences and today's daily review; false when a read failed.
    bool reloadTodosAndReview(const Calendar& calendar);
    void reloadCapturedActivityEvents(const QDateTime& now);
    void publishActivityCaptureStatus(const ActivityCaptureStatus& status);
    void syncTodayThemesFromDirection();
    void refreshSummary();
    std::optional<TimeBlock> selectedBlock() const;

    // --- derived values ---
    ZedeRiviDateSelection zedeRiviDateSelection() const;
    QDateTime zedeRiviPresentationNow() const;
    std::optional<TimeBlock> currentRecordingBlock() const;
    std::optional<TimeBlock> currentLightActionBlock() const;

    // --- navigation ---
    void selectShellSection(ShellSection section, const QDateTime& now, const Calendar& calendar);
    // True while selectShellSection runs: the section it publishes has its data loaded.
    bool isSelectingShellSection() const { return m_selectingShellSection; }
    void openPendingReviewInbox();

    // --- quick capture ---
    void requestGlobalDayPlanComposer(DayPlanDestination destination, const std::optional<QUuid>& projectID);
    void requestCurrentTimeBlockNote(const QDateTime& now);
    void requestTimeBlockNote(const std::optional<QUuid>& blockID);
    void dismissGlobalCapture();
    bool updateTimeBlockUserNote(const QUuid& blockID, const QString& note);

    // --- tracking and application controls ---
    void pauseTracking();
    void resumeTracking();
    void toggleTrackingFromMenuBar();
    void openCurrentZedeRiviBlock();
    void openCurrentZedeRiviBlockFromNotch();
    void openCurrentZedeRiviBlockFromMenuBar();
    void recordNotchConfirmation();
    void recordNotchDismiss();
    void recordNotchFocusControl();
    void recordNotchHiddenByPreference();
    // --- settings (app/settings) ---
    SettingsStore& settings() { return *m_settingsStore; }
    const SettingsStore& settings() const { return *m_settingsStore; }
    void updateTimeBlockGranularity(TimeBlockGranularityProfile profile);

    // -- projects and thoughts: begin
public:
    // --- projects and directions (app/projects) ---
    ProjectsStore& projects() { return *m_projects; }
    const ProjectsStore& projects() const { return *m_projects; }

    // --- the window's day (AppStoreRecords.cpp) ---
    // Shows the civil day of `date`; the store follows the current day only while it shows it.
    void selectZedeRiviDay(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

    // Thoughts (app/thoughts).
    ThoughtsStore& thoughts() { return *m_thoughts; }
    const ThoughtsStore& thoughts() const { return *m_thoughts; }

private:
    // What the other features do when projects change.
    ProjectsStore::Hooks projectsHooks();

    std::unique_ptr<ProjectsStore> m_projects;
    std::unique_ptr<ThoughtsStore> m_thoughts;
    // -- projects and thoughts: end

    // -- daily close: begin (app/dailyclose)
public:
    DailyCloseStore& dailyClose() { return *m_dailyClose; }
    const DailyCloseStore& dailyClose() const { return *m_dailyClose; }
    // The review queue's completion card opens the close of the shown day.
    void openDailyHandoffFromPendingReviewCompletion(const QDateTime& now, const Calendar& calendar);

private:
    std::unique_ptr<DailyCloseStore> m_dailyClose;
    // -- daily close: end

private:
    void construct();
    void openRepositoryAndLoadFirst(const QDateTime& now, const Calendar& calendar);
    void startActivityCapture();
    void migrateLegacyMorningClear(const QDateTime& at);

    Environment m_environment;
    std::shared_ptr<PreferenceSuites> m_preferences;
    std::unique_ptr<ZedeRiviPresentationClock> m_presentationClock;
    std::unique_ptr<TimeBlockEvidenceProjectionClock> m_evidenceClock;
    std::unique_ptr<EventLabelRecognizing> m_eventLabelRecognizer;
    std::shared_ptr<SQLiteZedeRiviRepository> m_repository;
    ActionFeedbackRepository* m_actionFeedbackRepository = nullptr;
    DayPlanRepository* m_dayPlanRepository = nullptr;
    ThoughtsRepository* m_thoughtsRepository = nullptr;
    WeekPlanRepository* m_weekPlanRepository = nullptr;
    BacklogRepository* m_backlogRepository = nullptr;
    ProjectCatalogRepository* m_projectCatalogRepository = nullptr;
    std::unique_ptr<DayPlanStore> m_dayPlan;
    std::unique_ptr<ActivityCaptureService> m_activityCaptureService;
    ActivityCaptureStatus m_latestActivityCaptureStatus;
    ActivityCaptureRefreshPolicy m_activityCaptureRefreshPolicy;
    bool m_followsCurrentEvidenceDay = true;
    std::optional<QString> m_persistenceFailureOperation;
    // Until the first capture write after start: that write redrafts today at once.
    bool m_awaitingFirstCaptureWrite = false;
    std::unique_ptr<WeekPlanStore> m_weekPlan;

    ShellSection m_selectedSection {};
    bool m_isSettingsPresented {};
    bool m_selectingShellSection = false;
    std::optional<GlobalCaptureRequest> m_globalCaptureRequest {};
    TodayZedeRiviViewState m_todayFlow {};
    // The day and blocks currentDayBlocks() reads.
    QDateTime m_currentDayDate {};
    std::vector<TimeBlock> m_currentDayBlocks {};
    bool m_isTrackingPaused {};
    std::weak_ptr<class BrowserTabCache> m_browserTabs;
    TimeBlockGranularityProfile m_timeBlockGranularity {};
    PersistenceState m_persistenceState {};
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

    // -- project learning: begin (app/recommendation)
public:
    ProjectLearningStore& projectLearning() { return *m_projectLearning; }
    const ProjectLearningStore& projectLearning() const { return *m_projectLearning; }

private:
    std::unique_ptr<ProjectLearningStore> m_projectLearning;
    // -- project learning: end

    // -- insights: begin (app/insights)
public:
    InsightsStore& insights() { return *m_insights; }
    const InsightsStore& insights() const { return *m_insights; }

private:
    InsightsStore::Hooks insightsHooks();
    std::unique_ptr<InsightsStore> m_insights;
    // -- insights: end

    // -- settings: begin (app/settings)
private:
    SettingsStore::Hooks settingsHooks();
    std::unique_ptr<SettingsStore> m_settingsStore;
    // -- settings: end
};
