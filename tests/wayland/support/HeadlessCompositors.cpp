#include "wayland/support/HeadlessCompositors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

#include <unistd.h>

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

namespace {

std::optional<QJsonObject> swayNode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match)
{
    if (match(node))
        return node;
    for (const char* children : { "nodes", "floating_nodes" }) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = swayNode(child.toObject(), match))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QJsonObject> swayWindow(const HeadlessSway& sway, const std::function<bool(const QJsonObject&)>& match)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"),
        QStringList { QStringLiteral("-s"), sway.swaySocket, QStringLiteral("-r"), QStringLiteral("-t"),
            QStringLiteral("get_tree") });
    if (!swaymsg.waitForFinished(5000))
        return std::nullopt;
    return swayNode(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), match);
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

// --- GNOME Shell ---

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QProcess>

#include "platform/linux/wayland/GnomeShellExtensionInstaller.h"

QProcessEnvironment HeadlessGnomeShell::environment(const TestSession& session) const
{
    QProcessEnvironment result = session.environment();
    result.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    if (!xDisplay.isEmpty()) {
        result.insert(QStringLiteral("DISPLAY"), xDisplay);
        result.insert(QStringLiteral("XAUTHORITY"), xAuthority);
    }
    return result;
}

namespace {

QString runGsettings(const TestSession& session, const QStringList& arguments, bool* ok)
{
    QProcess gsettings;
    gsettings.setProcessEnvironment(session.environment());
    gsettings.start(QStringLiteral("gsettings"), arguments);
    const bool finished = gsettings.waitForStarted(5000) && gsettings.waitForFinished(10000);
    if (!finished) {
        gsettings.kill();
        gsettings.waitForFinished(2000);
    }
    *ok = finished && gsettings.exitStatus() == QProcess::NormalExit && gsettings.exitCode() == 0;
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

QDBusMessage overviewCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
        QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.freedesktop.DBus.Properties"), method);
    call.setArguments(arguments);
    return call;
}

} // namespace

bool setSessionSetting(
    const TestSession& session, const QString& schema, const QString& key, const QString& value)
{
    bool ok = false;
    runGsettings(session, { QStringLiteral("set"), schema, key, value }, &ok);
    return ok;
}

QString sessionSetting(const TestSession& session, const QString& schema, const QString& key)
{
    bool ok = false;
    const QString value = runGsettings(session, { QStringLiteral("get"), schema, key }, &ok);
    return ok ? value : QString();
}

