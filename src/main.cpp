#include "app/AgentHookCommand.h"
#include "app/store/AppStore.h"
#include "timeline/ReplayCommand.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QStringList>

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
    AppStore::shared();

    MainWindow window;
    window.show();
    return app.exec();
}
