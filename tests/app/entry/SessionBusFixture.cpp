#include "SessionBusFixture.h"

#include <QStandardPaths>

namespace {
bool g_available = false;
}

bool SessionBusEnvironment::available()
{
    return g_available;
}

void SessionBusEnvironment::SetUp()
{
    // A bus of its own even under dbus-run-session: test processes that run side by side
    // must not meet over the one well-known name.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        g_available = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
        return;
    }
    m_daemon = new QProcess;
    m_daemon->start(daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!m_daemon->waitForStarted(5000))
        return;
    QByteArray address;
    while (!address.contains('\n') && m_daemon->waitForReadyRead(5000))
        address += m_daemon->readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    g_available = true;
}

void SessionBusEnvironment::TearDown()
{
    if (m_daemon) {
        m_daemon->kill();
        m_daemon->waitForFinished(2000);
        delete m_daemon;
        m_daemon = nullptr;
    }
}

// Registered before main() runs the tests; a test executable's globals initialise first.
static ::testing::Environment* const sessionBusEnvironment
    = ::testing::AddGlobalTestEnvironment(new SessionBusEnvironment);
