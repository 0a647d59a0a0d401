#include "app/entry/KeltariDelegate.h"

#include "app/entry/SystemSleepMonitor.h"
#include "core/diagnostics/RuntimeDiagnostics.h"

#include <QDBusConnection>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountCallback, "com.rostelm.keltari.account-authentication")
Q_LOGGING_CATEGORY(lcDelegate, "app.pallamo.delegate")

KeltariDelegate::KeltariDelegate(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
}

KeltariDelegate::~KeltariDelegate() = default;

void KeltariDelegate::applicationDidFinishLaunching(const QDBusConnection& systemBus)
{
    if (m_dependencies.diagnostics)
        m_dependencies.diagnostics->beginSession();
    m_sleepMonitor = std::make_unique<SystemSleepMonitor>(
        [this] { recordSystemSleep(); }, [this] { recordSystemWake(); });
    m_sleepMonitor->start(systemBus);
    if (m_dependencies.startUpdates)
        m_dependencies.startUpdates();
}

void KeltariDelegate::openURLs(const std::vector<QString>& urls)
{
    if (urls.empty())
        return;
    // The addresses carry sign-in secrets: only the fact is logged.
    qCInfo(lcAccountCallback, "callback_url_received");
    for (const QString& url : urls) {
        if (m_authorizationCallbackHandler)
            m_authorizationCallbackHandler(url);
        else
            m_pendingAuthorizationCallbacks.push_back(url);
    }
}

std::vector<QString> KeltariDelegate::takePendingAuthorizationCallbacks()
{
    std::vector<QString> taken;
    taken.swap(m_pendingAuthorizationCallbacks);
    return taken;
}

void KeltariDelegate::activateAuthenticatedRuntime()
{
    if (m_runtimeActive)
        return;
    m_runtimeActive = true;
    const auto make = [](const PartFactory& factory) -> std::unique_ptr<SignedInRuntimePart> {
        if (!factory)
            return nullptr;
        try {
            return factory();
        } catch (...) {
            // A piece that cannot start leaves the rest of the runtime running.
            qCWarning(lcDelegate, "signed-in runtime part not started");
            return nullptr;
        }
    };
    m_quickCapturePanel = make(m_dependencies.runtime.quickCapturePanel);
    m_globalShortcuts = make(m_dependencies.runtime.globalShortcuts);
    m_menuBarStatus = make(m_dependencies.runtime.menuBarStatus);
    m_topPanel = make(m_dependencies.runtime.topPanel);
    qCInfo(lcDelegate, "signed-in runtime active");
}

void KeltariDelegate::applicationDidChangeScreenParameters()
{
    if (m_topPanel && !m_terminated)
        m_topPanel->screenParametersChanged();
}

bool KeltariDelegate::applicationShouldHandleReopen()
{
    if (m_onboardingReopen && m_onboardingReopen())
        return false;
    if (m_runtimeActive && m_dependencies.morningActivation)
        m_dependencies.morningActivation();
    return true;
}

void KeltariDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    const auto close = [](const std::unique_ptr<SignedInRuntimePart>& part) {
        if (!part)
            return;
        try {
            part->close();
        } catch (...) {
            qCWarning(lcDelegate, "signed-in runtime part not closed cleanly");
        }
    };
    if (m_closeOnboarding)
        m_closeOnboarding();
    close(m_menuBarStatus);
    close(m_topPanel);
    close(m_quickCapturePanel);
    close(m_globalShortcuts);
    if (m_sleepMonitor)
        m_sleepMonitor->stop();
    if (m_dependencies.diagnostics)
        m_dependencies.diagnostics->finishSession();
}

void KeltariDelegate::recordSystemSleep()
{
    if (m_dependencies.diagnostics)
        m_dependencies.diagnostics->record(RuntimeDiagnosticEvent::systemSleep);
}

void KeltariDelegate::recordSystemWake()
{
    if (m_dependencies.diagnostics)
        m_dependencies.diagnostics->record(RuntimeDiagnosticEvent::systemWake);
}
