#include "wayland/support/HeadlessCompositors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QProcessEnvironment HeadlessSway::environment(const TestSession& session) const
{
    QProcessEnvironment result = session.environment();
    result.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    result.insert(QStringLiteral("SWAYSOCK"), swaySocket);
    if (!xDisplay.isEmpty())
        result.insert(QStringLiteral("DISPLAY"), xDisplay);
    return result;
}

HeadlessSway startSway(TestProcesses& processes, TestSession& session)
{
    HeadlessSway sway;
    if (TestSession::findProgram(QStringLiteral("sway")).isEmpty()) {
        sway.error = QStringLiteral("sway is not installed");
        return sway;
    }
    if (session.root().isEmpty()) {
        sway.error = QStringLiteral("the session folder could not be made");
        return sway;
    }
    const QString displayFile = session.root() + QStringLiteral("/sway-display");
    const QString configPath = session.root() + QStringLiteral("/sway.config");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        sway.error = QStringLiteral("cannot write %1").arg(configPath);
        return sway;
    }
    // sway hands its children the DISPLAY of its (lazily started) Xwayland.
    config.write("output HEADLESS-1 resolution 1280x720\n"
                 "xwayland enable\n"
                 "exec printf '%s\\n' \"$DISPLAY\" > "
        + QFile::encodeName(displayFile) + ".part && mv " + QFile::encodeName(displayFile) + ".part "
        + QFile::encodeName(displayFile) + "\n");
    config.close();

    TestProcesses::Spec spec;
    spec.program = QStringLiteral("sway");
    spec.arguments = QStringList { QStringLiteral("-c"), configPath };
    spec.environment = session.environment();
    spec.environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    spec.environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    spec.environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    spec.logName = QStringLiteral("sway.log");
    const qint64 pid = processes.start(spec, session.root());
    if (pid < 0) {
        sway.error = processes.lastError();
        return sway;
    }

    const QDir runtime(session.runtimeDirectory());
    const QString ipcName = QStringLiteral("sway-ipc.*.%1.sock").arg(pid);
    const QRegularExpression socketName(QStringLiteral("^wayland-[0-9]+$"));
    const bool up = TestSession::waitFor(
        [&] {
            if (!processes.isRunning(pid))
                return true;
            sway.waylandDisplay.clear();
            for (const QString& name : runtime.entryList(QDir::System | QDir::NoDotAndDotDot)) {
                if (socketName.match(name).hasMatch())
                    sway.waylandDisplay = name;
            }
            const QStringList ipc = runtime.entryList(QStringList { ipcName }, QDir::System);
            sway.swaySocket = ipc.isEmpty() ? QString() : runtime.filePath(ipc.first());
            return !sway.waylandDisplay.isEmpty() && !sway.swaySocket.isEmpty() && QFile::exists(displayFile);
        },
        10000);
    if (!up || !processes.isRunning(pid)) {
        sway.error = QStringLiteral("sway did not come up within 10 s:\n%1").arg(processes.logOf(pid));
        processes.stop(pid);
        return sway;
    }
    QFile display(displayFile);
    if (display.open(QIODevice::ReadOnly))
        sway.xDisplay = QString::fromLocal8Bit(display.readAll()).trimmed();
    sway.waylandSocket = runtime.filePath(sway.waylandDisplay);
    sway.pid = pid;
    return sway;
}

// kwin_wayland --virtual: a copy of the binary, ready once its start-up command ran.
#include <QDBusConnectionInterface>

namespace {

bool writeKWinFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

} // namespace

QProcessEnvironment HeadlessKWin::environment(const TestSession& session) const
{
    QProcessEnvironment result = session.environment();
    result.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    if (!xDisplay.isEmpty())
        result.insert(QStringLiteral("DISPLAY"), xDisplay);
    return result;
}

HeadlessKWin startKWin(
    TestProcesses& processes, TestSession& session, const QString& socketName, bool xwayland)
{
    HeadlessKWin kwin;
    const QString installed = TestSession::findProgram(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty()) {
        kwin.error = QStringLiteral("kwin_wayland is not installed");
        return kwin;
    }
    if (session.root().isEmpty() || session.sessionBusAddress().isEmpty()) {
        kwin.error = QStringLiteral("the session has no folder or no bus");
        return kwin;
    }
    // The copy keeps the name: KWin finds its own platform plugin by it.
    const QString bin = session.root() + QStringLiteral("/bin");
    const QString program = bin + QStringLiteral("/kwin_wayland");
    if (!QFile::exists(program) && (!QDir().mkpath(bin) || !QFile::copy(installed, program))) {
        kwin.error = QStringLiteral("cannot copy %1 to %2").arg(installed, program);
        return kwin;
    }
    // KWin starts its command-line applications once Wayland (and Xwayland) are up: this
    // one says so with the DISPLAY it was given.
    const QString readyFile = session.root() + QStringLiteral("/kwin-ready-") + socketName;
    const QString readyScript
        = session.root() + QStringLiteral("/kwin-ready-") + socketName + QStringLiteral(".sh");
    QFile::remove(readyFile);
    const QByteArray quotedReady = "'" + QFile::encodeName(readyFile) + "'";
    if (!writeKWinFile(readyScript,
            "#!/bin/sh\nprintf '%s\\n' \"$DISPLAY\" > " + quotedReady + ".part && mv " + quotedReady
                + ".part " + quotedReady + "\n",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        kwin.error = QStringLiteral("cannot write %1").arg(readyScript);
        return kwin;
    }

    TestProcesses::Spec spec;
    spec.program = program;
    spec.arguments
        = QStringList { QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"),
              QStringLiteral("--height"), QStringLiteral("720"), QStringLiteral("--socket"), socketName };
    if (xwayland)
        spec.arguments << QStringLiteral("--xwayland");
    spec.arguments << readyScript;
    spec.environment = session.environment();
    // No accessibility bus: it would start helpers of its own for the test user.
    spec.environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    spec.environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("0"));
    spec.environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
    spec.logName = QStringLiteral("kwin-%1.log").arg(socketName);
    const qint64 pid = processes.start(spec, session.root());
    if (pid < 0) {
        kwin.error = processes.lastError();
        return kwin;
    }

    QDBusConnection bus = session.sessionBus(QStringLiteral("kwin-start-") + socketName);
    const QString socketPath = QDir(session.runtimeDirectory()).filePath(socketName);
    const bool up = TestSession::waitFor(
        [&] {
            if (!processes.isRunning(pid))
                return true;
            return QFile::exists(readyFile) && QFile::exists(socketPath) && bus.interface()
                && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
        },
        30000);
    if (!up || !processes.isRunning(pid)) {
        kwin.error = QStringLiteral("KWin did not come up within 30 s:\n%1").arg(processes.logOf(pid));
        processes.stop(pid);
        return kwin;
    }
    QFile ready(readyFile);
    if (ready.open(QIODevice::ReadOnly))
        kwin.xDisplay = QString::fromLocal8Bit(ready.readAll()).trimmed();
    if (!xwayland)
        kwin.xDisplay.clear();
    kwin.waylandDisplay = socketName;
    kwin.pid = pid;
    return kwin;
}
