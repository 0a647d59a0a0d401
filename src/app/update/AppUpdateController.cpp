#include "app/update/AppUpdateController.h"

#include "app/update/AppBundleInfo.h"

#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcUpdate, "app.pallamo.update")

FeedPageUpdater::FeedPageUpdater(AppUpdateConfiguration configuration, URLOpener opener)
    : m_configuration(std::move(configuration))
    , m_opener(std::move(opener))
{
}

bool FeedPageUpdater::checkForUpdates()
{
    if (m_opener && m_opener(m_configuration.feedURL))
        return true;
    qCWarning(lcUpdate, "update feed page not opened");
    return false;
}

AppUpdateController::AppUpdateController(const QVariantMap& info, const UpdaterFactory& makeUpdater)
{
    if (const auto configuration = AppUpdateConfiguration::fromInfo(info); configuration && makeUpdater)
        m_updater = makeUpdater(*configuration);
}

AppUpdateController& AppUpdateController::shared()
{
    static AppUpdateController controller(AppBundleInfo::dictionary(), [](const AppUpdateConfiguration& configuration) {
        // The address is one argument of the desktop's opener; no shell sees it.
        return std::make_unique<FeedPageUpdater>(configuration, [](const QUrl& url) {
            return QProcess::startDetached(QStringLiteral("xdg-open"), { url.toString(QUrl::FullyEncoded) });
        });
    });
    return controller;
}

void AppUpdateController::start()
{
    if (m_hasStarted || !m_updater)
        return;
    m_hasStarted = true;
    m_updater->startUpdater();
}

AppUpdateManualCheckResult AppUpdateController::checkForUpdates()
{
    if (!m_updater)
        return AppUpdateManualCheckResult::notConfigured;
    if (!m_updater->canCheckForUpdates())
        return AppUpdateManualCheckResult::busy;
    return m_updater->checkForUpdates() ? AppUpdateManualCheckResult::started : AppUpdateManualCheckResult::notOpened;
}

QString AppUpdateController::versionDescription()
{
    return AppBundleInfo::versionDescription(AppBundleInfo::dictionary());
}
