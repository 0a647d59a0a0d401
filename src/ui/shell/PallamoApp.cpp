#include "ui/shell/PallamoApp.h"
#include "ui/style/AppMenuStyle.h"

#include "ui/shell/UnsavedEditsPresentation.h"
#include "ui/shell/UnsavedEditsReading.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/thoughts/ThoughtsStore.h"

#include "app/account/AccountSessionController.h"
#include "app/ivra/AuthenticatedIvraDependencies.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "app/agent/CodexCompletionController.h"
#include "app/entry/LaunchArguments.h"
#include "app/onboarding/OnboardingDesktopController.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingTitleAccessSource.h"
#include "app/shortcuts/GlobalShortcutCenter.h"
#include "app/shortcuts/StoredGlobalShortcutRegistry.h"
#include "app/preferences/PreferenceStore.h"
#include "app/shell/MorningLaunchRoute.h"
#include "app/shell/ShellStoreOperations.h"
#include "app/store/AppStore.h"
#include "app/online/suggestions/SuggestionsStore.h"
#include "app/update/AppUpdateController.h"
#include "capture/ActivityCaptureService.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "ui/account/AccountGateView.h"
#include "ui/icons/AppIcons.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/notch/NotchPanelController.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWindowHost.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/InsightsShortcut.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>

Q_LOGGING_CATEGORY(lcPallamoApp, "app.pallamo.application")

namespace {

class QuickCapturePart : public SignedInRuntimePart {
public:
    QuickCapturePart(AppStore& store)
        : m_controller(store, store.userDefaults())
    {
    }
    void close() override { m_controller.close(); }

private:
    GlobalCapturePanelController m_controller;
};

// The two system-wide shortcuts: the desktop's registry, migrated once, handing each use
// to the store.
class GlobalShortcutsPart : public SignedInRuntimePart {
public:
    explicit GlobalShortcutsPart(AppStore& store)
        : m_registry(StoredGlobalShortcutRegistry::forThisDesktop(store.userDefaults()))
        , m_center(store, *m_registry)
    {
        GlobalShortcutCenter::migrateDefaults(store.userDefaults());
        GlobalShortcutRegistry::setShared(m_registry.get());
        m_center.start();
    }
    void close() override
    {
        m_center.stop();
        GlobalShortcutRegistry::setShared(nullptr);
    }

private:
    std::unique_ptr<GlobalShortcutRegistry> m_registry;
    GlobalShortcutCenter m_center;
};

// -- top panel and tray item: begin
class TopPanelPart : public SignedInRuntimePart {
public:
    TopPanelPart(AppStore& store, std::function<void()> activateMainWindow)
        : m_controller(store, panelEnvironment(std::move(activateMainWindow)))
    {
        m_controller.show();
    }
    void close() override { m_controller.close(); }
    void screenParametersChanged() override { m_controller.positionPanel(); }

private:
    static NotchPanelController::Environment panelEnvironment(std::function<void()> activateMainWindow)
    {
        NotchPanelController::Environment environment;
        environment.activateMainWindow = std::move(activateMainWindow);
        return environment;
    }
    NotchPanelController m_controller;
};

class MenuBarStatusPart : public SignedInRuntimePart {
public:
    MenuBarStatusPart(AppStore& store, MenuBarStatusController::Environment environment)
        : m_controller(store, std::move(environment))
    {
        m_controller.start();
    }
    void close() override { m_controller.stop(); }

private:
    MenuBarStatusController m_controller;
};
// -- top panel and tray item: end

} // namespace

