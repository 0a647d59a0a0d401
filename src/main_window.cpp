#include "app/AgentHookCommand.h"
#include "app/account/AccountSessionController.h"
#include "app/entry/LaunchActivation.h"
#include "app/entry/PlatformStartGuard.h"
#include "app/entry/QtTranslations.h"
#include "app/entry/SingleInstanceChannel.h"
#include "app/entry/TerminationSignals.h"
#include "app/store/AppStore.h"
#include "app/update/AppBundleInfo.h"
#include "platform/linux/ProcessMemory.h"
#include "platform/linux/process/StandardStreams.h"
#include "timeline/ReplayCommand.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellPainting.h"

#include <QApplication>
#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QStringList>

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
    SingleInstanceChannel channel;
    const SingleInstanceChannel::Claim claim = channel.claim(
        QDBusConnection::sessionBus(), arguments, LaunchActivation::token(QProcessEnvironment::systemEnvironment()));
    if (claim.outcome == SingleInstanceChannel::Outcome::handedOver)
        return 0;
    if (claim.outcome == SingleInstanceChannel::Outcome::noAnswer) {
        std::fprintf(stderr, "%s\n", qPrintable(SingleInstanceChannel::noAnswerMessage()));
        return 3;
    }

    QApplication::setWindowIcon(AppIcons::windowIcon());
    ShellPainting::applyApplicationFont();
    QObject::connect(TerminationSignals::install(), &TerminationSignals::terminationRequested, &app,
        [] { QCoreApplication::quit(); });

    PallamoApp application(AppStore::shared(),
        { [](const QUrl& url) { AccountSessionController::shared().handleAuthorizationCallback(url); }, arguments,
            true });
    channel.setArgumentsHandler([&application](const QStringList& later, const QString& activationToken) {
        application.handleLaterLaunch(later, activationToken);
    });
    application.start();
    return app.exec();
}
