#include "app/entry/SingleInstanceChannel.h"

#include "app/entry/LaunchHandoff.h"
#include "platform/linux/PrivateFolder.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcSingleInstance, "app.pallamo.single-instance")

SingleInstanceChannel::SingleInstanceChannel(QObject* parent)
    : QObject(parent)
{
}

QString SingleInstanceChannel::noAnswerMessage(bool kept)
{
    if (kept)
        return QStringLiteral("Pallamo 已在运行，但 2 秒内没有响应。这次打开的内容已保留，Pallamo 恢复响应后会处理它。");
    return QStringLiteral("Pallamo 已在运行，但 2 秒内没有响应，这次打开的内容没有送达。请等 Pallamo 恢复响应后再打开一次；"
                          "如果是在登录，请重新登录。");
}

SingleInstanceChannel::Claim SingleInstanceChannel::claim(
    QDBusConnection connection, const QStringList& arguments, const QString& activationToken, const QString& launchId)
{
    m_connection = connection;
    if (!connection.isConnected()) {
        qCWarning(lcSingleInstance, "single instance not checked reason=no_session_bus");
        return { Outcome::startedAlone, QStringLiteral("no session bus") };
    }
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus) {
        qCWarning(lcSingleInstance, "single instance not checked reason=no_bus_interface");
        return { Outcome::startedAlone, QStringLiteral("no bus interface") };
    }

    const QString name = QString::fromLatin1(serviceName);
    // Export first, so a launch that finds the name already finds the method too.
    if (!connection.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcSingleInstance, "single instance not checked reason=object_not_exported");
        return { Outcome::startedAlone, QStringLiteral("object not exported") };
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered
        = bus->registerService(name, QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    if (registered.isValid() && registered.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        qCInfo(lcSingleInstance, "single instance owner");
        return { Outcome::primary, {} };
    }
    connection.unregisterObject(QString::fromLatin1(objectPath));
    if (!registered.isValid()) {
        qCWarning(lcSingleInstance, "single instance not checked reason=register_failed");
        return { Outcome::startedAlone, registered.error().message() };
    }

    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), launchId.isEmpty() ? QStringLiteral("HandleLaunch") : QStringLiteral("HandleNamedLaunch"));
    call << arguments << activationToken;
    if (!launchId.isEmpty())
        call << launchId;
    const QDBusMessage reply = connection.call(call, QDBus::Block, answerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        qCInfo(lcSingleInstance, "arguments handed to running instance count=%lld",
            static_cast<long long>(arguments.size()));
        return { Outcome::handedOver, {} };
    }
    qCWarning(lcSingleInstance, "running instance did not answer error=%s", qPrintable(reply.errorName()));
    return { Outcome::noAnswer, reply.errorName() };
}

bool SingleInstanceChannel::callerIsThisUser() const
{
    if (!calledFromDBus())
        return true; // a direct call inside this process
    const QDBusMessage& message = this->message();
    QDBusConnectionInterface* bus = m_connection.interface();
    if (!bus)
        return false;
    const QDBusReply<uint> uid = bus->serviceUid(message.service());
    return uid.isValid() && uid.value() == static_cast<uint>(::getuid());
}

void SingleInstanceChannel::HandleArguments(const QStringList& arguments)
{
    HandleLaunch(arguments, {});
}

void SingleInstanceChannel::HandleLaunch(const QStringList& arguments, const QString& activationToken)
{
    // The session bus is the user's own; the check keeps that true on a bus whose policy
    // was opened to others. A caller that has gone cannot be checked: its launch, when it was
    // kept, comes from the hand-off folder instead.
    if (!callerIsThisUser()) {
        qCWarning(lcSingleInstance, "arguments refused reason=other_user");
        takeKept();
        return;
    }
    hand(arguments, activationToken);
    takeKept();
}

void SingleInstanceChannel::HandleNamedLaunch(
    const QStringList& arguments, const QString& activationToken, const QString& launchId)
{
    if (!callerIsThisUser()) {
        qCWarning(lcSingleInstance, "arguments refused reason=other_user");
        takeKept();
        return;
    }
    if (!m_handledLaunches.contains(launchId)) {
        m_handledLaunches.insert(launchId);
        hand(arguments, activationToken);
    }
    takeKept();
}

void SingleInstanceChannel::hand(const QStringList& arguments, const QString& activationToken)
{
    qCInfo(lcSingleInstance, "later launch arguments count=%lld", static_cast<long long>(arguments.size()));
    if (m_handler)
        m_handler(arguments, activationToken);
}

void SingleInstanceChannel::takeKeptLaunches(const QString& folder, std::function<QDateTime()> clock)
{
    m_keptFolder = folder;
    m_clock = std::move(clock);
    // The folder is made now, so that the watch holds from the start.
    if (!PrivateFolder::prepare(QFileInfo(folder).absolutePath()) || !PrivateFolder::prepare(folder)) {
        qCWarning(lcSingleInstance, "kept launches not watched reason=folder_not_private");
        m_keptFolder.clear();
        return;
    }
    delete m_watcher;
    m_watcher = new QFileSystemWatcher({ folder }, this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { takeKept(); });
    QTimer::singleShot(0, this, [this] { takeKept(); });
}

void SingleInstanceChannel::takeKept()
{
    if (m_keptFolder.isEmpty() || !m_clock)
        return;
    for (const LaunchHandoff::Launch& launch : LaunchHandoff::takeAll(m_keptFolder, m_clock())) {
        if (m_handledLaunches.contains(launch.id))
            continue;
        m_handledLaunches.insert(launch.id);
        qCInfo(lcSingleInstance, "kept launch taken");
        hand(launch.arguments, launch.activationToken);
    }
}
