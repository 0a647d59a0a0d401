#include "app/onboarding/OnboardingTitleAccessSource.h"

#include "app/store/AppStore.h"
#include "capture/WindowTitleRequests.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace OnboardingTitleAccessSource {

std::optional<QString> gnomeExtensionsApp(const QString& currentDesktop, const QStringList& dataFolders)
{
    if (!currentDesktop.split(QLatin1Char(':')).contains(QStringLiteral("GNOME"), Qt::CaseInsensitive))
        return std::nullopt;
    for (const QString& folder : dataFolders) {
        const QString path = QDir(folder).filePath(QStringLiteral("applications/org.gnome.Extensions.desktop"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

OnboardingTitleAccess::Source forStore(AppStore& store)
{
    OnboardingTitleAccess::Source source;
    source.read = [&store] {
        store.settings().recheckPermissions();
        const SettingsPermissions::Probe probe = store.settings().permissionProbe();
        return OnboardingTitleAccess::Reading { probe.session, probe.problem };
    };
    source.peek = [&store] {
        return OnboardingTitleAccess::Reading { store.settings().desktopSession(), store.timeline().latestActivityCaptureStatus().sessionProblem };
    };
    source.follow = [&store](QObject* context, std::function<void()> changed) {
        QObject::connect(&store.timeline(), &TimelineStore::activityCaptureStatusChanged, context, std::move(changed));
    };
    source.askAgain = [] { WindowTitleRequests::askAgain(); };
    const auto app = [] {
        return gnomeExtensionsApp(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
            QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    };
    source.canOpenSettings = [app] {
        return app().has_value() && !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty();
    };
    source.openSettings = [app] {
        // An argument list, never a shell line.
        if (const auto entry = app())
            QProcess::startDetached(QStringLiteral("gio"), { QStringLiteral("launch"), *entry });
    };
    return source;
}

} // namespace OnboardingTitleAccessSource
