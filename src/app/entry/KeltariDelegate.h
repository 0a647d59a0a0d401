#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class RuntimeDiagnostics;
class SystemSleepMonitor;
class QDBusConnection;

// A piece of the signed-in runtime that lives outside the main window and is closed when
// the application quits.
class SignedInRuntimePart {
public:
    virtual ~SignedInRuntimePart() = default;
    virtual void close() = 0;
    // The screens changed (added, removed, moved, resized, the primary one); only the
    // pieces placed on a screen act on it.
    virtual void screenParametersChanged() { }
};

// The application's delegate: it opens and finishes the runtime diagnostics session,
// records sleep and wake, starts the update checker, queues the URLs the desktop opens
// the program with until the account side takes them, starts the signed-in runtime once,
// and answers reopening and quitting. Main thread only.
class KeltariDelegate : public QObject {
    Q_OBJECT
public:
    using URLHandler = std::function<void(const QString&)>;
    using PartFactory = std::function<std::unique_ptr<SignedInRuntimePart>()>;

    // The pieces of the signed-in runtime, built in this order at activation; a missing
    // factory is a piece this build does not have.
    struct RuntimeFactories {
        PartFactory quickCapturePanel;
        PartFactory globalShortcuts;
        PartFactory menuBarStatus;
        PartFactory topPanel;
    };

    struct Dependencies {
        std::shared_ptr<RuntimeDiagnostics> diagnostics;
        // Starts the update checker once (the shared update controller in the program).
        std::function<void()> startUpdates;
        RuntimeFactories runtime;
        // The morning route, asked on reopen once the runtime is active.
        std::function<void()> morningActivation;
    };

    explicit KeltariDelegate(Dependencies dependencies, QObject* parent = nullptr);
    ~KeltariDelegate() override;

    // Launch: begin the diagnostics session, observe sleep and wake on `systemBus`, start
    // the update checker. The signed-in runtime waits for activateAuthenticatedRuntime().
    void applicationDidFinishLaunching(const QDBusConnection& systemBus);

    // URLs the desktop opened the program with: each goes to the installed handler, or
    // waits in arrival order until one is installed. They are never written to a log.
    void openURLs(const std::vector<QString>& urls);
    void setAuthorizationCallbackHandler(URLHandler handler) { m_authorizationCallbackHandler = std::move(handler); }
    bool hasAuthorizationCallbackHandler() const { return bool(m_authorizationCallbackHandler); }
    // Hands over and empties the queue.
    std::vector<QString> takePendingAuthorizationCallbacks();
    const std::vector<QString>& pendingAuthorizationCallbacks() const { return m_pendingAuthorizationCallbacks; }

    void setOnboardingReopen(std::function<bool()> reopen) { m_onboardingReopen = std::move(reopen); }
    void setCloseOnboarding(std::function<void()> close) { m_closeOnboarding = std::move(close); }

    // Builds the signed-in runtime the first time; every later call does nothing.
    void activateAuthenticatedRuntime();
    bool isRuntimeActive() const { return m_runtimeActive; }

    // Closing the last window never quits: capture keeps running.
    static constexpr bool shouldTerminateAfterLastWindowClosed() { return false; }

    // A reopen (a second launch of the program). Answers true when the caller should go on
    // and bring the main window forward.
    bool applicationShouldHandleReopen();

    // A screen was added, removed or changed, or the main window moved to another: the
    // top panel places itself again.
    void applicationDidChangeScreenParameters();

    // Quit, once, in order: onboarding, menu-bar item, top panel, quick capture,
    // shortcuts, sleep observers, diagnostics session.
    void applicationWillTerminate();

    // Sleep and wake as logind reports them.
    void recordSystemSleep();
    void recordSystemWake();

    SystemSleepMonitor* sleepMonitor() const { return m_sleepMonitor.get(); }

private:
    Dependencies m_dependencies;
    URLHandler m_authorizationCallbackHandler;
    std::vector<QString> m_pendingAuthorizationCallbacks;
    std::function<bool()> m_onboardingReopen;
    std::function<void()> m_closeOnboarding;
    std::unique_ptr<SystemSleepMonitor> m_sleepMonitor;
    std::unique_ptr<SignedInRuntimePart> m_quickCapturePanel;
    std::unique_ptr<SignedInRuntimePart> m_globalShortcuts;
    std::unique_ptr<SignedInRuntimePart> m_menuBarStatus;
    std::unique_ptr<SignedInRuntimePart> m_topPanel;
    bool m_runtimeActive = false;
    bool m_terminated = false;
};
