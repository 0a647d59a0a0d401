#include "app/agent/CodexCompletionChannel.h"

#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* instanceServiceName = "app.pallamo.Pallamo";

std::optional<QString> executableOf(const QByteArray& procLink)
{
    char buffer[4096] {};
    const ssize_t n = ::readlink(procLink.constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::nullopt;
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
    // A program replaced while it runs reads with this suffix.
    if (path.endsWith(QStringLiteral(" (deleted)")))
        path.chop(10);
    return path;
}

std::optional<uint> askBus(const QDBusConnection& connection, const char* method, const QString& sender)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QLatin1String(method));
    call << sender;
    const QDBusMessage reply = connection.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint value = reply.arguments().first().toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

} // namespace

namespace CodexCompletionChannel {

std::optional<QString> sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // An autolaunch address would start a bus; the hook never does.
    if (!address.isEmpty() && !address.contains(QStringLiteral("autolaunch:")))
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return std::nullopt;
    const QString socket = runtime + QStringLiteral("/bus");
    struct stat info { };
    if (::stat(QFile::encodeName(socket).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return std::nullopt;
    return QStringLiteral("unix:path=") + socket;
}

bool send(const QString& busAddress, const QString& notificationName, const QByteArray& json)
{
    const QString connectionName = QStringLiteral("pallamo-codex-hook");
    bool answered = false;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(busAddress, connectionName);
        if (connection.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(instanceServiceName),
                QLatin1String(objectPath), QLatin1String(interfaceName), QStringLiteral("Deliver"));
            // A closed application stays closed: the bus must not start it.
            call.setAutoStartService(false);
            call << notificationName << QString::fromUtf8(json);
            const QDBusMessage reply = connection.call(call, QDBus::Block, sendTimeoutMs);
            answered = reply.type() == QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return answered;
}

} // namespace CodexCompletionChannel

CodexCompletionReceiver::CodexCompletionReceiver(QString notificationName, Handler handler, QObject* parent)
    : QObject(parent)
    , m_notificationName(std::move(notificationName))
    , m_handler(std::move(handler))
    , m_callerCheck(&CodexCompletionReceiver::isThisProgram)
{
}

bool CodexCompletionReceiver::registerOn(QDBusConnection connection)
{
    if (m_registered)
        return true;
    if (!connection.isConnected())
        return false;
    m_connection = connection;
    m_registered = connection.registerObject(
        QLatin1String(CodexCompletionChannel::objectPath), this, QDBusConnection::ExportScriptableSlots);
    return m_registered;
}

void CodexCompletionReceiver::unregister()
{
    if (!m_registered)
        return;
    m_connection.unregisterObject(QLatin1String(CodexCompletionChannel::objectPath));
    m_registered = false;
}

bool CodexCompletionReceiver::isThisProgram(unsigned int uid, unsigned int pid)
{
    if (uid != static_cast<unsigned int>(::getuid()) || pid == 0)
        return false;
    const std::optional<QString> caller = executableOf("/proc/" + QByteArray::number(pid) + "/exe");
    const std::optional<QString> self = executableOf("/proc/self/exe");
    return caller && self && *caller == *self;
}

void CodexCompletionReceiver::Deliver(const QString& notificationName, const QString& json)
{
    if (calledFromDBus()) {
        const QString sender = message().service();
        const std::optional<uint> uid = askBus(m_connection, "GetConnectionUnixUser", sender);
        const std::optional<uint> pid = askBus(m_connection, "GetConnectionUnixProcessID", sender);
        if (!uid || !pid || !m_callerCheck || !m_callerCheck(*uid, *pid)) {
            sendErrorReply(
                QStringLiteral("app.pallamo.Pallamo.Error.Refused"), QStringLiteral("caller refused"));
            return;
        }
    }
    if (notificationName != m_notificationName)
        return;
    const QByteArray bytes = json.toUtf8();
    if (bytes.size() > CodexCompletionChannel::maximumPayloadBytes)
        return;
    if (m_handler)
        m_handler(bytes);
}

#include "moc_CodexCompletionChannel.cpp"
