#pragma once

// A stand-in for the GNOME Shell on a private bus: its version, what it knows of our
// extension and the extension's answer. Shared by the source's tests and its benchmark.

#include "platform/linux/wayland/GnomeShellExtensionSource.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

namespace GnomeShellStandIn {

// Processes events until `condition` holds, up to `timeoutMs`.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline QByteArray focusAnswer(const QString& title, bool overview = false)
{
    return QStringLiteral(
        R"({"overview":%1,"window":{"title":"%2","wm_class":"org.example.Notes",)"
        R"("wm_class_instance":"notes","sandboxed_app_id":"","pid":4242,"client_type":"wayland",)"
        R"("app_id":"org.example.Notes.desktop","app_name":"Notes"}})")
        .arg(overview ? QStringLiteral("true") : QStringLiteral("false"), title)
        .toUtf8();
}

// The Shell's side of the conversation.
class FakeShell : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QMutexLocker lock(&m_mutex);
        const QString member = message.member();
        if (message.path() == QLatin1String("/org/gnome/Shell")) {
            if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")
                && member == QLatin1String("Get"))
                return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_version))));
            if (member == QLatin1String("GetExtensionInfo"))
                return connection.send(message.createReply(QVariant::fromValue(m_extensionInfo)));
            if (member == QLatin1String("EnableExtension")) {
                ++enableCalls;
                return connection.send(message.createReply(false));
            }
        }
        // Mutter's idle monitor lives in the same process.
        if (member == QLatin1String("GetIdletime"))
            return connection.send(message.createReply(QVariant::fromValue(qulonglong(1500))));
        if (message.path() == QLatin1String(GnomeShellExtensionSource::objectPath)
            && member == QLatin1String("Get") && m_focus) {
            ++focusAnswers;
            return connection.send(message.createReply(QString::fromUtf8(*m_focus)));
        }
        return connection.send(
            message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("no such object")));
    }

    void setVersion(const QString& version)
    {
        QMutexLocker lock(&m_mutex);
        m_version = version;
    }
    void setRunning(bool running)
    {
        QMutexLocker lock(&m_mutex);
        m_extensionInfo = running ? QVariantMap { { QStringLiteral("state"), 1.0 } } : QVariantMap {};
    }
    void setFocus(std::optional<QByteArray> focus)
    {
        QMutexLocker lock(&m_mutex);
        m_focus = std::move(focus);
    }

    std::atomic<int> enableCalls { 0 };
    std::atomic<int> focusAnswers { 0 }; // Get calls the extension answered

private:
    QMutex m_mutex;
    QString m_version = QStringLiteral("43.9");
    QVariantMap m_extensionInfo;
    std::optional<QByteArray> m_focus;
};

inline void sendChanged(QDBusConnection& from, const QByteArray& answer)
{
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(GnomeShellExtensionSource::objectPath),
        QLatin1String(GnomeShellExtensionSource::interfaceName), QStringLiteral("Changed"));
    signal << QString::fromUtf8(answer);
    from.send(signal);
}

// A dbus-daemon of its own in a temporary folder; stopped with this object.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_root.isValid())
            return;
        // The daemon prints its address once it listens; the socket file exists a moment
        // earlier, when a connection is still refused. Slow to come on a loaded machine.
        const QString socket = m_root.filePath(QStringLiteral("bus"));
        m_daemon.start(daemon,
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(30000))
            return;
        QByteArray printed;
        while (!printed.contains('\n') && m_daemon.waitForReadyRead(30000))
            printed += m_daemon.readAllStandardOutput();
        if (printed.contains('\n'))
            m_address = QStringLiteral("unix:path=") + socket;
    }

    ~PrivateBus()
    {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(2000))
                m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }

    bool isUp() const { return !m_address.isEmpty(); }
    QString folder() const { return m_root.path(); }

    // Names are made unique: a name still held from an earlier bus would give that bus.
    QDBusConnection connection(const QString& name)
    {
        static std::atomic<int> made { 0 };
        const QString unique = name + QLatin1Char('-') + QString::number(++made);
        m_connections.append(unique);
        return QDBusConnection::connectToBus(m_address, unique);
    }

    // A Shell on its own connection, as the real one owns the name.
    QDBusConnection startShell(const QString& name, FakeShell& shell)
    {
        QDBusConnection bus = connection(name);
        bus.registerVirtualObject(QStringLiteral("/"), &shell, QDBusConnection::SubPath);
        bus.registerService(QStringLiteral("org.gnome.Shell"));
        return bus;
    }

private:
    QTemporaryDir m_root;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace GnomeShellStandIn
