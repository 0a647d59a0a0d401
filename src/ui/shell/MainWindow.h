#pragma once

#include "ui/shell/MainWindowPlacement.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class AppShellView;
class QStackedLayout;
class QScreen;

// The application's one window, titled "Pallamo" and identified as "main". It hosts the
// shell; closing it only hides it (the program keeps recording), and every time it comes
// to the front it asks the morning route.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* windowId = "main";
    static constexpr const char* title = "Pallamo";
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 760;
    // The sidebar, the day timeline's 632, the drawer and three 16-pixel gaps.
    static constexpr int minimumWidth = 200 + 632 + 400 + 3 * 16;
    static constexpr int minimumHeight = 720;

    // Called with true the first time the window is shown, with false at every later
    // activation of the window.
    using ActivationHandler = std::function<void(bool isInitialSceneActivation)>;

    explicit MainWindow(QWidget* parent = nullptr);

    void setShell(AppShellView* shell);
    AppShellView* shell() const { return m_shell; }
    // The sign-in gate, shown in place of the shell while the session is not ready.
    void setGate(QWidget* gate);
    QWidget* gate() const { return m_gate; }
    void showGate(bool shown);
    bool isShowingGate() const;
    // The first-run flow, shown before gate and shell until onboarding is complete.
    void setOnboarding(QWidget* onboarding);
    void showOnboarding(bool shown);
    // Whether the first-run flow (or its welcome) is what the window carries.
    bool isShowingOnboarding() const;
    // The smallest size of the route on screen (placement keeps to it).
    void setRouteMinimum(const QSize& minimum);
    void setActivationHandler(ActivationHandler handler) { m_onActivation = std::move(handler); }
    // Called each time the window is closed (hidden, not minimised), and each time it shows.
    void setClosedHandler(std::function<void()> handler) { m_onClosed = std::move(handler); }
    void setShownHandler(std::function<void()> handler) { m_onShown = std::move(handler); }
    // Shows the window (again), raised and active; a launcher's activation token lets the
    // compositor or window manager give it the focus.
    void bringForward(const QString& activationToken = {});
    // Sizes and centres the window on `screen` (none: the screen under the pointer), the
    // minimum giving way on a screen smaller than it.
    void placeOnScreen(QScreen* screen = nullptr);
    // The same within a screen's available geometry.
    void placeWithin(const QRect& available);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The keyboard back on `previous` when it is on screen, else on the front page's first stop.
    void keepKeyboardOnScreen(QWidget* previous);
    // The first named control of the page in front (settings while they are open).
    QWidget* frontControl() const;
    MainWindowPlacement::Placement placement(const QRect& available) const;

    AppShellView* m_shell = nullptr;
    QWidget* m_gate = nullptr;
    QWidget* m_onboarding = nullptr;
    QSize m_routeMinimum { minimumWidth, minimumHeight };
    QStackedLayout* m_stack = nullptr;
    ActivationHandler m_onActivation;
    std::function<void()> m_onClosed;
    std::function<void()> m_onShown;
    bool m_hasHandledInitialActivation = false;
    QScreen* m_placedOn = nullptr;
    std::optional<QRect> m_placedWithin;
    // The size the placement gave; a window resized since is the user's, not refitted.
    QSize m_placedSize;
};
