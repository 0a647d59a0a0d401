#pragma once

#include "app/insights/InsightsStore.h"
#include "app/online/OnlineClients.h"
#include "app/projects/ProjectsStore.h"
#include "app/settings/SettingsStore.h"
#include "app/store/GlobalCaptureRequest.h"
#include "app/store/PersistenceState.h"
#include "app/store/StoreContext.h"
#include "app/store/StorePublish.h"
#include "app/timeline/TimelineStore.h"
#include "capture/ActivityCaptureService.h"
#include "core/CapturedActivityEvent.h"
#include "core/ClosedDateRange.h"
#include "core/Calendar.h"
#include "core/IdentifierSource.h"
#include "core/ShellSection.h"
#include "core/planning/DayPlanDestination.h"
#include "core/settings/SettingsPermissions.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "platform/linux/browser/BrowserTabRelay.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct DetachedAutomaticSplitAvailabilityRequest;
class DailyCloseStore;
class DayPlanStore;
class DescriptionGenerationTraceStore;
class FocusSoundOutput;
class FocusStore;
class LearningTaskExecutor;
class OnlineTimeBlockDescriptionClient;
class PreferenceSuites;
class ProjectLearningStore;
class SuggestionsStore;
class ThoughtsStore;
class WeekPlanStore;

// The one object that owns the application state: the shared context (clock, calendar,
// repository and its roles, preferences, the storage outcome), navigation, and the feature
// stores it builds, wires and hands out (`store.timeline()`, `store.dayPlan()`, ...). Views read
// the stores' published state (each with a `<name>Changed` signal) and call their operations.
// Main thread only. The process has one, `AppStore::shared()`; tests build their own over an
// injected environment.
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
        // Whether the extension's host was refused as another install's (absent: the relay's).
        std::function<bool()> browserHostOfAnotherInstall;
        // Whether the session offers a notification service (absent: asked on the bus).
        std::function<bool()> notificationServiceAvailable;
        // The database file the settings name (absent: the default place; with `openRepository`,
        // also where a copy an earlier run kept beside it is looked for) and the home folder
        // written "~" there (absent: the user's home).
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

    // --- shared context ---
    QDateTime now() const override;
    Calendar calendar() const override;
    const PersistenceState& persistenceState() const override { return m_persistenceState; }
    // Whether a save of the user's own edit failed and has not gone through since; the program's
    // own writes (capture's, the day's draft, what it loads or learns) are done again by itself.
    bool hasUnsavedUserEdit() const;
    // Null when storage could not be opened; then every role below is null too.
    const std::shared_ptr<SQLiteZedeRiviRepository>& repository() const override { return m_repository; }
    // Whether this start found the database of an earlier run (opened, or there but unusable).
    bool foundEarlierProfile() const { return m_foundEarlierProfile; }
    // At quit, after the open activity is written: the database file alone then holds
    // every row (a backup or sync of it is complete).
    // What capture holds is never dropped unsaid: where no file takes it, the stretch goes to
    // the log.
    void closeStorage();
    // The stretch of activity capture holds (its queued closings and the open event, up to `now`)
    // that no file could take if the program ended now: a file stands where the data folder
    // belongs. Its writes land once the folder is back.
    std::optional<ClosedDateRange> activityWithoutPlace(const QDateTime& now) const;
    // The window closed and nothing on screen reads what start-up and the sections read: the
    // pages of whole-table reads (a year of blocks) and the memory freed since go back to the
    // system, and until restoreWorkingMemory() the connection keeps only a small page cache,
    // so later whole-table reads (capture's look back at an idle start) do not fill it again.
    // The minute's refresh reads its day from the file again and keeps only that.
    void releaseIdleMemory();
    // The window shows again: the page cache may grow to its working size.
    void restoreWorkingMemory();
    ActionFeedbackRepository* actionFeedbackRepository() const override { return m_actionFeedbackRepository; }
    DayPlanRepository* dayPlanRepository() const override { return m_dayPlanRepository; }
    ThoughtsRepository* thoughtsRepository() const override { return m_thoughtsRepository; }
    WeekPlanRepository* weekPlanRepository() const override { return m_weekPlanRepository; }
    BacklogRepository* backlogRepository() const override { return m_backlogRepository; }
    ProjectCatalogRepository* projectCatalogRepository() const override { return m_projectCatalogRepository; }
    PreferenceStore& userDefaults() const override;
    void setPersistenceState(PersistenceState value) { storePublish(*this, m_persistenceState, std::move(value), &AppStore::persistenceStateChanged); }
    // A failure stays published until the operation it belongs to succeeds again (or is
    // retried successfully); a success of another operation leaves it.
    void reportStorageSuccess(const QString& operation) override;
    void reportStorageFailure(const QString& operation, PersistenceState state) override;
    std::uint64_t storageReportMark() const override { return m_storageReports; }
    void reportStorageFailureAt(std::uint64_t mark, const QString& operation, PersistenceState state) override;
    // Loads todos, recurrences and today's daily review; false when a read failed.
    bool reloadTodosAndReview(const Calendar& calendar);

    // --- navigation ---
    const ShellSection& selectedSection() const { return m_selectedSection; }
    const bool& isSettingsPresented() const { return m_isSettingsPresented; }
    const std::optional<GlobalCaptureRequest>& globalCaptureRequest() const { return m_globalCaptureRequest; }
    void setSelectedSection(ShellSection value) { storePublish(*this, m_selectedSection, std::move(value), &AppStore::selectedSectionChanged); }
    void setIsSettingsPresented(bool value) { storePublish(*this, m_isSettingsPresented, std::move(value), &AppStore::isSettingsPresentedChanged); }
    void setGlobalCaptureRequest(std::optional<GlobalCaptureRequest> value) { storePublish(*this, m_globalCaptureRequest, std::move(value), &AppStore::globalCaptureRequestChanged); }
    void selectShellSection(ShellSection section, const QDateTime& now, const Calendar& calendar);
    // True while selectShellSection runs: the section it publishes has its data loaded.
    bool isSelectingShellSection() const { return m_selectingShellSection; }
    // The review queue's completion card opens the close of the shown day.
    void openDailyHandoffFromPendingReviewCompletion(const QDateTime& now, const Calendar& calendar);
    // Quick capture.
    void requestGlobalDayPlanComposer(DayPlanDestination destination, const std::optional<QUuid>& projectID);
    void requestCurrentTimeBlockNote(const QDateTime& now);
    void requestTimeBlockNote(const std::optional<QUuid>& blockID);
    void dismissGlobalCapture();

    // --- feature stores ---
    TimelineStore& timeline() { return *m_timeline; }
    const TimelineStore& timeline() const { return *m_timeline; }
    FocusStore& focus();
    const FocusStore& focus() const;
    DayPlanStore& dayPlan();
    const DayPlanStore& dayPlan() const;
    WeekPlanStore& weekPlan() { return *m_weekPlan; }
    const WeekPlanStore& weekPlan() const { return *m_weekPlan; }
    DailyCloseStore& dailyClose() { return *m_dailyClose; }
    const DailyCloseStore& dailyClose() const { return *m_dailyClose; }
    SuggestionsStore& suggestions() { return *m_suggestions; }
    const SuggestionsStore& suggestions() const { return *m_suggestions; }
    ProjectsStore& projects() { return *m_projects; }
    const ProjectsStore& projects() const { return *m_projects; }
    ThoughtsStore& thoughts() { return *m_thoughts; }
    const ThoughtsStore& thoughts() const { return *m_thoughts; }
    ProjectLearningStore& projectLearning() { return *m_projectLearning; }
    const ProjectLearningStore& projectLearning() const { return *m_projectLearning; }
    InsightsStore& insights() { return *m_insights; }
    const InsightsStore& insights() const { return *m_insights; }
    SettingsStore& settings() { return *m_settingsStore; }
    const SettingsStore& settings() const { return *m_settingsStore; }

