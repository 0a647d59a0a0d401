#pragma once

#include "app/focus/FocusSoundPreferenceStore.h"
#include "app/focus/FocusTimelineFeed.h"
#include "core/AutomaticBreakDetectionConfiguration.h"
#include "core/BreakSession.h"
#include "core/CapturedActivityEvent.h"
#include "core/DirectionLabel.h"
#include "core/FocusInferenceConfiguration.h"
#include "core/FocusLaunchContext.h"
#include "core/FocusViewState.h"
#include "core/IdentifierSource.h"
#include "core/NotchMenuBarDogfoodSignals.h"
#include "core/ProjectedFocusSession.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/focus/AutomaticBreakDetection.h"
#include "core/focus/AutomaticFocusInference.h"
#include "core/focus/FocusActivitySpanBuilds.h"
#include "core/focus/FocusAttentionReminder.h"
#include "core/focus/FocusEntertainmentAttentionDetector.h"
#include "core/focus/FocusSessionProjectionCache.h"
#include "app/store/StorePublish.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct AppCategoryCatalog;
class FocusSoundOutput;
class StoreContext;

// Focus: manual sessions, manual and automatic breaks, inferred sessions, entertainment
// reminders and the focus sounds. The sessions and breaks of the shown day live in the time
// flow's state, reached through `Day`.
class FocusStore : public QObject, public FocusTimelineFeed {
    Q_OBJECT

public:
    // The single-shot timers of focus, breaks and the first sound (absent: plain QTimers),
    // the focus sounds (absent: the process's soundscape engine) and the random identifiers of
    // sessions, breaks and reminders (absent: random).
    struct Options {
        std::function<std::unique_ptr<QTimer>()> timerFactory;
        std::shared_ptr<FocusSoundOutput> sound;
        IdentifierSource identifiers;
    };

    // The shown day and what focus changes in it, given by the store that owns the time flow.
    struct Day {
        std::function<const TodayZedeRiviViewState&()> flow;
        std::function<void(TodayZedeRiviViewState)> setFlow;
        // The shown day with these focus sessions and nothing else changed (no copy of the day).
        std::function<void(std::vector<FocusTimelineSession>)> setFocusSessions;
        std::function<const std::vector<CapturedActivityEvent>&()> capturedActivityEvents;
        std::function<const std::vector<DirectionLabel>&()> labels;
        std::function<bool()> isTrackingPaused;
        std::function<const AppCategoryCatalog&()> appCategoryCatalog;
        std::function<bool(const QDateTime& now, const Calendar& calendar)> isCurrentEvidenceDay;
        // Loads the day of `now` and follows it, unless that day is shown.
        std::function<void(const QDateTime& now)> useCurrentEvidenceDay;
        std::function<void()> refreshSummary;
        // Redrafts today with the running session's declared context.
        std::function<void()> redraftForDeclaredFocusContext;
        std::function<void()> openFocusSection;
        std::function<void(std::int64_t NotchMenuBarDogfoodSignals::*counter)> countNotchMenuBarSignal;
    };

    struct FlowSoundControl {
        float x = 0.5f;
        float y = 0.5f;
        friend bool operator==(const FlowSoundControl&, const FlowSoundControl&) = default;
    };

    FocusStore(StoreContext& context, Day day, Options options, QObject* parent = nullptr);
    ~FocusStore() override;

    // The stored configurations, taken silently at start-up.
    void loadConfigurations(FocusInferenceConfiguration inference, AutomaticBreakDetectionConfiguration breaks);

    // --- published state ---
    const FocusViewState& focus() const { return m_focus; }
    const std::optional<QUuid>& pendingFocusCompletionSessionID() const { return m_pendingFocusCompletionSessionID; }
    const FocusInferenceConfiguration& focusInferenceConfiguration() const { return m_focusInferenceConfiguration; }
    const AutomaticBreakDetectionConfiguration& automaticBreakDetectionConfiguration() const { return m_automaticBreakDetectionConfiguration; }
    const std::optional<FocusLaunchContext>& activeFocusLaunchContext() const { return m_activeFocusLaunchContext; }
    const std::optional<FocusAttentionReminder>& pendingFocusAttentionReminder() const { return m_pendingFocusAttentionReminder; }
    const std::optional<FocusAttentionReminderResolution>& focusAttentionReminderResolution() const { return m_focusAttentionReminderResolution; }
    const FlowSoundControl& flowSoundControl() const { return m_flowSoundControl; }

