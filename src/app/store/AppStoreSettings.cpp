// The store's settings slice: the permission rows of this session, the top-status setters
// and opening the settings page at a chapter.
#include "app/store/AppStore.h"

#include "capture/CaptureSessionProblem.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/browser/BrowserTabCache.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

bool sessionOffersNotifications()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

} // namespace

SettingsPermissions::Session AppStore::desktopSession() const
{
    if (m_environment.session)
        return m_environment.session();
    if (LinuxActivitySampler::isWaylandSession())
        return SettingsPermissions::Session::wayland;
    return qEnvironmentVariableIsEmpty("DISPLAY") ? SettingsPermissions::Session::none
                                                  : SettingsPermissions::Session::x11;
}

SettingsPermissions::Probe AppStore::permissionProbe() const
{
    SettingsPermissions::Probe probe;
    probe.session = desktopSession();
    probe.problem = m_latestActivityCaptureStatus.sessionProblem;
    if (probe.problem)
        probe.problemText = captureSessionProblemText(*probe.problem);
    probe.visualContextConsent = m_settings.visualContext.enabled;
    if (m_environment.browserExtensionConnected) {
        probe.browserExtensionConnected = m_environment.browserExtensionConnected();
    } else if (const auto tabs = m_browserTabs.lock()) {
        probe.browserExtensionConnected = tabs->hasConnection();
    }
    probe.notificationServiceAvailable = m_environment.notificationServiceAvailable
        ? m_environment.notificationServiceAvailable()
        : sessionOffersNotifications();
    probe.launchAtLoginEnabled = m_launchAtLoginStatus == LaunchAtLoginStatus::enabled;
    probe.launchAtLoginAvailable = m_launchAtLoginStatus != LaunchAtLoginStatus::unavailable;
    return probe;
}

void AppStore::refreshPermissionRows()
{
    auto settings = m_settings;
    SettingsPermissions::apply(settings.permissions, permissionProbe());
    setSettings(std::move(settings));
}

void AppStore::recheckPermissions()
{
    recheckLaunchAtLogin();
    // Sampling first lets the rows say what this very moment's sample could read.
    if (m_activityCaptureService)
        m_activityCaptureService->captureNow();
    refreshPermissionRows();
    reloadCapturedActivityEvents(now());
}

void AppStore::updateTopStatusPresentation(TopStatusPresentation presentation)
{
    updateNotchSettings([presentation](NotchSettings& notch) {
        notch.topStatusPresentation = presentation;
        notch.showNotch = presentation == TopStatusPresentation::notch;
    });
}

void AppStore::updateMenuBarDisplayStyle(MenuBarDisplayStyle style)
{
    updateNotchSettings([style](NotchSettings& notch) { notch.menuBarDisplayStyle = style; });
}

void AppStore::openSettings(std::optional<SettingsCategory> category)
{
    if (category) {
        // A request repeated for the same chapter still has to move the page.
        setRequestedSettingsCategory(std::nullopt);
        setRequestedSettingsCategory(category);
    }
    selectShellSection(ShellSection::settings, now(), calendar());
}

void AppStore::openLaunchAtLoginSettings()
{
    QString folder = XdgAutostartLaunchAtLoginService::defaultAutostartFolder();
    if (const auto* xdg
        = dynamic_cast<const XdgAutostartLaunchAtLoginService*>(m_environment.launchAtLogin.get()))
        folder = QFileInfo(xdg->entryPath()).absolutePath();
    // The folder may not exist yet; its parent is where the user would make it.
    if (!QFileInfo(folder).isDir())
        folder = QFileInfo(folder).absolutePath();
    const QUrl url = QUrl::fromLocalFile(folder);
    const bool opened = m_environment.openURL ? m_environment.openURL(url) : QDesktopServices::openUrl(url);
    // Without a file manager the click would do nothing: the footer names the folder instead.
    if (!opened)
        setLaunchAtLoginError(QStringLiteral("无法打开自启动文件夹：%1").arg(QDir::toNativeSeparators(folder)));
}
