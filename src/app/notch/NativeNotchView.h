#pragma once

#include "app/notch/NotchDisplayProfile.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/notch/NotchFocusReview.h"
#include "core/notch/NotchGeometry.h"
#include "core/notch/NotchSurfaceRules.h"
#include "core/notch/NotchSurfaceState.h"
#include "core/planning/ActionTodo.h"

#include <QKeySequence>
#include <QObject>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppStore;
class CodexCompletionController;
class GlobalShortcutRegistry;
class NotchShellMotion;

enum class NotchFocusAlignment { aligned, drifted, noJudgment };

namespace NotchFocusAlignmentText {
QString rawValue(NotchFocusAlignment alignment);
// Exactly one of the three display texts; anything else gives none.
std::optional<NotchFocusAlignment> fromRawValue(const QString& text);
inline constexpr NotchFocusAlignment all[] = { NotchFocusAlignment::aligned, NotchFocusAlignment::drifted,
    NotchFocusAlignment::noJudgment };
} // namespace NotchFocusAlignmentText

// One row of the recording panel's todo list.
struct NotchTodoItem {
    ActionTodo todo;
    bool isCore = false;
    ThemeColorToken projectColor = ThemeColorToken::unconfirmed;
};

enum class NotchRecordingFooterAction { focus, note, dayPlan };

// What the time instrument's context line names.
struct NotchInstrumentContext {
    QString title;
    std::optional<Theme> project; // a project chip
    std::optional<QString> detail; // in place of the chip: a session without intention
};

