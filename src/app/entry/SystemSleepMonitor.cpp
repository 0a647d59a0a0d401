#include "app/entry/SystemSleepMonitor.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSystemSleep, "app.pallamo.system-sleep")

namespace {
const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString prepareForSleep = QStringLiteral("PrepareForSleep");
} // namespace

SystemSleepMonitor::SystemSleepMonitor(Handler onSleep, Handler onWake, QObject* parent)
    : QObject(parent)
    , m_onSleep(std::move(onSleep))
    , m_onWake(std::move(onWake))
{
}

SystemSleepMonitor::~SystemSleepMonitor()
{
    stop();
}

bool SystemSleepMonitor::start(QDBusConnection connection)
{
    if (m_listening)
        return true;
    if (!connection.isConnected()) {
        qCInfo(lcSystemSleep, "sleep and wake not observed reason=no_system_bus");
        return false;
    }
    m_connection = connection;
    m_listening = connection.connect(
        login1Service, login1Path, login1Manager, prepareForSleep, this, SLOT(handlePrepareForSleep(bool)));
    if (!m_listening)
        qCInfo(lcSystemSleep, "sleep and wake not observed reason=subscribe_failed");
    return m_listening;
}

void SystemSleepMonitor::stop()
{
    if (!m_listening)
        return;
    m_connection.disconnect(
        login1Service, login1Path, login1Manager, prepareForSleep, this, SLOT(handlePrepareForSleep(bool)));
    m_listening = false;
}

void SystemSleepMonitor::handlePrepareForSleep(bool start)
{
    const Handler& handler = start ? m_onSleep : m_onWake;
    if (handler)
        handler();
}
