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
