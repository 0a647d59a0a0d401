#include "app/AgentHookCommand.h"
#include "app/account/AccountSessionController.h"
#include "app/entry/SingleInstanceChannel.h"
#include "app/entry/TerminationSignals.h"
#include "app/store/AppStore.h"
#include "timeline/ReplayCommand.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellPainting.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The command-line modes come first; only when neither takes the arguments does the
    // window application start.
    if (auto code = AgentHookCommand::runIfRequested(arguments))
        return *code;
    if (auto code = ReplayCommand::runIfRequested(arguments))
        return *code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pallamo"));
    QApplication::setOrganizationName(QStringLiteral("Pallamo"));
    QApplication::setDesktopFileName(QStringLiteral("app.pallamo.Pallamo"));

    // One window application per session: a later launch hands over its arguments.
    SingleInstanceChannel channel;
    const SingleInstanceChannel::Claim claim = channel.claim(QDBusConnection::sessionBus(), arguments);
    if (claim.outcome == SingleInstanceChannel::Outcome::handedOver)
        return 0;
    if (claim.outcome == SingleInstanceChannel::Outcome::noAnswer) {
        std::fprintf(stderr, "%s\n", qPrintable(SingleInstanceChannel::noAnswerMessage()));
        return 3;
    }

    QApplication::setWindowIcon(AppIcons::applicationIcon());
    ShellPainting::applyApplicationFont();
    QObject::connect(TerminationSignals::install(), &TerminationSignals::terminationRequested, &app,
        [] { QCoreApplication::quit(); });

    PallamoApp application(AppStore::shared(),
        { [](const QUrl& url) { AccountSessionController::shared().handleAuthorizationCallback(url); }, arguments,
            true });
    channel.setArgumentsHandler([&application](const QStringList& later) { application.handleLaterLaunch(later); });
    application.start();
    return app.exec();
}