// The top panel's root: its view state and everything derived from the store, the display
// profile and the reminder controller, recomputed on every read. It reports state,
// presentation, interactivity and the header band to its host through callbacks, runs the
// transitions and the start receipt. Widgets draw it; nothing here needs a display.
class NativeNotchView : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> activateMainWindow;
        std::function<void(QSizeF)> onSurfaceSizeChange;
        std::function<void(NotchPresentationMode)> onPresentationChange;
        std::function<void(const NotchSurfaceState&)> onSurfaceStateChange;
        std::function<void(bool)> onExpandedInteractionChange;
        std::function<void(double)> onHeaderInteractionHeightChange;
    };
    struct Options {
        std::optional<QUuid> initialReceiptSessionId;
        NotchTimerSource* timers = nullptr; // none: real time
        std::function<bool()> reduceMotion; // none: the desktop's setting
        std::function<GlobalShortcutRegistry*()> shortcuts; // none: the shared registry
        std::function<bool(const QUrl&)> openURL; // none: the desktop's opener
        // Fixed moments that freeze a view (screenshots and tests).
        std::optional<QDateTime> presentationDate;
        std::optional<QDateTime> expandedInstrumentDate;
        std::optional<double> compactGlintElapsedTime;
        std::optional<double> reminderLightElapsedTime;
        bool reminderLightReduceMotion = false;
    };

    NativeNotchView(AppStore& store, NotchDisplayProfile& profile, CodexCompletionController& reminders,
        Callbacks callbacks, Options options, QObject* parent = nullptr);
    ~NativeNotchView() override;

    // Derived members.
    NotchSurfaceState surfaceState() const;
    NotchPresentationMode resolvedPresentation() const;
    NotchPresentationMode presentation() const { return m_visualPresentation.value_or(resolvedPresentation()); }
    std::optional<NotchQuestion> pendingQuestion() const;
    bool isHovering() const;
    bool usesHardwareExpandedComposition() const;
    bool usesTimeInstrument() const { return NotchStateRules::usesTimeInstrument(surfaceState()); }
    bool showsHeader() const;
    double compactSurfaceHeight() const;
    QSizeF compactSurfaceSize() const;
    double surfaceWidth() const;
    double headerInteractionHeight() const;
    QString mainTitle() const;
    // The title in the narrow wing beside a camera housing.
    QString wingTitle() const;
    QString accessibilityText() const;
    std::optional<TimeBlock> questionBlock() const;
    QString durationText(const TimeBlock& block) const;
    NotchStateRules::HeaderDestination headerDestination() const
    {
        return NotchStateRules::headerDestination(surfaceState());
    }
    // The short live line of the compact surface and the clock beside it.
    QString compactStatusText() const;
    QString compactClockText() const;
    // The current agent reminder's task, reply and workspace as shown: the agent's text as one
    // line that cannot turn the text around it, or the panel's own words where it gave none.
    QString codexTitle() const;
    QString codexPreview() const;
    QString codexWorkspace() const;

    // Surfaces: what the panels show, each for one moment.
    const Options& options() const { return m_options; }
    bool reduceMotion() const;
    // Lists toggled in the panels move in and out, unless motion is reduced or a fixed
    // moment freezes the view.
    bool animatesTransitions() const;
    QDateTime now() const;
    QDateTime presentationMoment() const { return m_options.presentationDate.value_or(now()); }
    QDateTime instrumentMoment() const { return m_options.expandedInstrumentDate.value_or(now()); }
    bool codexPermission() const;
    NotchTone statusTone() const { return NotchSurfaceRules::statusTone(surfaceState().kind); }
    bool showsRecordingAura() const;
    QString expandedMastheadTitle() const;
    NotchScalePresentation scalePresentation(const QDateTime& at) const;
    // The pill's clock; none for a state without one.
    std::optional<QString> headerTime(const QDateTime& at) const;
    QString mastheadTrailingFact(const QDateTime& at) const;
    QString apertureTime(const QDateTime& at) const;
    // `rail`: the wider band below the masthead (17 ticks while recording).
    NotchExpandedScalePresentation expandedScale(const QDateTime& at, bool rail, int* tickCount = nullptr) const;
    std::optional<TimeBlock> explicitRecordingBlock() const;
    std::optional<NotchInstrumentContext> expandedInstrumentContext() const;
    std::optional<NotchInstrumentContext> emptyInstrumentContext() const;
    double glintPosition(double elapsedSeconds) const;
    NotchSurfaceRules::Padding panelPadding() const
    {
        return NotchSurfaceRules::panelPadding(surfaceState().kind, usesHardwareExpandedComposition());
    }
    ThemeColorToken projectColor(const ActionTodo& todo) const;
    std::vector<NotchTodoItem> dayPlanItems() const;
    QString selectedFocusDurationText() const;
    QString quickNoteShortcutDescription() const;
    QString quickNoteShortcutAccessibilityHint() const;
    QString quickNoteShortcutHelp() const;
    std::vector<Theme> receiptProjects() const;
    std::optional<Theme> selectedReceiptTheme() const;
    std::optional<NotchFocusReviewProjection> focusCompletionReview() const;

    // Panel actions; each calls its store operations in order.
    void openFocus();
    void answerQuestion(const TimeBlock& block, const QString& option);
    bool toggleTodo(const ActionTodo& todo);
    void startFocus(const ActionTodo& todo);
    void performRecordingFooterAction(NotchRecordingFooterAction action);
    bool isTodoListExpanded() const { return m_isTodoListExpanded; }
    void toggleTodoList();
    bool isProjectDropdownExpanded() const { return m_isProjectDropdownExpanded; }
    void toggleProjectDropdown();
    void pickReceiptProject(const std::optional<QUuid>& projectID);
    // "好的"; with `openFocusPage` "去专注界面".
    void confirmReceipt(bool openFocusPage);
    void startBreakFromReview();
    void openCurrentCodexTask();
    void dismissCodexReminder();

    // Actions.
    void handleHeaderTap();
    void beginReceipt(const QUuid& sessionID);
    void dismissReceipt();
    void suppressHoverAfterAction();
    void performRecordingFocusAction();
    void reportSurfaceSize(QSizeF size);

    // View state.
    const std::optional<QUuid>& receiptSessionId() const { return m_receiptSessionId; }
    bool receiptWasTouched() const { return m_receiptWasTouched; }
    void setReceiptWasTouched(bool touched);
    const QString& receiptDescription() const { return m_receiptDescription; }
    void setReceiptDescription(const QString& text);
    const std::optional<QUuid>& selectedReceiptProjectID() const { return m_selectedReceiptProjectID; }
    void setDescriptionFocused(bool focused);
    bool isDescriptionFocused() const { return m_isDescriptionFocused; }
    bool suppressHoverUntilExit() const { return m_suppressHoverUntilExit; }
    NotchFocusAlignment completionAlignment() const { return m_completionAlignment; }
    void setCompletionAlignment(NotchFocusAlignment alignment);
    const std::optional<QKeySequence>& quickNoteShortcut() const { return m_quickNoteShortcut; }
    double shellProgress() const { return m_shellProgress; }
    double expandedPanelOpacity() const { return m_expandedPanelOpacity; }
    double expandedHeaderOpacity() const { return m_expandedHeaderOpacity; }
    double compactContinuityOpacity() const { return m_compactContinuityOpacity; }
    bool hasMotionTask() const { return bool(m_motionStep); }
    // The running animations of the values above.
    const NotchShellMotion& motion() const { return *m_motion; }

    // Coming on and leaving the screen.
    void appear();
    void disappear();
    // Re-evaluates after any input changed; the reactions of a changed value run here.
    void evaluate();

    AppStore& store() const { return m_store; }
    NotchDisplayProfile& profile() const { return m_profile; }
    CodexCompletionController& reminders() const { return m_reminders; }