    // --- setters: each notifies only on a change ---
    void setFocus(FocusViewState value) { storePublish(*this, m_focus, std::move(value), &FocusStore::focusChanged); }
    void setPendingFocusCompletionSessionID(std::optional<QUuid> value) { storePublish(*this, m_pendingFocusCompletionSessionID, std::move(value), &FocusStore::pendingFocusCompletionSessionIDChanged); }
    void setFocusInferenceConfiguration(FocusInferenceConfiguration value) { storePublish(*this, m_focusInferenceConfiguration, std::move(value), &FocusStore::focusInferenceConfigurationChanged); }
    void setAutomaticBreakDetectionConfiguration(AutomaticBreakDetectionConfiguration value) { storePublish(*this, m_automaticBreakDetectionConfiguration, std::move(value), &FocusStore::automaticBreakDetectionConfigurationChanged); }
    void setActiveFocusLaunchContext(std::optional<FocusLaunchContext> value) { storePublish(*this, m_activeFocusLaunchContext, std::move(value), &FocusStore::activeFocusLaunchContextChanged); }
    void setPendingFocusAttentionReminder(std::optional<FocusAttentionReminder> value) { storePublish(*this, m_pendingFocusAttentionReminder, std::move(value), &FocusStore::pendingFocusAttentionReminderChanged); }
    void setFocusAttentionReminderResolution(std::optional<FocusAttentionReminderResolution> value) { storePublish(*this, m_focusAttentionReminderResolution, std::move(value), &FocusStore::focusAttentionReminderResolutionChanged); }
    void setFlowSoundControl(FlowSoundControl value) { storePublish(*this, m_flowSoundControl, std::move(value), &FocusStore::flowSoundControlChanged); }

    // --- derived values ---
    bool hasActiveFocus() const;
    std::optional<BreakSession> manualBreak(const QDateTime& at) const;
    bool hasActiveManualBreak() const;
    std::optional<FocusSession> focusCompletionSession() const;
    std::optional<QString> focusCompletionDurationText() const;

    // Focus sessions. Each change is written at once and the shown day's focus timeline
    // rebuilt; a failed write shows saveFailed and keeps the change in memory.
    void startFocus(const QDateTime& now, const std::optional<FocusLaunchContext>& context);
    void startFocusFromNotch(const QDateTime& now, const std::optional<FocusLaunchContext>& context);
    void startFocusFromMenuBar();
    void openFocusFromNotch();
    void pauseFocus(const QDateTime& now);
    void resumeFocus(const QDateTime& now);
    void toggleFocusPauseFromMenuBar();
    void endFocus(const QDateTime& now);
    void endFocusFromNotch();
    void endFocusFromMenuBar();
    // Ends a timed running session at its planned end once that has come; true when it did.
    bool completeFocusIfDue(const QDateTime& now);
    void scheduleFocusAutoEnd(const FocusSession& session, const QDateTime& now);
    void selectFocusDuration(FocusDuration duration);
    QString focusCompactTime(const QDateTime& now) const;
    void dismissFocusCompletionPrompt();
    void updateFocusReceiptDescription(const QString& text);
    void updateFocusReceiptProject(const std::optional<QUuid>& projectID);
    static std::optional<FocusLaunchContext> focusLaunchContext(const FocusSession& session);
    void persistFocusSession(const FocusSession& session);
    void refreshGeneratedBlocksForDeclaredFocusContext();
    void ensureRuntimeActionUsesCurrentEvidenceDay(const QDateTime& now);
    // A deleted project leaves every session that named it.
    void clearProject(const QUuid& projectID);
    // Whether the focus auto-end timer is armed, and its delay (tests and diagnostics).
    QTimer* focusAutoEndTimer() const { return m_focusAutoEndTimer.get(); }

    // Manual breaks of five minutes.
    static constexpr int manualBreakSeconds = 300;
    void startManualBreak(const QDateTime& now);
    void endManualBreak(const QDateTime& now);
    void scheduleManualBreakEnd(const BreakSession& session, const QDateTime& now);
    void persistBreakSessions(const std::vector<BreakSession>& breaks);
    std::optional<QString> manualBreakRemainingText(const QDateTime& now) const;
    QTimer* manualBreakTimer() const { return m_manualBreakTimer.get(); }