namespace {

std::optional<bool> overviewActive(QDBusConnection& bus)
{
    const QDBusMessage reply
        = bus.call(overviewCall(QStringLiteral("Get"),
                       { QStringLiteral("org.gnome.Shell"), QStringLiteral("OverviewActive") }),
            QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

bool setGnomeOverview(TestSession& session, bool active)
{
    QDBusConnection bus = session.sessionBus(QStringLiteral("gnome-shell-starter"));
    const QString shell = QStringLiteral("org.gnome.Shell");
    // The Shell ignores the request while an animation of the overview runs: ask until it
    // holds, gently, since every call is work on the Shell's main loop.
    return TestSession::waitFor(
        [&] {
            bus.call(
                overviewCall(QStringLiteral("Set"),
                    { shell, QStringLiteral("OverviewActive"), QVariant::fromValue(QDBusVariant(active)) }),
                QDBus::Block, 5000);
            return overviewActive(bus) == active;
        },
        20000, 250);
}

namespace {
HeadlessGnomeShell launchGnomeShell(TestProcesses& processes, TestSession& session,
    const TestProcesses::Spec& spec, HeadlessGnomeShell shell, bool leaveOverview, bool withX11,
    bool* stalled);
} // namespace

HeadlessGnomeShell startGnomeShell(TestProcesses& processes, TestSession& session,
    const QStringList& enabledExtensions, bool leaveOverview, bool withX11)
{
    HeadlessGnomeShell shell;
    if (TestSession::findProgram(QStringLiteral("gnome-shell")).isEmpty()
        || TestSession::findProgram(QStringLiteral("gsettings")).isEmpty()) {
        shell.error = QStringLiteral("gnome-shell or gsettings is not installed");
        return shell;
    }
    // Without a system bus the Shell 43 dies at start.
    if ((session.sessionBusAddress().isEmpty() && !session.startSessionBus())
        || (session.systemBusAddress().isEmpty() && !session.startSystemBus())) {
        shell.error = QStringLiteral("the session's buses did not start: %1").arg(session.lastError());
        return shell;
    }
    QStringList quoted;
    for (const QString& extension : enabledExtensions)
        quoted.append(QLatin1Char('\'') + extension + QLatin1Char('\''));
    const QString schema = QStringLiteral("org.gnome.shell");
    if (!setSessionSetting(session, schema, QStringLiteral("enabled-extensions"),
            QStringLiteral("@as [") + quoted.join(QStringLiteral(", ")) + QLatin1Char(']'))
        || !setSessionSetting(
            session, schema, QStringLiteral("disable-extension-version-validation"), QStringLiteral("true"))
        || !setSessionSetting(
            session, schema, QStringLiteral("welcome-dialog-last-shown-version"), QStringLiteral("'999'"))) {
        shell.error = QStringLiteral("gsettings could not set up the Shell's settings");
        return shell;
    }

    shell.waylandDisplay = QStringLiteral("wayland-gs");
    TestProcesses::Spec spec;
    spec.program = QStringLiteral("gnome-shell");
    spec.arguments = QStringList { QStringLiteral("--headless"), QStringLiteral("--wayland"),
        QStringLiteral("--virtual-monitor"), QStringLiteral("1280x720"), QStringLiteral("--wayland-display"),
        shell.waylandDisplay };
    if (!withX11)
        spec.arguments.append(QStringLiteral("--no-x11"));
    spec.environment = session.environment();
    // A start-up that stalls is lost: the Shell is started once more, as a second login would.
    for (int attempt = 1;; ++attempt) {
        spec.logName = QStringLiteral("gnome-shell-%1.log").arg(QDateTime::currentMSecsSinceEpoch());
        bool stalled = false;
        shell = launchGnomeShell(
            processes, session, spec, shell, leaveOverview, withX11, attempt == 1 ? &stalled : nullptr);
        if (!stalled)
            return shell;
        qWarning("gnome-shell stalled in its start-up (%s); starting it again", qPrintable(shell.error));
        shell.error.clear();
    }
}

namespace {

// The CPU time a process has used so far, in milliseconds (none once it is gone).
std::optional<qint64> cpuMilliseconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / (ticks > 0 ? ticks : 100);
}

// One start of the Shell up to its start-up's end. With `stalled`, a start-up that stalls is told
// there (the Shell stopped) instead of failing.
HeadlessGnomeShell launchGnomeShell(TestProcesses& processes, TestSession& session,
    const TestProcesses::Spec& spec, HeadlessGnomeShell shell, bool leaveOverview, bool withX11,
    bool* stalled)
{
    const qint64 pid = processes.start(spec, session.root());
    if (pid < 0) {
        shell.error = processes.lastError();
        return shell;
    }

    // Each stage waits for its own event, and none of them calls into the Shell itself: the
    // Shell runs its start-up animation only once its main loop is idle, so a harness that
    // keeps asking it questions can hold its start-up back on two busy cores.
    const auto fail = [&](const QString& what) {
        shell.error = QStringLiteral("gnome-shell %1:\n%2").arg(what, processes.logOf(pid));
        processes.stop(pid);
        return shell;
    };
    // llvmpipe makes the Shell slow to start on a loaded machine.
    constexpr int listenLimitMs = 60000;
    QDBusConnection bus = session.sessionBus(QStringLiteral("gnome-shell-starter"));
    const QString socket = QDir(session.runtimeDirectory()).filePath(shell.waylandDisplay);
    const bool listening = TestSession::waitFor(
        [&] {
            if (!processes.isRunning(pid))
                return true;
            return QFile::exists(socket) && bus.interface()
                && bus.interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")).value();
        },
        listenLimitMs, 100);
    if (!processes.isRunning(pid))
        return fail(QStringLiteral("ended during its start"));
    if (!listening)
        return fail(QStringLiteral("neither opened its display nor took its bus name within %1 s")
                        .arg(listenLimitMs / 1000));
    // The Shell logs this line once its start-up animation is over (the overview, when it
    // opens at start, is open by then). Until then it works: it paints every frame in software.
    // A start-up that stopped short of it, once under load, leaves the Shell with nothing to do
    // (next to no CPU for seconds) and never logs it: that start is lost, however long one waits.
    constexpr int startUpLimitMs = 90000;
    constexpr qint64 stallWindowMs = 8000;
    constexpr qint64 stallCpuMs = 40;
    QElapsedTimer waited;
    waited.start();
    std::vector<std::pair<qint64, qint64>> cpuSeen; // (waited, CPU time), oldest first
    bool idle = false;
    const bool started = TestSession::waitFor(
        [&] {
            if (!processes.isRunning(pid)
                || processes.logOf(pid).contains(QLatin1String("GNOME Shell started at")))
                return true;
            const std::optional<qint64> cpu = cpuMilliseconds(pid);
            if (!cpu)
                return false;
            const qint64 at = waited.elapsed();
            cpuSeen.emplace_back(at, *cpu);
            const auto inWindow = std::find_if(cpuSeen.begin(), cpuSeen.end(),
                [&](const auto& seen) { return seen.first >= at - stallWindowMs; });
            idle = inWindow != cpuSeen.begin() && *cpu - std::prev(inWindow)->second < stallCpuMs;
            return idle;
        },
        startUpLimitMs, 100);
    if (!processes.isRunning(pid))
        return fail(QStringLiteral("ended during its start-up"));
    const qint64 cpuUsed = cpuSeen.empty() ? 0 : cpuSeen.back().second - cpuSeen.front().second;
    if (idle && stalled) {
        *stalled = true;
        const QStringList lines = processes.logOf(pid).trimmed().split(QLatin1Char('\n'));
        shell.error = QStringLiteral("idle for %1 s, %2 s after it took its bus name; its log ends: %3")
                          .arg(stallWindowMs / 1000)
                          .arg(waited.elapsed() / 1000)
                          .arg(lines.isEmpty() ? QString() : lines.constLast());
        processes.stop(pid);
        return shell;
    }
    if (idle)
        return fail(
            QStringLiteral("stalled in its start-up again: under %1 ms of CPU in its last %2 s, not started")
                .arg(stallCpuMs)
                .arg(stallWindowMs / 1000));
    if (!started)
        return fail(QStringLiteral("did not finish its start-up within %1 s (it used %2 ms of CPU meanwhile)")
                        .arg(startUpLimitMs / 1000)
                        .arg(cpuUsed));
    if (withX11) {
        // Mutter names its Xwayland display in its log and writes the cookie clients need
        // into the runtime folder.
        const QDir runtime(session.runtimeDirectory());
        const QRegularExpression named(QStringLiteral("Using public X11 display (:[0-9]+)"));
        TestSession::waitFor(
            [&] {
                const QStringList cookies = runtime.entryList(
                    QStringList { QStringLiteral(".mutter-Xwaylandauth.*") }, QDir::Files | QDir::Hidden);
                const QRegularExpressionMatch match = named.match(processes.logOf(pid));
                if (cookies.isEmpty() || !match.hasMatch())
                    return false;
                shell.xAuthority = runtime.filePath(cookies.first());
                shell.xDisplay = match.captured(1);
                return true;
            },
            20000, 100);
        if (shell.xDisplay.isEmpty())
            shell.error = QStringLiteral("Xwayland's display was not found; the runtime folder holds: %1")
                              .arg(runtime.entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
                                       .join(QLatin1Char(' ')));
    }
    if (leaveOverview && !setGnomeOverview(session, false))
        return fail(QStringLiteral("started, but its overview did not close (it answers %1)")
                        .arg(!overviewActive(bus).has_value() ? QStringLiteral("nothing")
                                : *overviewActive(bus)        ? QStringLiteral("open")
                                                              : QStringLiteral("closed")));
    shell.pid = pid;
    return shell;
}

} // namespace

QString installOwnGnomeExtension(const QString& dataHome)
{
    QProcess version;
    version.start(QStringLiteral("gnome-shell"), { QStringLiteral("--version") });
    version.waitForFinished(10000);
    const QString shellVersion
        = QString::fromUtf8(version.readAllStandardOutput()).trimmed().section(QLatin1Char(' '), -1);
    const std::optional<int> major = GnomeShellExtensionBundle::shellMajor(shellVersion);
    if (!major)
        return QStringLiteral("no Shell version in \"%1\"").arg(shellVersion);
    const std::optional<GnomeShellExtensionBundle> bundle = GnomeShellExtensionBundle::forShell(*major);
    if (!bundle)
        return QStringLiteral("no extension variant for Shell %1").arg(*major);
    const GnomeShellExtensionInstaller::Result result
        = GnomeShellExtensionInstaller::install(dataHome, *bundle);
    return result.outcome ? QString() : result.error;
}
