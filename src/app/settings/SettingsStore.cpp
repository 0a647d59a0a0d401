#include "app/settings/SettingsStore.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/SettingsDefaults.h"
#include "app/store/StoreContext.h"
#include "app/store/StoreRules.h"
#include "capture/CaptureSessionProblem.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LinuxActivitySampler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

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

void run(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

SettingsStore::SettingsStore(StoreContext& context, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_hooks(std::move(hooks))
{
}

// --- permissions ---

SettingsPermissions::Session SettingsStore::desktopSession() const
{
    if (m_hooks.session)
        return m_hooks.session();
    if (LinuxActivitySampler::isWaylandSession())
        return SettingsPermissions::Session::wayland;
    return qEnvironmentVariableIsEmpty("DISPLAY") ? SettingsPermissions::Session::none
                                                  : SettingsPermissions::Session::x11;
}

SettingsPermissions::Probe SettingsStore::permissionProbe() const
{
    SettingsPermissions::Probe probe;
    probe.session = desktopSession();
    if (m_hooks.latestCaptureStatus)
        probe.problem = m_hooks.latestCaptureStatus().sessionProblem;
    if (probe.problem)
        probe.problemText = captureSessionProblemText(*probe.problem);
    probe.visualContextConsent = m_settings.visualContext.enabled;
    if (m_hooks.browserExtensionConnected)
        probe.browserExtensionConnected = m_hooks.browserExtensionConnected();
    if (m_hooks.browserHostOfAnotherInstall)
        probe.browserHostOfAnotherInstall = m_hooks.browserHostOfAnotherInstall();
    probe.notificationServiceAvailable = m_hooks.notificationServiceAvailable ? m_hooks.notificationServiceAvailable()
                                                                              : sessionOffersNotifications();
    probe.launchAtLoginEnabled = m_launchAtLoginStatus == LaunchAtLoginStatus::enabled;
    probe.launchAtLoginAvailable = m_launchAtLoginStatus != LaunchAtLoginStatus::unavailable;
    return probe;
}

void SettingsStore::refreshPermissionRows()
{
    auto settings = m_settings;
    SettingsPermissions::apply(settings.permissions, permissionProbe());
    setSettings(std::move(settings));
}

void SettingsStore::recheckPermissions()
{
    recheckLaunchAtLogin();
    // Sampling first lets the rows say what this very moment's sample could read.
    run(m_hooks.captureNow);
    refreshPermissionRows();
    run(m_hooks.reloadCapturedActivityEvents);
}

void SettingsStore::setVisualContextEnabled(bool enabled)
{
    if (m_settings.visualContext.enabled == enabled)
        return;
    auto settings = m_settings;
    settings.visualContext.enabled = enabled;
    setSettings(std::move(settings));
    m_context.userDefaults().setValue(QString::fromLatin1(SettingsDefaults::visualContextEnabledKey), enabled);
    if (enabled)
        requestVisualContextPermission();
}

void SettingsStore::requestVisualContextPermission()
{
    recheckPermissions();
    for (const auto& item : m_settings.permissions) {
        if (item.kind == PermissionKind::screenRecording) {
            if (item.state == PermissionState::on)
                return;
            break;
        }
    }
    if (m_requestedVisualContextPermissionThisSession) {
        openPrivacySettings(QStringLiteral("Privacy_ScreenCapture"));
        return;
    }
    // The consent itself is the grant here: there is no system prompt to show.
    m_requestedVisualContextPermissionThisSession = true;
}

void SettingsStore::openPrivacySettings(const QString& anchor)
{
    Q_UNUSED(anchor);
    run(m_hooks.presentSettings);
}

// --- the page ---

void SettingsStore::openSettings(std::optional<SettingsCategory> category)
{
    if (category) {
        // A request repeated for the same chapter still has to move the page.
        setRequestedSettingsCategory(std::nullopt);
        setRequestedSettingsCategory(category);
    }
    run(m_hooks.showSettingsSection);
}

void SettingsStore::updateTopStatusPresentation(TopStatusPresentation presentation)
{
    updateNotchSettings([presentation](NotchSettings& notch) {
        notch.topStatusPresentation = presentation;
        notch.showNotch = presentation == TopStatusPresentation::notch;
    });
}

void SettingsStore::updateMenuBarDisplayStyle(MenuBarDisplayStyle style)
{
    updateNotchSettings([style](NotchSettings& notch) { notch.menuBarDisplayStyle = style; });
}

// --- launch at login ---

void SettingsStore::setLaunchAtLoginEnabled(bool enabled)
{
    setLaunchAtLoginError(std::nullopt);
    // Disabling removes the entry whatever the status says, so a stale entry never stays.
    const bool needsChange = enabled ? m_launchAtLoginStatus != LaunchAtLoginStatus::enabled : true;
    if (needsChange) {
        try {
            if (enabled)
                m_hooks.launchAtLogin->registerItem();
            else
                m_hooks.launchAtLogin->unregisterItem();
        } catch (...) {
            setLaunchAtLoginError(AppStoreErrors::describeCurrent());
        }
    }
    recheckLaunchAtLogin();
}

void SettingsStore::recheckLaunchAtLogin()
{
    setLaunchAtLoginStatus(m_hooks.launchAtLogin->status());
}

void SettingsStore::updateNotchSettings(const std::function<void(NotchSettings&)>& change)
{
    const NotchSettings previous = m_settings.notch;
    NotchSettings next = previous;
    change(next);
    next.hoverEntryDelay = StoreRules::clampedHoverEntryDelay(next.hoverEntryDelay);
    auto settings = m_settings;
    settings.notch = next;
    setSettings(std::move(settings));
    PreferenceStore& defaults = m_context.userDefaults();
    if (next.compactAlwaysOnTop != previous.compactAlwaysOnTop)
        defaults.setValue(QString::fromLatin1(SettingsDefaults::compactAlwaysOnTopKey), next.compactAlwaysOnTop);
    if (next.hoverExpand != previous.hoverExpand)
        defaults.setValue(QString::fromLatin1(SettingsDefaults::hoverExpandKey), next.hoverExpand);
    if (next.hoverEntryDelay != previous.hoverEntryDelay)
        defaults.setValue(QString::fromLatin1(SettingsDefaults::hoverEntryDelayKey), next.hoverEntryDelay);
    if (next.topStatusPresentation != previous.topStatusPresentation)
        defaults.setValue(QString::fromLatin1(SettingsDefaults::topStatusPresentationKey),
            SettingsDefaults::presentationName(next.topStatusPresentation));
    if (next.menuBarDisplayStyle != previous.menuBarDisplayStyle)
        defaults.setValue(QString::fromLatin1(SettingsDefaults::menuBarStyleKey),
            SettingsDefaults::menuBarStyleName(next.menuBarDisplayStyle));
}

void SettingsStore::openLaunchAtLoginSettings()
{
    QString folder = XdgAutostartLaunchAtLoginService::defaultAutostartFolder();
    if (const auto* xdg = dynamic_cast<const XdgAutostartLaunchAtLoginService*>(m_hooks.launchAtLogin.get()))
        folder = QFileInfo(xdg->entryPath()).absolutePath();
    // The folder may not exist yet; its parent is where the user would make it.
    if (!QFileInfo(folder).isDir())
        folder = QFileInfo(folder).absolutePath();
    const QUrl url = QUrl::fromLocalFile(folder);
    const bool opened = m_hooks.openURL ? m_hooks.openURL(url) : QDesktopServices::openUrl(url);
    // Without a file manager the click would do nothing: the footer names the folder instead.
    if (!opened)
        setLaunchAtLoginError(QStringLiteral("无法打开自启动文件夹：%1").arg(QDir::toNativeSeparators(folder)));
}

// --- application categories ---

bool SettingsStore::setAppCategory(const std::optional<TimeBlockLabel>& label, const AppCategoryIdentity& identity)
{
    static const QString notSaved = QStringLiteral("类别未保存，请重试。");
    static const QString operation = QStringLiteral("appCategory");
    const auto fail = [&](const QString& message) {
        setAppCategorySaveError(notSaved);
        m_context.reportStorageFailure(operation, PersistenceState::saveFailed(message));
        return false;
    };
    if (label
        && std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), *label)
            == selectableTimeBlockLabels.end())
        return fail(QStringLiteral("App category must use a selectable Label."));
    const auto& repository = m_context.repository();
    if (!repository)
        return fail(QStringLiteral("App category repository is unavailable."));
    try {
        if (repository->isReadOnly())
            throw PersistenceError::sqlite(QStringLiteral("Read-only repository cannot save an App category."));
        repository->savePersonalAppCategory(label, identity);
        run(m_hooks.applyRecognitionRules);
    } catch (...) {
        return fail(AppStoreErrors::describeCurrent());
    }
    setAppCategorySaveError(std::nullopt);
    m_context.reportStorageSuccess(operation);
    return true;
}
