#pragma once

#include "app/notch/NativeNotchView.h"
#include "app/notch/NotchDisplayProfile.h"
#include "core/notch/NotchDisplayMeasurement.h"
#include "core/notch/NotchPanelRules.h"
#include "core/settings/SettingsViewState.h"
#include "ui/notch/NotchPanelDesktop.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppStore;
class CodexCompletionController;
class NotchSurfaceWidget;
class QScreen;
class QTimer;


// The screens the panel may stand on, in the desktop's order, in logical pixels.
struct NotchScreenSource {
    std::function<std::vector<NotchScreenInfo>()> screens;
    // Indices into screens(); none when there is no such screen.
    std::function<std::optional<int>()> mainWindowScreen;
    std::function<std::optional<int>()> primaryScreen;
    static NotchScreenSource desktop(std::function<QWidget*()> mainWindow);
};

// Owns the window "Pallamo Notch" that carries the top panel: a frameless tool window,
// 684 pixels wide and as high as its screen, centred at the top, that takes clicks only on
// the drawn surface. Decides visibility and level from the root view's reports, the
// settings, the tracking pause and other programs' full-screen windows, and turns the
// pointer into the profile's hover flag. Main thread only.
class NotchPanelController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::function<QPointF()> pointerLocation; // none: the desktop's reading, else QCursor::pos()
        std::unique_ptr<NotchPanelDesktop> desktop; // none: this session's
        std::function<QWidget*()> mainWindow; // none: the window titled "Pallamo"
        // Brings the main window forward; none: shows and raises mainWindow() itself.
        std::function<void()> activateMainWindow;
        std::optional<NotchScreenSource> screens; // none: the desktop's
        NotchTimerSource* timers = nullptr; // none: real time
        std::function<qint64()> clockMs; // a monotonic clock; none: the system's uptime
        CodexCompletionController* reminders = nullptr; // none: the shared controller
        NativeNotchView::Options viewOptions;
        // Also reads the pointer every 0.04 s besides the desktop's motion events.
        bool pollsPointer = true;
    };

    NotchPanelController(AppStore& store, Environment environment, QObject* parent = nullptr);
    ~NotchPanelController() override;

    void show();
    void close();
    void positionPanel();

    // The pointer at a screen point (y down).
    void handleMouseMoved(const QPointF& point);
    // A click in the header band; always handled.
    bool handleHeaderClick();

    QWidget* panel() const { return m_panel; }
    NotchSurfaceWidget* surface() const { return m_surface; }
    NativeNotchView* view() const { return m_view.get(); }
    NotchDisplayProfile& profile() { return m_profile; }
    bool isPanelVisible() const { return m_isPanelVisible; }
    bool isRunning() const { return m_isRunning; }
    NotchPanelRules::Disposition lastDisposition() const { return m_lastDisposition; }
    bool foreignFullScreenActive() const { return m_foreignFullScreen; }
    const NotchSurfaceState& currentSurfaceState() const { return m_currentSurfaceState; }
    NotchPresentationMode currentPresentation() const { return m_currentPresentation; }
    bool isExpandedSurfaceInteractive() const { return m_isExpandedSurfaceInteractive; }
    // The pace of the pointer poll; none while it sleeps or does not run.
    std::optional<int> pointerPollIntervalMs() const
    {
        return m_pointerPoll && m_pointerPoll->isActive() ? std::optional(m_pointerPoll->interval()) : std::nullopt;
    }
    // Whether the panel holds the keyboard, lent by a click into it.
    bool holdsKeyboard() const { return m_holdsKeyboard; }
    double currentHeaderInteractionHeight() const { return m_currentHeaderHeight; }
    QSizeF latestContentSize() const { return m_latestContentSize; }
    // Where the panel takes clicks now, in its own coordinates.
    const std::optional<QRegion>& inputRegion() const { return m_inputRegion; }
    bool shouldShowNotchPanel() const;
    // The drawn surface in screen coordinates.
    std::optional<QRectF> compactSurfaceFrame() const;
    std::optional<QRectF> expandedSurfaceFrame() const;
    bool isPointInsideVisibleSurface(const QPointF& point) const;
    bool isPointInsideHoverArea(const QPointF& point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPanel();
    void updateContentSize(QSizeF size);
    void updatePanelDisposition();
    void hidePanel(bool closePanel);
    void bindVisibilityPreference();
    void refreshVisibility();
    void refreshForeignFullScreenState();
    void pointerReset();
    void setInputRegion(const std::optional<QRegion>& region);
    void startEventMonitoring();
    void stopEventMonitoring();
    // False when the throttle let the position wait for a later one.
    bool pointerEvent(std::optional<QPointF> at = std::nullopt);
    void armHoverTimer();
    void applyHover();
    void applyShape();
    void activateMainWindow();
    void takeKeyboard(bool take);
    void lendKeyboard();
    void returnKeyboard();
    void escapePanel();
    std::optional<NotchScreenInfo> targetScreen() const;
    QWidget* mainWindow() const;
    QPointF pointerLocation() const;
    qint64 nowMs() const;
    NotchTimerSource& timers() const;

    AppStore& m_store;
    Environment m_environment;
    NotchScreenSource m_screens;
    NotchDisplayProfile m_profile;
    CodexCompletionController& m_reminders;
    std::unique_ptr<NativeNotchView> m_view;
    QPointer<QWidget> m_panel;
    NotchSurfaceWidget* m_surface = nullptr;
    QSizeF m_latestContentSize { 300, 24 };
    NotchHoverTracker m_hover;
    NotchPointerThrottle m_throttle;
    std::unique_ptr<NotchTimerSource::Handle> m_hoverTimer;
    std::unique_ptr<QTimer> m_pointerPoll;
    std::optional<QPointF> m_polledPointer; // the last position the poll handed on
    bool m_desktopReportsMotion = false; // raw motion has arrived at least once
    int m_restingPolls = 0; // polls in a row that found the pointer where it was
    bool m_monitoring = false;
    bool m_pointerFromDesktop = false;
    bool m_isPanelVisible = false;
    bool m_isRunning = false;
    bool m_bound = false;
    std::optional<std::pair<NotchSettings, bool>> m_lastVisibilityInputs;
    NotchSurfaceState m_currentSurfaceState = NotchSurfaceState::of(NotchSurfaceState::Kind::recording);
    NotchPresentationMode m_currentPresentation = NotchPresentationMode::compact;
    bool m_isExpandedSurfaceInteractive = false;
    double m_currentHeaderHeight = 38;
    bool m_foreignFullScreen = false;
    bool m_workspaceStarted = false;
    NotchPanelRules::Disposition m_lastDisposition = NotchPanelRules::Disposition::hiddenByPreference;
    std::optional<QRegion> m_inputRegion;
    bool m_shown = false;
    bool m_holdsKeyboard = false;
};
