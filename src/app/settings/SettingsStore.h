#pragma once

#include "core/ActivityCaptureStatus.h"
#include "core/TimeBlockLabel.h"
#include "core/recognition/AppCategoryCatalog.h"
#include "core/recognition/AppCategoryIdentity.h"
#include "core/settings/SettingsPermissions.h"
#include "core/settings/SettingsViewState.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "app/store/StorePublish.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

class StoreContext;

// The settings page's state and operations: the settings record, the chapter the page is
// asked to open at, launch at login, the permission rows of this session and the personal
// application categories.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    // What settings takes from outside and from the other features (wired by `AppStore`).
    // Empty probes mean the real ones.
    struct Hooks {
        // Which desktop session this is (absent: Wayland when one is named, else X11 when a
        // display is, else none).
        std::function<SettingsPermissions::Session()> session;
        // Whether our browser extension is connected.
        std::function<bool()> browserExtensionConnected;
        std::function<bool()> browserHostOfAnotherInstall;
        // Whether the session offers a notification service (absent: asked on the bus).
        std::function<bool()> notificationServiceAvailable;
        std::shared_ptr<LaunchAtLoginService> launchAtLogin;
        // Opens a folder with the desktop's handler (absent: the desktop's own).
        std::function<bool(const QUrl&)> openURL;
        // The capture status of the latest sample.
        std::function<ActivityCaptureStatus()> latestCaptureStatus;
        // Samples now, then reloads the shown day's events.
        std::function<void()> captureNow;
        std::function<void()> reloadCapturedActivityEvents;
        // Shows the settings section, or presents the settings over the page.
        std::function<void()> showSettingsSection;
        std::function<void()> presentSettings;
        // Applies the recognition rules in force; throws the storage error.
        std::function<void()> applyRecognitionRules;
    };

    SettingsStore(StoreContext& context, Hooks hooks, QObject* parent = nullptr);

    // --- published state ---
    const SettingsViewState& settings() const { return m_settings; }
    const std::optional<SettingsCategory>& requestedSettingsCategory() const { return m_requestedSettingsCategory; }
    const LaunchAtLoginStatus& launchAtLoginStatus() const { return m_launchAtLoginStatus; }
    const std::optional<QString>& launchAtLoginError() const { return m_launchAtLoginError; }
    const AppCategoryCatalog& appCategoryCatalog() const { return m_appCategoryCatalog; }
    const std::optional<QString>& appCategorySaveError() const { return m_appCategorySaveError; }
    // Whether a desktop tray can show the program's item, as the tray item follows it (absent
    // while nothing follows the tray).
    const std::optional<bool>& trayAvailable() const { return m_trayAvailable; }

    void setSettings(SettingsViewState value) { storePublish(*this, m_settings, std::move(value), &SettingsStore::settingsChanged); }
    void setRequestedSettingsCategory(std::optional<SettingsCategory> value) { storePublish(*this, m_requestedSettingsCategory, std::move(value), &SettingsStore::requestedSettingsCategoryChanged); }
    void setLaunchAtLoginStatus(LaunchAtLoginStatus value) { storePublish(*this, m_launchAtLoginStatus, std::move(value), &SettingsStore::launchAtLoginStatusChanged); }
    void setLaunchAtLoginError(std::optional<QString> value) { storePublish(*this, m_launchAtLoginError, std::move(value), &SettingsStore::launchAtLoginErrorChanged); }
    void setAppCategoryCatalog(AppCategoryCatalog value) { storePublish(*this, m_appCategoryCatalog, std::move(value), &SettingsStore::appCategoryCatalogChanged); }
    void setAppCategorySaveError(std::optional<QString> value) { storePublish(*this, m_appCategorySaveError, std::move(value), &SettingsStore::appCategorySaveErrorChanged); }
    void setTrayAvailable(std::optional<bool> value) { storePublish(*this, m_trayAvailable, value, &SettingsStore::trayAvailableChanged); }
    // The start-up values, stored without a notification.
    void restoreSettings(SettingsViewState value) { m_settings = std::move(value); }
    void restoreAppCategoryCatalog(AppCategoryCatalog value) { m_appCategoryCatalog = std::move(value); }
    void restoreLaunchAtLoginStatus(LaunchAtLoginStatus value) { m_launchAtLoginStatus = value; }

    // --- permissions ---
    // What the permission rows are derived from at this moment.
    SettingsPermissions::Probe permissionProbe() const;
    SettingsPermissions::Session desktopSession() const;
    // Re-derives the permission rows without sampling (at each capture status change).
    void refreshPermissionRows();
    // Samples first, so the rows say what this very moment's sample could read.
    void recheckPermissions();
    void setVisualContextEnabled(bool enabled);
    void requestVisualContextPermission();
    // On Linux the privacy pane is the program's own settings section.
    void openPrivacySettings(const QString& anchor);
    bool requestedVisualContextPermissionThisSession() const { return m_requestedVisualContextPermissionThisSession; }

    // --- the page ---
    // Opens the settings page at a chapter (the inspector's visual evidence asks for the
    // recording chapter); the shell follows `requestedSettingsCategory`.
    void openSettings(std::optional<SettingsCategory> category);
    void updateTopStatusPresentation(TopStatusPresentation presentation);
    void updateMenuBarDisplayStyle(MenuBarDisplayStyle style);
    void updateNotchSettings(const std::function<void(NotchSettings&)>& change);

    // --- launch at login ---
    void setLaunchAtLoginEnabled(bool enabled);
    void recheckLaunchAtLogin();
    // Opens the folder of the autostart entry, where the desktop keeps it.
    void openLaunchAtLoginSettings();

    // --- application categories ---
    // Saves (or with no label removes) the personal category of an application, then
    // applies the rules in force. False with appCategorySaveError set when it failed.
    bool setAppCategory(const std::optional<TimeBlockLabel>& label, const AppCategoryIdentity& identity);

Q_SIGNALS:
    void settingsChanged();
    void requestedSettingsCategoryChanged();
    void launchAtLoginStatusChanged();
    void launchAtLoginErrorChanged();
    void appCategoryCatalogChanged();
    void appCategorySaveErrorChanged();
    void trayAvailableChanged();

private:
    StoreContext& m_context;
    Hooks m_hooks;
    SettingsViewState m_settings {};
    std::optional<SettingsCategory> m_requestedSettingsCategory {};
    LaunchAtLoginStatus m_launchAtLoginStatus {};
    std::optional<QString> m_launchAtLoginError {};
    AppCategoryCatalog m_appCategoryCatalog {};
    std::optional<QString> m_appCategorySaveError {};
    std::optional<bool> m_trayAvailable {};
    bool m_requestedVisualContextPermissionThisSession = false;
};
