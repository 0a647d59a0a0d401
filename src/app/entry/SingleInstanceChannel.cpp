#include "app/entry/SingleInstanceChannel.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcSingleInstance, "app.pallamo.single-instance")

SingleInstanceChannel::SingleInstanceChannel(QObject* parent)
    : QObject(parent)
{
}

QString SingleInstanceChannel::noAnswerMessage()
{
    return QStringLiteral("Pallamo is already running but did not answer within 2 seconds; not starting a second "
                          "instance.");
}

SingleInstanceChannel::Claim SingleInstanceChannel::claim(
    QDBusConnection connection, const QStringList& arguments, const QString& activationToken)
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

    QDBusMessage call = QDBusMessage::createMethodCall(
        name, QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), QStringLiteral("HandleLaunch"));
    call << arguments << activationToken;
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
    // was opened to others.
    if (!callerIsThisUser()) {
        qCWarning(lcSingleInstance, "arguments refused reason=other_user");
        return;
    }
    qCInfo(lcSingleInstance, "later launch arguments count=%lld", static_cast<long long>(arguments.size()));
    if (m_handler)
        m_handler(arguments, activationToken);
}