PallamoApp::PallamoApp(AppStore& store, Options options, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_options(std::move(options))
    , m_account(m_options.account ? m_options.account : &AccountSessionController::shared())
{
    AppMenuStyle::applyToApplication();
    if (!m_options.accountCallbacks) {
        AccountSessionController* account = m_account;
        m_options.accountCallbacks
            = [account](const QString& url) { account->handleAuthorizationCallback(url); };
    }
    KeltariDelegate::Dependencies dependencies;
    dependencies.diagnostics = RuntimeDiagnostics::shared();
    dependencies.startUpdates = [] { AppUpdateController::shared().start(); };
    dependencies.runtime.quickCapturePanel = [&store]() -> std::unique_ptr<SignedInRuntimePart> {
        return std::make_unique<QuickCapturePart>(store);
    };
    dependencies.runtime.globalShortcuts = [&store]() -> std::unique_ptr<SignedInRuntimePart> {
        return std::make_unique<GlobalShortcutsPart>(store);
    };
    dependencies.runtime.menuBarStatus = [this, &store]() -> std::unique_ptr<SignedInRuntimePart> {
        return std::make_unique<MenuBarStatusPart>(store, trayEnvironment());
    };
    dependencies.runtime.topPanel = [this, &store]() -> std::unique_ptr<SignedInRuntimePart> {
        // Shown again from the panel as from the tray: a ready session is told.
        return std::make_unique<TopPanelPart>(store, [this] { bringMainWindowForward(); });
    };
    CodexCompletionController::useSharedDefaults(&store.userDefaults());
    dependencies.morningActivation = [this] { morningActivation(false); };
    m_delegate = std::make_unique<KeltariDelegate>(std::move(dependencies));
}

PallamoApp::~PallamoApp()
{
    quit();
}

MenuBarStatusController::Environment PallamoApp::trayEnvironment()
{
    MenuBarStatusController::Environment environment;
    environment.mayOpenSettings = [this] {
        // A build without account settings shows the main interface, settings included.
        return !isOnboarding() && (!m_account->isConfigured() || m_account->shouldShowMainInterface());
    };
    environment.openSettings = [this] { openSettings(); };
    environment.activateMainWindow = [this] { bringMainWindowForward(); };
    environment.quit = [this] { quitAsAskedByUser(); };
    return environment;
}

void PallamoApp::bringMainWindowForward(const QString& activationToken)
{
    if (!m_window)
        return;
    m_window->bringForward(activationToken);
    // The signed-in window, shown again with a ready session, tells the store.
    if (m_account->isReady() && !m_window->isShowingGate())
        m_store.suggestions().onlineAccountAccessDidBecomeAvailable();
}

void PallamoApp::start()
{
    QApplication::setQuitOnLastWindowClosed(KeltariDelegate::shouldTerminateAfterLastWindowClosed());
    m_delegate->applicationDidFinishLaunching(
        m_options.observesSystemSleep ? QDBusConnection::systemBus() : QDBusConnection(QString()));
    // The launch's own callback URLs wait in the delegate's queue for the start-up task.
    m_delegate->openURLs(LaunchArguments::callbackURLs(m_options.launchArguments));

    m_window = std::make_unique<MainWindow>();
    // The window's companion, on a connection of its own to the store's file.
    std::optional<QString> ivraDatabase;
    if (m_store.repository())
        ivraDatabase = m_store.repository()->filePath();
    AccountSessionController* account = m_account;
    m_ivra = AuthenticatedIvraDependencies::runtime(m_account, this, ivraDatabase,
        OnlineAIConfiguration::processEnvironment(), OnlineAIConfiguration::builtInPublicHost(),
        [account] { return account->isReady(); });
    connect(m_account, &AccountSessionController::stateChanged, m_ivra.get(), &IvraRuntime::routeMayHaveChanged);
    m_window->setShell(new AppShellView(m_store, ShellPages::standard(), m_ivra.get(), m_window.get()));
    if (m_account->isConfigured()) {
        const QIcon icon = AppIcons::applicationIcon();
        const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(QSize(56, 56), 2.0);
        m_gate = new AccountGateView(
            *m_account, pixmap.isNull() ? std::nullopt : std::optional(pixmap), m_window.get());
        m_window->setGate(m_gate);
        connect(m_account, &AccountSessionController::stateChanged, this, &PallamoApp::followAccountSession);
    }
    m_window->shell()->sidebar()->setAccountConfigured(m_account->isConfigured());
    m_window->setActivationHandler([this](bool initial) { morningActivation(initial); });
    m_window->setClosedHandler([this] { m_store.releaseIdleMemory(); });
    m_window->setShownHandler([this] { m_store.restoreWorkingMemory(); });
    const PreferenceStore& defaults = m_store.userDefaults();
    // The flag lives in the preferences file: where that could not be read, or holds the flag in
    // a form this version cannot read, a database of an earlier run says the first run is over,
    // so it does not come back at every launch.
    const QString completedKey = QString::fromLatin1(OnboardingModel::completedKey);
    const std::optional<bool> completed = defaults.boolValue(completedKey);
    const bool firstRunDone = completed.value_or(false)
        || ((!defaults.isOpen() || (!completed && defaults.holdsEntry(completedKey))) && m_store.foundEarlierProfile());
    if (!firstRunDone)
        startOnboarding();

    auto* settings = new QAction(QStringLiteral("设置…"), m_window.get());
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setShortcutContext(Qt::ApplicationShortcut);
    connect(settings, &QAction::triggered, this, &PallamoApp::openSettings);
    m_window->addAction(settings);
    InsightsShortcut::install(*m_window, m_store);
    auto* quitAction = new QAction(QStringLiteral("退出 Pallamo"), m_window.get());
    quitAction->setShortcut(QKeySequence::Quit);
    quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitAction, &QAction::triggered, this, &PallamoApp::quitAsAskedByUser);
    m_window->addAction(quitAction);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &PallamoApp::quit);
    followScreens();
    m_window->placeOnScreen();
    if (m_account->isConfigured())
        m_window->showGate(!m_account->shouldShowMainInterface());
    if (m_onboarding) {
        // Sized and made see-through before the first frame, so the shell never flashes.
        m_onboardingWindows->positionWelcome();
        m_onboarding->attach();
    }
    m_window->show();
    runStartupTask();
}

