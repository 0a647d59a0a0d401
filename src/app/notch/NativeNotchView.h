#pragma once

#include "app/notch/NotchDisplayProfile.h"
#include "core/TimeBlock.h"
#include "core/notch/NotchSurfaceState.h"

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

enum class NotchFocusAlignment { aligned, drifted, noJudgment };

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
    bool suppressHoverUntilExit() const { return m_suppressHoverUntilExit; }
    NotchFocusAlignment completionAlignment() const { return m_completionAlignment; }
    void setCompletionAlignment(NotchFocusAlignment alignment);
    const std::optional<QKeySequence>& quickNoteShortcut() const { return m_quickNoteShortcut; }
    double shellProgress() const { return m_shellProgress; }
    double expandedPanelOpacity() const { return m_expandedPanelOpacity; }
    double expandedHeaderOpacity() const { return m_expandedHeaderOpacity; }
    double compactContinuityOpacity() const { return m_compactContinuityOpacity; }
    bool hasMotionTask() const { return bool(m_motionStep); }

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
    std::optional<NotchPresentationMode> m_visualPresentation;
    double m_shellProgress = 1;
    double m_expandedPanelOpacity = 1;
    double m_expandedHeaderOpacity = 1;
    double m_compactContinuityOpacity = 0;
    bool m_isDescriptionFocused = false;
    std::unique_ptr<NotchTimerSource::Handle> m_motionStep;
    std::unique_ptr<NotchTimerSource::Handle> m_receiptTimer;
    QMetaObject::Connection m_shortcutConnection;
};
