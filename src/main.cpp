#include "app/AgentHookCommand.h"
#include "platform/linux/ProcessMemory.h"
#include "timeline/ReplayCommand.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The window application's executable: beside this one in a build tree, else in the
// installed libexec folder.
QByteArray windowExecutable()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir folder = QFileInfo(self).absoluteDir();
    const QString besides = folder.filePath(QStringLiteral(PALLAMO_WINDOW_EXECUTABLE_NAME));
    if (QFileInfo(besides).isExecutable())
        return QFile::encodeName(besides);
    return QFile::encodeName(
        QDir::cleanPath(folder.filePath(QStringLiteral(PALLAMO_WINDOW_EXECUTABLE_FROM_BINDIR))));
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The window application replaces this process image and sets its own policy.
    ProcessMemory::keepCommandLineFreedMemory();
    if (ReplayCommand::isRequested(arguments))
        ProcessMemory::prepareReplayHeap();

    // The command-line modes come first; only when neither takes the arguments does the
    // window application start, in this same process.
    if (auto code = AgentHookCommand::runIfRequested(arguments))
        return *code;
    if (auto code = ReplayCommand::runIfRequested(arguments))
        return *code;

    const QByteArray window = windowExecutable();
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "pallamo: cannot start the window application %s: %s\n", window.constData(),
        std::strerror(errno));
    return 1;
}
