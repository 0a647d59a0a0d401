#pragma once

#include "app/update/AppUpdateConfiguration.h"

#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

// What the controller asks of an updater: start once, say whether a check can run now,
// run a check the user asked for and say whether it began.
class AppUpdater {
public:
    virtual ~AppUpdater() = default;
    virtual void startUpdater() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool checkForUpdates() = 0;
};

// The updater of this build: it downloads and runs nothing. A check opens the signed
// feed's page in the user's browser, where the user fetches a package that the desktop's
// own package tools verify and install.
class FeedPageUpdater : public AppUpdater {
public:
    using URLOpener = std::function<bool(const QUrl&)>;
    FeedPageUpdater(AppUpdateConfiguration configuration, URLOpener opener);

    void startUpdater() override { m_started = true; }
    bool canCheckForUpdates() const override { return true; }
    bool checkForUpdates() override;
    bool isStarted() const { return m_started; }

private:
    AppUpdateConfiguration m_configuration;
    URLOpener m_opener;
    bool m_started = false;
};

// notOpened: the desktop could not open the feed page, so no check began.
enum class AppUpdateManualCheckResult { started, busy, notConfigured, notOpened };

// Decides once, from the build's information entries, whether updates are configured;
// without a sound feed address and public key there is no updater at all.
class AppUpdateController {
public:
    using UpdaterFactory = std::function<std::unique_ptr<AppUpdater>(const AppUpdateConfiguration&)>;

    AppUpdateController(const QVariantMap& info, const UpdaterFactory& makeUpdater);

    // The process's controller over the build's entries; its updater opens the feed page
    // with the desktop's URL handler.
    static AppUpdateController& shared();

    AppUpdater* updaterController() const { return m_updater.get(); }
    bool hasStarted() const { return m_hasStarted; }

    // Starts the updater once; nothing without one.
    void start();
    AppUpdateManualCheckResult checkForUpdates();

    static QString versionDescription();

private:
    std::unique_ptr<AppUpdater> m_updater;
    bool m_hasStarted = false;
};
