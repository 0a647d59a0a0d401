#include "app/AgentHookCommand.h"

#include "app/agent/CodexAgentSettings.h"
#include "app/agent/CodexCompletionChannel.h"
#include "app/agent/CodexDesktopLaunch.h"
#include "core/IdentifierSource.h"
#include "core/agent/CodexCompletionEvent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcessEnvironment>

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace AgentHookCommand {

namespace {

constexpr qsizetype readChunk = 8192;

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

// A delivery that cannot have this much of the run left is not started.
constexpr qint64 leastDeliveryMilliseconds = 50;

// At most one byte past the limit, so an oversized input is recognised without reading it
// to the end, and only until `deadline`: the agent writes its small payload at once and closes
// the pipe. None when a read fails or the input stays open past the deadline.
std::optional<QByteArray> readInput(int fd, const QDeadlineTimer& deadline)
{
    QByteArray data;
    const qsizetype ceiling = CodexCompletionEvent::maximumPayloadBytes + 1;
    while (data.size() <= CodexCompletionEvent::maximumPayloadBytes) {
        pollfd ready { fd, POLLIN, 0 };
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        if (polled < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (polled == 0)
            return std::nullopt;
        const qsizetype want = std::min(readChunk, ceiling - data.size());
        char buffer[readChunk];
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(want));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

void answer()
{
    static const char text[] = "{}\n";
    size_t written = 0;
    while (written < sizeof text - 1) {
        const ssize_t n = ::write(STDOUT_FILENO, text + written, sizeof text - 1 - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a closed standard output changes nothing
        written += static_cast<size_t>(n);
    }
}

void deliver(const QDeadlineTimer& deadline)
{
    const std::optional<QByteArray> input = readInput(STDIN_FILENO, deadline);
    if (!input)
        return;
    const std::optional<QString> desktopID = CodexAgentSettings::desktopApplicationID();
    if (!desktopID)
        return;
    std::map<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    if (system.contains(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE")))
        environment.emplace(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"),
            system.value(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE")));
    const QStringList path = system.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    const std::optional<QString> application
        = CodexDesktopLaunch::applicationExecutable(*desktopID, CodexDesktopLaunch::dataFolders(), path);
    const bool isDesktop = CodexDesktopLaunch::isDesktopProcess(environment, static_cast<long>(::getppid()),
        desktopID, application, CodexDesktopLaunch::ProcessTable::live());
    const std::optional<CodexCompletionEvent> event = CodexCompletionEvent::fromHook(
        *input, isDesktop, QDateTime::currentDateTimeUtc(), randomIdentifier);
    if (!event)
        return;
    const std::optional<QString> bus = CodexCompletionChannel::sessionBusAddress();
    if (!bus)
        return;
    const qint64 left = deadline.remainingTime();
    if (left < leastDeliveryMilliseconds)
        return;
    CodexCompletionChannel::send(*bus, CodexAgentSettings::notificationName(), event->toJsonBytes(),
        static_cast<int>(std::min<qint64>(left, CodexCompletionChannel::sendTimeoutMs)));
}

int run(int argc, char** argv)
{
    const QDeadlineTimer deadline(answerWithinMilliseconds);
    std::signal(SIGPIPE, SIG_IGN);
    qInstallMessageHandler(dropMessage);
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    try {
        deliver(deadline);
    } catch (...) {
        // Whatever failed, the agent gets its answer.
    }
    answer();
    return 0;
}

} // namespace

std::optional<int> runIfRequested(const QStringList& arguments)
{
    if (!isRequested(arguments))
        return std::nullopt;
    static char programName[] = "pallamo";
    static char* fakeArgv[] = { programName, nullptr };
    static int fakeArgc = 1;
    return run(fakeArgc, fakeArgv);
}

std::optional<int> runIfRequested(int argc, char** argv)
{
    if (argc < 2 || qstrcmp(argv[1], hookSwitch) != 0)
        return std::nullopt;
    return run(argc, argv);
}

} // namespace AgentHookCommand