    // The shown day's focus timeline: inferred sessions and automatic breaks.
    void refreshFocusTimeline(bool persistInferred, const FocusActivitySpanBuilds::Built* spans = nullptr) override;
    void refreshAutomaticBreakSessions(const FocusActivitySpanBuilds::Built* spans = nullptr) override;
    FocusActivitySpanBuilds::Built focusActivitySpans() const override;
    ZedeRiviDayRange focusDayRange() const;
    // Today's timeline sessions measured on the day's activity, computed once per input.
    std::vector<ProjectedFocusSession> projectedFocusSessions() const;
    const std::optional<FocusSession>& activeFocusSession() const override { return m_focus.activeSession; }

    // Repair after a restart.
    void restoreManualFocusRuntime(const QDateTime& now);
    void restoreManualBreakRuntime(const QDateTime& now) override;

    // Entertainment reminders, fed by every capture update.
    void observeFocusAttention(const ActivityCaptureUpdate& update) override;
    bool deliverFocusAttentionReminder(const FocusAttentionReminder& reminder);
    void resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action action);
    void ignoreFocusAttentionReminderItem();
    void endFocusFromAttentionReminder();

    // Sound and scene choices.
    void selectFocusScene(FocusScene scene);
    void selectFocusSound(SoundMode sound);
    void applyFlowSoundControl(float x, float y);
    bool isFocusMuted() const;
    void toggleFocusMuted();
    void scheduleInitialFocusSound(const FocusSession& session);
    static bool shouldApplyInitialFocusSound(
        const FocusSession& startedSession, const std::optional<FocusSession>& currentSession);
    FocusSoundPreferenceStore focusSoundPreferences() const;
    // False once a focus sound found no audio output to play on (focusChanged tells).
    bool isFocusSoundOutputAvailable() const;
    // The output, connected at the first use: the given one, else the process's engine.
    FocusSoundOutput& focusSound();

Q_SIGNALS:
    void focusChanged();
    void pendingFocusCompletionSessionIDChanged();
    void focusInferenceConfigurationChanged();
    void automaticBreakDetectionConfigurationChanged();
    void activeFocusLaunchContextChanged();
    void pendingFocusAttentionReminderChanged();
    void focusAttentionReminderResolutionChanged();
    void flowSoundControlChanged();

private:
    QDateTime now() const;
    Calendar calendar() const;
    const TodayZedeRiviViewState& dayFlow() const { return m_day.flow(); }
    void publishSaveFailure(const QString& operation, const QString& message);
    std::unique_ptr<QTimer> makeFocusTimer(int delayMs, std::function<void()> work);
    static void cancelFocusTimer(std::unique_ptr<QTimer>& timer);
    QUuid makeFocusIdentifier() const;
    void resetFocusAttention(const QString& reason);
    void setFocusDayNow(const QDateTime& now);

    StoreContext& m_context;
    Day m_day;
    Options m_options;

    FocusViewState m_focus {};
    std::optional<QUuid> m_pendingFocusCompletionSessionID {};
    FocusInferenceConfiguration m_focusInferenceConfiguration {};
    AutomaticBreakDetectionConfiguration m_automaticBreakDetectionConfiguration {};
    std::optional<FocusLaunchContext> m_activeFocusLaunchContext {};
    std::optional<FocusAttentionReminder> m_pendingFocusAttentionReminder;
    std::optional<FocusAttentionReminderResolution> m_focusAttentionReminderResolution;
    FlowSoundControl m_flowSoundControl;

    std::unique_ptr<QTimer> m_focusAutoEndTimer;
    std::unique_ptr<QTimer> m_manualBreakTimer;
    std::unique_ptr<QTimer> m_initialFocusSoundTimer;
    FocusEntertainmentAttentionDetector m_focusEntertainmentAttentionDetector;
    std::set<QString> m_ignoredFocusAttentionItemKeys;
    std::optional<QUuid> m_focusAttentionSuppressionSessionID;
    // The builds of the focus spans, and the build inference and break detection were last
    // given (0: none, or one whose reading failed).
    mutable FocusActivitySpanBuilds m_focusSpanBuilds {};
    std::uint64_t m_focusInferenceSpansBuild = 0;
    std::uint64_t m_breakDetectionSpansBuild = 0;
    mutable FocusSessionProjectionCache m_focusSessionProjectionCache;
    AutomaticFocusInference::Incremental m_focusInference;
    AutomaticBreakDetection::Incremental m_breakDetection;
    std::shared_ptr<FocusSoundOutput> m_focusSound;
    std::shared_ptr<FocusSoundPreferenceStore::Memory> m_focusSoundMemory;
};
