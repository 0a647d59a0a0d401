#pragma once

#include <QObject>

#include <functional>
#include <optional>

// What the first-run choreography asks of the desktop's windows. Two forms stand behind
// it: a separate translucent welcome window over a dimming scrim (X11 with a compositor),
// and the main window itself showing the welcome and then the flow (Wayland, where a
// client can neither place nor stack windows, and X11 without compositing).
class OnboardingDesktopWindows {
public:
    virtual ~OnboardingDesktopWindows() = default;
    // The main window is present, made fully transparent.
    virtual void suppressMain() = 0;
    // Main window transparent and ordered out.
    virtual void hideMain() = 0;
    // Shows the welcome (built again when it was removed), centred, opaque, in front.
    virtual void showWelcome() = 0;
    virtual void positionWelcome() = 0;
    virtual bool isWelcomeVisible() const = 0;
    virtual void removeWelcome() = 0;
    // Fades a scrim in below the welcome (1.4 s; at once when not animated); nothing when
    // one exists or no welcome shows.
    virtual void showScrim(bool animated) = 0;
    virtual void removeScrim() = 0;
    virtual bool hasMainWindow() const = 0;
    // Lays the main window out, brings it front and cross-fades it in over 0.35 s while the
    // welcome and scrim fade out; `done` runs when the fade ends.
    virtual void revealMain(bool animated, std::function<void()> done) = 0;
    // Opaque, key and in front.
    virtual void bringMainForward() = 0;
    virtual void makeMainOpaque() = 0;
    // Whether a window of the program other than the welcome can be reached by the user.
    virtual bool isMainReachable() const = 0;
    // The welcome minimised: it stays in the taskbar and shows again when activated.
    virtual void minimiseWelcome() = 0;
    // The main window shown minimised, as the program's one surface.
    virtual void showMainMinimised() = 0;
};

// The phase of the first run and its guards: every change of course bumps a generation that
// deferred work compares before it acts. Main thread only.
class OnboardingDesktopController : public QObject {
    Q_OBJECT
public:
    enum class Phase { welcome, panel, finished };

    OnboardingDesktopController(OnboardingDesktopWindows& windows, bool animationsEnabled, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    int generation() const { return m_generation; }
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }

    // The welcome's start.
    void start();
    // A reopen of the program; true when handled here.
    bool reopen();
    void returnToWelcome();
    void finish();
    void close();
    // The main window reports itself (its root content is shown).
    void attach();
    // The flow's content arrived in the main window.
    void panelContentAttached();
    // Escape on the welcome.
    void dismissWelcome();
    // The welcome window was closed by the desktop.
    void welcomeClosed();
    // Application activation and screen changes.
    void applicationDidResignActive();
    void applicationDidBecomeActive();
    void screenParametersChanged();

Q_SIGNALS:
    void phaseChanged(OnboardingDesktopController::Phase phase);

private:
    void setPhase(Phase phase);
    void showWelcome();

    OnboardingDesktopWindows& m_windows;
    bool m_animationsEnabled;
    Phase m_phase = Phase::welcome;
    int m_generation = 0;
    std::optional<int> m_revealedGeneration;
    bool m_attached = false;
    bool m_closed = false;
    // The desktop closed the welcome and only the minimised main window is left: its
    // activation brings the welcome back.
    bool m_reopensOnActivation = false;
    std::function<void()> m_openMainWindow;
};