bool PallamoApp::isOnboarding() const
{
    return m_onboarding && m_onboarding->phase() != OnboardingDesktopController::Phase::finished;
}

void PallamoApp::startOnboarding()
{
    m_titleAccess = std::make_unique<OnboardingTitleAccess>(OnboardingTitleAccessSource::forStore(m_store));
    // A separate welcome window over a scrim needs an X11 desktop that blends translucent
    // windows; elsewhere the welcome lives in the main window.
    const bool composited = QGuiApplication::platformName() == QLatin1String("xcb")
        && DesktopCompositing::translucentWindowsBlend();
    OnboardingDesktopController* controller = nullptr;
    if (composited) {
        m_onboardingWindows = std::make_unique<CompositedOnboardingWindows>(
            *m_window, [this] { m_onboarding->start(); }, [this] { m_onboarding->dismissWelcome(); },
            [this] { m_onboarding->welcomeClosed(); });
    } else {
        m_onboardingWindows = std::make_unique<InWindowOnboardingWindows>(*m_window, [this] { return m_onboardingHost; });
    }
    m_onboarding = std::make_unique<OnboardingDesktopController>(*m_onboardingWindows, true);
    controller = m_onboarding.get();
    controller->setOpenMainWindow([this] { m_window->bringForward(); });
    m_onboardingHost = new OnboardingWindowHost(*controller, !composited, [this, controller](QWidget* parent) {
        OnboardingView::Actions actions;
        actions.onFinished = [this] { finishOnboarding(); };
        actions.onReturnToDesktopWelcome = [controller] { controller->returnToWelcome(); };
        return new OnboardingView(
            *m_account, *m_titleAccess, m_store.userDefaults(), OnboardingStep::story, std::move(actions), parent);
    });
    m_window->setOnboarding(m_onboardingHost);
    m_window->setRouteMinimum(QSize(800, 520));
    m_delegate->setOnboardingReopen([controller] { return controller->reopen(); });
    m_delegate->setCloseOnboarding([controller] { controller->close(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, controller, [controller](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            controller->applicationDidBecomeActive();
        else
            controller->applicationDidResignActive();
    });
}

void PallamoApp::finishOnboarding()
{
    m_onboarding->finish();
    m_window->showOnboarding(false);
    if (m_onboardingHost)
        m_onboardingHost->releaseFlow();
    m_window->placeOnScreen(m_window->screen());
    if (m_account->isConfigured())
        m_window->showGate(!m_account->shouldShowMainInterface());
    m_window->bringForward();
    // The flow is done: the runtime now follows the session as at any later launch.
    if (!m_account->isConfigured())
        m_delegate->activateAuthenticatedRuntime();
    else
        followAccountSession();
}

void PallamoApp::followScreens()
{
    const auto changed = [this] {
        m_delegate->applicationDidChangeScreenParameters();
        if (m_onboarding)
            m_onboarding->screenParametersChanged();
    };
    const auto watch = [this, changed](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, changed);
        connect(screen, &QScreen::availableGeometryChanged, this, changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, changed);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
    m_window->winId();
    if (QWindow* handle = m_window->windowHandle())
        connect(handle, &QWindow::screenChanged, this, changed);
}

void PallamoApp::followAccountSession()
{
    if (!m_window || isOnboarding())
        return;
    m_window->showGate(!m_account->shouldShowMainInterface());
    const std::optional<AccountProfile>& profile = m_account->profile();
    m_window->shell()->sidebar()->setAccountEmail(profile ? std::optional(profile->email) : std::nullopt);
    const bool ready = m_account->isReady();
    if (ready && !m_wasReady) {
        m_delegate->activateAuthenticatedRuntime();
        m_store.suggestions().onlineAccountAccessDidBecomeAvailable();
    }
    m_wasReady = ready;
}

void PallamoApp::runStartupTask()
{
    // Install first, then drain: nothing can arrive in between on this thread, so no URL is
    // lost or handled twice.
    const AccountCallbackReceiver receiver = m_options.accountCallbacks;
    m_delegate->setAuthorizationCallbackHandler([receiver](const QString& url) {
        if (receiver)
            receiver(url);
    });
    for (const QString& url : m_delegate->takePendingAuthorizationCallbacks()) {
        if (receiver)
            receiver(url);
    }
    // The launch restore, once per process, after the waiting callbacks were handed on.
    if (m_account->isConfigured())
        m_account->restoreIfNeeded();
    // Without account settings there is no session to wait for; during the first run the
    // runtime waits for the flow's end.
    if (!isOnboarding()) {
        if (!m_account->isConfigured())
            m_delegate->activateAuthenticatedRuntime();
        else
            followAccountSession();
    }
}

void PallamoApp::handleLaterLaunch(const QStringList& arguments, const QString& activationToken)
{
    m_delegate->openURLs(LaunchArguments::callbackURLs(arguments));
    if (m_delegate->applicationShouldHandleReopen())
        bringMainWindowForward(activationToken);
}

void PallamoApp::openSettings()
{
    // Only the signed-in window hosts settings; without it (or during the first run) the
    // command does nothing.
    if (!m_window || isOnboarding())
        return;
    // The settings live in the main interface, which the gate keeps back until sign-in.
    if (m_window->isShowingGate())
        return;
    SettingsNavigation::open(m_store, [this] { bringMainWindowForward(); });
}

void PallamoApp::morningActivation(bool isInitialSceneActivation)
{
    MorningLaunchRouteStore routeStore(&m_store.userDefaults());
    ShellStoreOperations::handleMorningAppActivation(
        m_store, m_store.now(), m_store.calendar(), routeStore, isInitialSceneActivation);
}

void PallamoApp::quitAsAskedByUser()
{
    // Quitting with a typed draft or an edit whose save failed says what would be lost first.
    const UnsavedEditsPresentation::Input edits = UnsavedEditsReading::of(m_store, QApplication::topLevelWidgets());
    if (const auto question = UnsavedEditsPresentation::quitQuestion(edits)) {
        QMessageBox box(QMessageBox::Warning, question->title, question->text, QMessageBox::NoButton, m_window.get());
        box.setTextFormat(Qt::PlainText);
        QPushButton* quit = box.addButton(question->quitButton, QMessageBox::DestructiveRole);
        box.setDefaultButton(box.addButton(question->stayButton, QMessageBox::RejectRole));
        box.exec();
        if (box.clickedButton() != quit)
            return;
    }
    m_store.timeline().sampleAtUserQuit();
    QCoreApplication::quit();
}

void PallamoApp::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // The open activity is written while the diagnostics session still records.
    if (ActivityCaptureService* capture = m_store.timeline().activityCaptureService()) {
        const QDateTime at = m_store.now();
        capture->stopCurrentEvent(at);
        m_store.timeline().closeRecordingAtQuit(at);
    }
    // The top panel closes here, and with it the coding-agent reminders stop listening.
    m_delegate->applicationWillTerminate();
    // A turn still running is cancelled and its thread joined; its message stays pending
    // and the next start reports it interrupted.
    if (m_ivra)
        m_ivra->shutdown();
    m_store.closeStorage();
    qCInfo(lcPallamoApp, "application quit");
}