Q_SIGNALS:
    // Anything drawn may have changed.
    void changed();

private:
    struct Snapshot {
        NotchSurfaceState state;
        NotchPresentationMode presentation = NotchPresentationMode::compact;
        NotchPresentationMode resolved = NotchPresentationMode::compact;
        bool showsHeader = true;
        bool hovering = false;
        std::optional<QUuid> activeSession;
        std::optional<QUuid> pendingCompletion;
        std::optional<QUuid> activeProject;
    };
    Snapshot snapshot() const;
    void transitionMotion(NotchPresentationMode target);
    void setRest(NotchPresentationMode target);
    void schedule(int delayMs, NotchPresentationMode target, std::function<void()> step);
    void restartReceiptTimer();
    void reportInteraction(bool interactive);
    void reportHeaderHeight();
    void readQuickNoteShortcut();
    bool openTask(const QUrl& url) const;
    NotchTimerSource& timers() const;

    AppStore& m_store;
    NotchDisplayProfile& m_profile;
    CodexCompletionController& m_reminders;
    Callbacks m_callbacks;
    Options m_options;
    bool m_onScreen = false;
    std::optional<Snapshot> m_last;

    std::optional<QUuid> m_receiptSessionId;
    bool m_receiptWasTouched = false;
    bool m_suppressHoverUntilExit = false;
    QString m_receiptDescription;
    NotchFocusAlignment m_completionAlignment = NotchFocusAlignment::noJudgment;
    std::optional<QUuid> m_selectedReceiptProjectID;
    std::optional<QKeySequence> m_quickNoteShortcut;
    std::optional<QString> m_quickNoteDescription;
    std::optional<NotchPresentationMode> m_visualPresentation;
    double m_shellProgress = 1;
    double m_expandedPanelOpacity = 1;
    double m_expandedHeaderOpacity = 1;
    double m_compactContinuityOpacity = 0;
    bool m_isDescriptionFocused = false;
    bool m_isTodoListExpanded = false;
    bool m_isProjectDropdownExpanded = false;
    std::unique_ptr<NotchTimerSource::Handle> m_motionStep;
    std::unique_ptr<NotchShellMotion> m_motion;
    std::unique_ptr<NotchTimerSource::Handle> m_receiptTimer;
    QMetaObject::Connection m_shortcutConnection;
};
