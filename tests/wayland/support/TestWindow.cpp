#include "TestBuildPaths.h"
#include "wayland/support/TestWindow.h"

#include "wayland/support/TestSession.h"

#include <QDir>
#include <QFileInfo>

TestWindow::TestWindow(TestProcesses& processes, qint64 pid)
    : m_processes(processes)
    , m_pid(pid)
{
}

std::unique_ptr<TestWindow> TestWindow::start(TestProcesses& processes, const QString& logFolder,
    QProcessEnvironment environment, const QString& platform, const QString& appId, const QString& title)
{
    // The test's own platform (offscreen) must not reach the window.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (platform == QLatin1String("wayland"))
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QString safeId = appId;
    safeId.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString logName = QStringLiteral("window-%1.log").arg(safeId);
    for (int n = 2; QFileInfo::exists(QDir(logFolder).filePath(logName)); ++n)
        logName = QStringLiteral("window-%1-%2.log").arg(safeId).arg(n);

    TestProcesses::Spec spec;
    spec.program = QStringLiteral(PALLAMO_WAYLAND_TEST_WINDOW);
    spec.arguments = QStringList { QStringLiteral("--app-id"), appId, QStringLiteral("--title"), title };
    spec.environment = environment;
    spec.logName = logName;
    spec.withInput = true;
    const qint64 pid = processes.start(spec, logFolder);
    if (pid < 0)
        return nullptr;
    const auto ready
        = [&] { return processes.logOf(pid).split(QLatin1Char('\n')).contains(QLatin1String("ready")); };
    TestSession::waitFor([&] { return ready() || !processes.isRunning(pid); }, 10000);
    if (!ready()) {
        const bool running = processes.isRunning(pid);
        processes.stop(pid);
        processes.setLastError(QStringLiteral("the %1 test window %2 %3:\n%4")
                                   .arg(platform, appId,
                                       running ? QStringLiteral("was not shown within 10 s")
                                               : QStringLiteral("ended before it was shown"),
                                       processes.logOf(pid)));
        return nullptr;
    }
    return std::unique_ptr<TestWindow>(new TestWindow(processes, pid));
}

qint64 TestWindow::pid() const { return m_pid; }

void TestWindow::setTitle(const QString& title)
{
    QString line = title;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_processes.write(m_pid, "title " + line.toUtf8() + '\n');
}

void TestWindow::quit() { m_processes.write(m_pid, "quit\n"); }

QString TestWindow::log() const { return m_processes.logOf(m_pid); }