Q_SIGNALS:
    void selectedSectionChanged();
    void isSettingsPresentedChanged();
    void globalCaptureRequestChanged();
    void persistenceStateChanged();

private:
    void logUnsavedActivity(const std::vector<CapturedActivityEvent>& events) const;
    void construct();
    void openRepositoryAndLoadFirst(const QDateTime& now, const Calendar& calendar);
    void startActivityCapture();
    void migrateLegacyMorningClear(const QDateTime& at);
    // What each feature reads from, and does in, the others (AppStoreFocusDay.cpp,
    // AppStoreProjects.cpp, AppStoreInsights.cpp, AppStoreSettings.cpp, AppStoreTimelineHooks.cpp).
    TimelineStore::Hooks timelineHooks();
    void constructFocus();
    ProjectsStore::Hooks projectsHooks();
    InsightsStore::Hooks insightsHooks();
    SettingsStore::Hooks settingsHooks();

    // The feature stores in the order they were always destroyed in (last first); the time
    // flow goes last, so the others read the shown day until they go.
    std::unique_ptr<TimelineStore> m_timeline;
    std::unique_ptr<FocusStore> m_focusStore;
    std::unique_ptr<SuggestionsStore> m_suggestions;
    std::unique_ptr<ProjectsStore> m_projects;
    std::unique_ptr<ThoughtsStore> m_thoughts;
    std::unique_ptr<DailyCloseStore> m_dailyClose;

    Environment m_environment;
    std::shared_ptr<PreferenceSuites> m_preferences;
    std::shared_ptr<SQLiteZedeRiviRepository> m_repository;
    ActionFeedbackRepository* m_actionFeedbackRepository = nullptr;
    DayPlanRepository* m_dayPlanRepository = nullptr;
    ThoughtsRepository* m_thoughtsRepository = nullptr;
    WeekPlanRepository* m_weekPlanRepository = nullptr;
    BacklogRepository* m_backlogRepository = nullptr;
    ProjectCatalogRepository* m_projectCatalogRepository = nullptr;
    std::unique_ptr<DayPlanStore> m_dayPlan;
    // Failures still waiting for a success of their own operation, oldest first; the newest is
    // the one published.
    struct StorageFailure {
        QString operation;
        PersistenceState state;
        std::uint64_t report = 0; // its number in the order of reports
    };
    std::vector<StorageFailure> m_storageFailures;
    std::uint64_t m_storageReports = 0;
    std::unique_ptr<WeekPlanStore> m_weekPlan;

    ShellSection m_selectedSection {};
    bool m_isSettingsPresented {};
    bool m_selectingShellSection = false;
    std::optional<GlobalCaptureRequest> m_globalCaptureRequest {};
    std::weak_ptr<class BrowserTabCache> m_browserTabs;
    PersistenceState m_persistenceState {};
    bool m_foundEarlierProfile = false;

    std::unique_ptr<ProjectLearningStore> m_projectLearning;
    std::unique_ptr<InsightsStore> m_insights;
    std::unique_ptr<SettingsStore> m_settingsStore;
};
