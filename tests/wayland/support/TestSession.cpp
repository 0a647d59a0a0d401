#include "wayland/support/TestSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdlib>

namespace {

const char* const defaultPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

} // namespace

TestSession::TestSession(TestProcesses& processes)
    : m_processes(processes)
{
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/pallamo-wl-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return;
    m_root = QFile::decodeName(pattern);
    QDir root(m_root);
    const bool made = root.mkpath(QStringLiteral("run")) && root.mkpath(QStringLiteral("home/.config"))
        && root.mkpath(QStringLiteral("home/.local/share")) && root.mkpath(QStringLiteral("home/.cache"));
    const bool private_ = QFile::setPermissions(
        runtimeDirectory(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!made || !private_) {
        root.removeRecursively();
        m_root.clear();
    }
}

TestSession::~TestSession()
{
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_systemBusPid > 0)
        m_processes.stop(m_systemBusPid);
    if (m_sessionBusPid > 0)
        m_processes.stop(m_sessionBusPid);
    // Compositors and windows that log into this session's folder go before it does.
    const std::vector<qint64> pids = m_processes.pids();
    for (auto it = pids.rbegin(); it != pids.rend(); ++it) {
        if (!m_root.isEmpty() && m_processes.logPathOf(*it).startsWith(m_root + QLatin1Char('/')))
            m_processes.stop(*it);
    }
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

QString TestSession::root() const { return m_root; }

QString TestSession::runtimeDirectory() const
{
    return m_root.isEmpty() ? QString() : m_root + QStringLiteral("/run");
}

QString TestSession::home() const { return m_root.isEmpty() ? QString() : m_root + QStringLiteral("/home"); }

QProcessEnvironment TestSession::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    const QString path = qEnvironmentVariable("PATH");
    environment.insert(QStringLiteral("PATH"), path.isEmpty() ? QString::fromLatin1(defaultPath) : path);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TZ"), qEnvironmentVariable("TZ", QStringLiteral("UTC")));
    // A sanitizer build's programs report and stop as the test itself does.
    for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" }) {
        if (qEnvironmentVariableIsSet(name))
            environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    if (!m_sessionBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBusAddress);
    if (!m_systemBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBusAddress);
    return environment;
}

bool TestSession::startBus(const QString& socketName, QString& address, qint64& pid)
{
    if (!address.isEmpty())
        return true;
    if (m_root.isEmpty()) {
        m_lastError = QStringLiteral("the session folder could not be made");
        return false;
    }
    const QString socket = m_root + QLatin1Char('/') + socketName;
    const QString wanted = QStringLiteral("unix:path=") + socket;
    TestProcesses::Spec spec;
    spec.program = QStringLiteral("dbus-daemon");
    spec.arguments = QStringList { QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
        QStringLiteral("--address=") + wanted, QStringLiteral("--nofork"),
        QStringLiteral("--print-address=1") };
    spec.environment = environment();
    // Services the daemon activates talk to this bus, not to one of the outer session.
    if (socketName == QLatin1String("session-bus"))
        spec.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), wanted);
    spec.logName = socketName + QStringLiteral(".log");
    const qint64 started = m_processes.start(spec, m_root);
    if (started < 0) {
        m_lastError = m_processes.lastError();
        return false;
    }
    // The daemon prints its address once it listens.
    QString printed;
    const bool ready = waitFor(
        [&] {
            const QStringList lines = m_processes.logOf(started).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (line.startsWith(wanted)) {
                    printed = line.trimmed();
                    return true;
                }
            }
            return !m_processes.isRunning(started);
        },
        10000);
    if (!ready || printed.isEmpty()) {
        m_lastError
            = QStringLiteral("dbus-daemon at %1 did not start: %2").arg(socket, m_processes.logOf(started));
        m_processes.stop(started);
        return false;
    }
    address = printed;
    pid = started;
    return true;
}

bool TestSession::startSessionBus()
{
    return startBus(QStringLiteral("session-bus"), m_sessionBusAddress, m_sessionBusPid);
}

bool TestSession::startSystemBus()
{
    return startBus(QStringLiteral("system-bus"), m_systemBusAddress, m_systemBusPid);
}

QString TestSession::sessionBusAddress() const { return m_sessionBusAddress; }

QString TestSession::systemBusAddress() const { return m_systemBusAddress; }

qint64 TestSession::sessionBusPid() const { return m_sessionBusPid; }

qint64 TestSession::systemBusPid() const { return m_systemBusPid; }

QString TestSession::lastError() const { return m_lastError; }

QDBusConnection TestSession::connect(const QString& address, const QString& connectionName)
{
    if (!m_connections.contains(connectionName))
        m_connections.append(connectionName);
    return QDBusConnection::connectToBus(address, connectionName);
}

QDBusConnection TestSession::sessionBus(const QString& connectionName)
{
    return connect(m_sessionBusAddress, connectionName);
}

QDBusConnection TestSession::systemBus(const QString& connectionName)
{
    return connect(m_systemBusAddress, connectionName);
}

bool TestSession::waitFor(const std::function<bool()>& condition, int timeoutMs, int intervalMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            QTimer::singleShot(intervalMs, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(intervalMs);
        }
    }
}

bool TestSession::waitForFile(const QString& path, int timeoutMs)
{
    return waitFor([&] { return QFileInfo::exists(path); }, timeoutMs);
}

QString TestSession::findProgram(const QString& name) { return QStandardPaths::findExecutable(name); }
