#include "app/AgentHookCommand.h"
#include "platform/linux/ProcessMemory.h"
#include "platform/linux/process/StandardStreams.h"
#include "timeline/ReplayCommand.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <optional>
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

void print(const char* text) { std::fputs(text, stdout); }

// The usage and the version, before anything else starts.
std::optional<int> printIfAsked(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments.first() == QLatin1String("--version") || arguments.first() == QLatin1String("-v")) {
        print("pallamo " PALLAMO_VERSION "\n");
        return 0;
    }
    if (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        print("用法: pallamo [选项]\n"
              "Pallamo：在本机记录和回顾你的时间。\n"
              "\n"
              "  (无选项)                                      打开 Pallamo 窗口\n"
              "  --dogfood-replay YYYY-MM-DD [--db PATH] [...]  按当前规则重放某一天的记录，不写入数据\n"
              "  --pallamo-codex-hook                          编程助手的完成钩子（由助手调用）\n"
              "  -h, --help                                    显示本说明\n"
              "  -v, --version                                 显示版本\n");
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    StandardStreams::keepOpen();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (auto code = printIfAsked(arguments))
        return *code;

    // The window application replaces this process image and sets its own policy.
    ProcessMemory::keepCommandLineFreedMemory();
    if (ReplayCommand::isRequested(arguments))
        ProcessMemory::prepareReplayHeap();

    // The command-line modes come first; only when neither takes the arguments does the
    // window application start, in this same process.
    if (auto code = AgentHookCommand::runIfRequested(arguments))
        return *code;
    if (auto code = ReplayCommand::runIfRequested(arguments)) {
        // Its output is out and its file closed: the exit tears nothing down, the kernel
        // takes the memory back whole.
        std::fflush(nullptr);
        std::_Exit(*code);
    }

    const QByteArray window = windowExecutable();
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "pallamo: cannot start the window application %s: %s\n", window.constData(),
        std::strerror(errno));
    return 1;
}
