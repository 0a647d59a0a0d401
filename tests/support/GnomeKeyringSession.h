#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// A secret as the Secret Service carries it (oayays): its session, parameters, value and type.
struct GnomeKeyringSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
Q_DECLARE_METATYPE(GnomeKeyringSecret)

inline QDBusArgument& operator<<(QDBusArgument& argument, const GnomeKeyringSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, GnomeKeyringSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// A Secret Service of the test's own: gnome-keyring-daemon on the session bus the process
// already uses, keeping its keyrings in a temporary home, its login keyring unlocked with
// an empty password. Stopped by its pid.
class GnomeKeyringSession {
public:
    static constexpr const char* serviceName = "org.freedesktop.secrets";

    ~GnomeKeyringSession() { stop(); }

    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (program.isEmpty() || !m_home.isValid())
            return false;
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(
            m_home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The unlock prompter is started by the bus, not by the daemon: on a test display it
        // would wait for a person; without one a locked keyring answers at once.
        QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("UpdateActivationEnvironment"));
        qDBusRegisterMetaType<QMap<QString, QString>>();
        update << QVariant::fromValue(QMap<QString, QString> {
            { QStringLiteral("DISPLAY"), QString() }, { QStringLiteral("WAYLAND_DISPLAY"), QString() } });
        QDBusConnection::sessionBus().call(update, QDBus::Block, 2000);
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessEnvironment(environment);
        m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon->start(program,
            { QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                QStringLiteral("--components=secrets") });
        if (!m_daemon->waitForStarted(5000))
            return false;
        // An empty password: one line with nothing on it.
        m_daemon->write("\n");
        m_daemon->waitForBytesWritten(2000);
        m_daemon->closeWriteChannel();
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QString::fromLatin1(serviceName)))
                return true;
            if (m_daemon->state() == QProcess::NotRunning) {
                qWarning("gnome-keyring-daemon ended: %d %s", m_daemon->exitCode(),
                    m_daemon->readAllStandardOutput().constData());
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return false;
    }

    void stop()
    {
        if (!m_daemon)
            return;
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(3000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(2000);
        }
        m_daemon.reset();
        // The name leaves the bus a moment after the process.
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()
            && QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QString::fromLatin1(serviceName)))
            QThread::msleep(20);
    }

    QString home() const { return m_home.path(); }

    // Stores `value` in the login keyring under `attributes` through the Secret Service's own
    // calls (no client library, which may keep a session of an earlier daemon); false on any
    // error.
    static bool store(const QMap<QString, QString>& attributes, const QByteArray& value)
    {
        qDBusRegisterMetaType<GnomeKeyringSecret>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage open = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
            QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
            QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = bus.call(open, QDBus::Block, 5000);
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
            return false;
        const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
        QDBusMessage create = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
            QStringLiteral("/org/freedesktop/secrets/collection/login"),
            QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("CreateItem"));
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("test secret"));
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes));
        create << properties
               << QVariant::fromValue(GnomeKeyringSecret { session, QByteArray(), value, QStringLiteral("text/plain") })
               << true;
        const QDBusMessage created = bus.call(create, QDBus::Block, 5000);
        return created.type() == QDBusMessage::ReplyMessage && !created.arguments().isEmpty()
            && created.arguments().at(0).value<QDBusObjectPath>().path() != QLatin1String("/");
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_daemon;
};
