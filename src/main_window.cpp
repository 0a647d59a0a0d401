#include "app/AgentHookCommand.h"
#include "app/account/AccountSessionController.h"
#include "app/entry/LaunchActivation.h"
#include "app/entry/LaunchHandoff.h"
#include "app/entry/LaunchArguments.h"
#include "app/entry/PlatformStartGuard.h"
#include "app/entry/ProfileLock.h"
#include "app/entry/QtTranslations.h"
#include "app/entry/SingleInstanceChannel.h"
#include "app/entry/TerminationSignals.h"
#include "app/store/AppStore.h"
#include "app/update/AppBundleInfo.h"
#include "core/PrivateFiles.h"
#include "platform/linux/ProcessMemory.h"
#include "platform/linux/process/StandardStreams.h"
#include "timeline/ReplayCommand.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppMenuStyle.h"

#include <QApplication>
#include <QMessageBox>
#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUuid>

#include <cstdio>
#include <optional>

// The window application. `pallamo` runs the command-line modes itself and hands every
// other launch to this executable in the same process (exec), so those modes never load
// the GUI, text recognition or audio libraries. Started directly, it takes the same
// arguments as `pallamo`.
int main(int argc, char** argv)
{
    StandardStreams::keepOpen();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (auto code = AgentHookCommand::runIfRequested(arguments))
        return *code;
    if (auto code = ReplayCommand::runIfRequested(arguments))
        return *code;

    ProcessMemory::keepDraftMemoryForReuse();
    // A display that cannot be opened ends the start in one line, not in Qt's abort.
    std::optional<PlatformStartGuard> starting(std::in_place,
        PlatformStartGuard::unopenedDisplayLine(arguments, QProcessEnvironment::systemEnvironment()));
    QApplication app(argc, argv);
    starting.reset();
    QApplication::setApplicationName(QStringLiteral("Pallamo"));
    QApplication::setOrganizationName(QStringLiteral("Pallamo"));
    AppBundleInfo::applyVersionToApplication();
    QApplication::setDesktopFileName(QStringLiteral("app.pallamo.Pallamo"));
    const auto qtTexts = QtTranslations::install();

    // One window application per session: a later launch hands over its arguments.
    // A launch the running one does not answer in time is kept for it to take when it answers.
    SingleInstanceChannel channel;
    LaunchHandoff::Launch launch;
    launch.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    launch.arguments = arguments;
    launch.activationToken = LaunchActivation::token(QProcessEnvironment::systemEnvironment());
    const SingleInstanceChannel::Claim claim
        = channel.claim(QDBusConnection::sessionBus(), launch.arguments, launch.activationToken, launch.id);
    if (claim.outcome == SingleInstanceChannel::Outcome::handedOver)
        return 0;
    const std::optional<QString> keptLaunches = LaunchHandoff::defaultFolder();
    if (claim.outcome == SingleInstanceChannel::Outcome::noAnswer) {
        launch.keptAt = QDateTime::currentDateTimeUtc();
        const bool kept = keptLaunches && LaunchHandoff::keep(*keptLaunches, launch);
        std::fprintf(stderr, "%s\n", SingleInstanceChannel::noAnswerMessage(kept).toUtf8().constData());
        return kept ? 0 : 3;
    }

    // One window application per user profile too: a launch in another session of this user
    // (a bus of its own) finds the profile held, says so and ends before it writes anything.
    // Without a lock to take (a file at the folder's path, a read-only folder) the program
    // starts as before, and storage says what stands there.
    const ProfileLock profile = ProfileLock::take(PrivateFiles::applicationDataDirectory());
    if (profile.outcome() == ProfileLock::Outcome::heldElsewhere) {
        const QString message = ProfileLock::heldElsewhereMessage(!LaunchArguments::callbackURLs(arguments).empty());
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        std::fflush(stderr);
        QApplication::setWindowIcon(AppIcons::windowIcon());
        // The small window is Qt's own: in the program's font, palette and symbols as every window.
        ShellPainting::applyApplicationFont();
        AppMenuStyle::applyToApplication();
        QMessageBox box(QMessageBox::Warning, ProfileLock::heldElsewhereTitle(), message, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 3;
    }

    QApplication::setWindowIcon(AppIcons::windowIcon());
    ShellPainting::applyApplicationFont();
    QObject::connect(TerminationSignals::install(), &TerminationSignals::terminationRequested, &app,
        [] { QCoreApplication::quit(); });

    PallamoApp application(AppStore::shared(),
        { [](const QString& url) { AccountSessionController::shared().handleAuthorizationCallback(url); }, arguments,
            true });
    channel.setArgumentsHandler([&application](const QStringList& later, const QString& activationToken) {
        application.handleLaterLaunch(later, activationToken);
    });
    if (claim.outcome == SingleInstanceChannel::Outcome::primary && keptLaunches)
        channel.takeKeptLaunches(*keptLaunches, [] { return QDateTime::currentDateTimeUtc(); });
    application.start();
    return app.exec();
}
