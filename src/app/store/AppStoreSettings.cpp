// What settings takes from the environment and from the other features.
#include "app/store/AppStore.h"

#include "platform/linux/browser/BrowserTabCache.h"

SettingsStore::Hooks AppStore::settingsHooks()
{
    SettingsStore::Hooks hooks;
    hooks.session = m_environment.session;
    hooks.browserExtensionConnected = [this] {
        if (m_environment.browserExtensionConnected)
            return m_environment.browserExtensionConnected();
        const auto tabs = m_browserTabs.lock();
        return tabs && tabs->hasConnection();
    };
    hooks.browserHostOfAnotherInstall = [this] {
        if (m_environment.browserHostOfAnotherInstall)
            return m_environment.browserHostOfAnotherInstall();
        const auto tabs = m_browserTabs.lock();
        return tabs && tabs->refusedHostOfAnotherInstall();
    };
    hooks.notificationServiceAvailable = m_environment.notificationServiceAvailable;
    hooks.launchAtLogin = m_environment.launchAtLogin;
    hooks.openURL = m_environment.openURL;
    hooks.latestCaptureStatus = [this] { return m_timeline->latestActivityCaptureStatus(); };
    hooks.captureNow = [this] {
        if (auto* service = m_timeline->activityCaptureService())
            service->captureNow();
    };
    hooks.reloadCapturedActivityEvents = [this] { m_timeline->reloadCapturedActivityEvents(now()); };
    hooks.showSettingsSection = [this] { selectShellSection(ShellSection::settings, now(), calendar()); };
    hooks.presentSettings = [this] { setIsSettingsPresented(true); };
    hooks.applyRecognitionRules = [this] { m_timeline->applyRecognitionRules(m_timeline->effectiveRecognitionRules()); };
    return hooks;
}
