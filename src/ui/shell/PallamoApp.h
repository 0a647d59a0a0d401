#pragma once

#include "app/entry/KeltariDelegate.h"
#include "ui/notch/MenuBarStatusController.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class AccountGateView;
class AccountSessionController;
class AppStore;
class IvraRuntime;
class MainWindow;
class OnboardingDesktopController;
class OnboardingDesktopWindows;
class OnboardingTitleAccess;
class OnboardingWindowHost;

// The application object: the one main window and its settings command, the start-up
// task that restores the account session, connects the sign-in callback path and
// activates the signed-in runtime once the session is ready, and the answer to a later
// launch of the program. The window shows the sign-in gate while the session keeps the
// main interface back; a build without account settings has no gate. Until
// "pallamo.onboarding.completed" is set the window carries the first-run flow instead, and
// the signed-in runtime waits for its end.
class PallamoApp : public QObject {
    Q_OBJECT
public:
    // Where callback URLs end up: the account session, which hands them to the OAuth
    // service; without one they go to `account`'s own handling.
    using AccountCallbackReceiver = std::function<void(const QString&)>;

    struct Options {
        AccountCallbackReceiver accountCallbacks;
        // The URLs the first launch itself was given.
        QStringList launchArguments;
        // The system bus for sleep and wake; none in tests.
        bool observesSystemSleep = true;
        // The session; none: AccountSessionController::shared().
        AccountSessionController* account = nullptr;
    };

    PallamoApp(AppStore& store, Options options, QObject* parent = nullptr);
    ~PallamoApp() override;

    // Launch: delegate, window, start-up task.
    void start();
    // Arguments of a later launch, handed over by the single-instance channel with the
    // launcher's activation token (empty: none).
    void handleLaterLaunch(const QStringList& arguments, const QString& activationToken = {});
    // The "设置…" command.
    void openSettings();
    // What the tray item asks of the application: settings, the main window, quitting.
    MenuBarStatusController::Environment trayEnvironment();
    // The quit sequence; also run when the event loop ends.
    void quit();
    // Quitting from the window (Ctrl+Q) or the tray: asks first when quitting would lose a
    // typed draft or a failed save; then the user is present, which capture records, and the
    // event loop ends. A logout or SIGTERM ends the loop without it, asking nothing.
    void quitAsAskedByUser();

    MainWindow* mainWindow() const { return m_window.get(); }
    KeltariDelegate& delegate() const { return *m_delegate; }
    AccountSessionController& account() const { return *m_account; }
    AccountGateView* gate() const { return m_gate; }
    // While the first run lasts.
    OnboardingDesktopController* onboarding() const { return m_onboarding.get(); }
    OnboardingWindowHost* onboardingHost() const { return m_onboardingHost; }

private:
    void runStartupTask();
    void morningActivation(bool isInitialSceneActivation);
    // Gate or shell, the sidebar's profile, and the runtime once the session is ready.
    void followAccountSession();
    // Screen changes reach the top panel through the delegate.
    void followScreens();
    // Shows the main window; with a ready session the store hears that access is available.
    void bringMainWindowForward(const QString& activationToken = {});
    void startOnboarding();
    void finishOnboarding();
    bool isOnboarding() const;

    AppStore& m_store;
    Options m_options;
    AccountSessionController* m_account = nullptr;
    AccountGateView* m_gate = nullptr;
    bool m_wasReady = false;
    std::unique_ptr<KeltariDelegate> m_delegate;
    // Declared before the window, so the window goes first.
    std::unique_ptr<IvraRuntime> m_ivra;
    std::unique_ptr<MainWindow> m_window;
    bool m_quitting = false;
    std::unique_ptr<OnboardingTitleAccess> m_titleAccess;
    std::unique_ptr<OnboardingDesktopWindows> m_onboardingWindows;
    std::unique_ptr<OnboardingDesktopController> m_onboarding;
    OnboardingWindowHost* m_onboardingHost = nullptr;
};
