#include "platform/linux/keychain/SecretServiceItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qt6keychain/keychain.h>

namespace {

template <typename Job> Job* prepared(const QString& service, const QString& key)
{
    auto* job = new Job(service);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    return job;
}

const QString secretsService = QStringLiteral("org.freedesktop.secrets");

// Calls `method` and hands its reply to `then` on the main thread; no reply is an error reply.
void callAsync(const QDBusMessage& message, std::function<void(const QDBusMessage&)> then)
{
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, 2000));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [then = std::move(then)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            then(w->reply());
        });
}

// A locked keyring answers a lookup as if nothing were stored once nobody can unlock it.
// Whether the default collection is locked tells the two apart: true when it is locked,
// false when it is not or the desktop's service does not say.
void defaultCollectionIsLocked(std::function<void(bool)> done)
{
    QDBusMessage alias
        = QDBusMessage::createMethodCall(secretsService, QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    callAsync(alias, [done = std::move(done)](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return done(false);
        const QString path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        if (path.isEmpty() || path == QLatin1String("/"))
            return done(false);
        QDBusMessage get = QDBusMessage::createMethodCall(
            secretsService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        callAsync(get, [done](const QDBusMessage& answer) {
            if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
                return done(false);
            done(answer.arguments().constFirst().value<QDBusVariant>().variant().toBool());
        });
    });
}

} // namespace

SecretServiceItem::SecretServiceItem(QString service, QString key)
    : m_service(std::move(service))
    , m_key(std::move(key))
{
}

void SecretServiceItem::read(std::function<void(ReadAnswer)> done) const
{
    auto* job = prepared<QKeychain::ReadPasswordJob>(m_service, m_key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        ReadAnswer answer;
        answer.status = int(read->error());
        if (answer.status == success)
            answer.data = read->binaryData();
        if (answer.status != entryNotFound)
            return done(answer);
        defaultCollectionIsLocked([done](bool locked) {
            done(ReadAnswer { locked ? int(QKeychain::AccessDenied) : entryNotFound, {} });
        });
    });
    job->start();
}

void SecretServiceItem::write(const QByteArray& data, std::function<void(int status)> done) const
{
    auto* job = prepared<QKeychain::WritePasswordJob>(m_service, m_key);
    job->setBinaryData(data);
    QObject::connect(job, &QKeychain::Job::finished,
        [done = std::move(done)](QKeychain::Job* finished) { done(int(finished->error())); });
    job->start();
}

void SecretServiceItem::remove(std::function<void(int status)> done) const
{
    auto* job = prepared<QKeychain::DeletePasswordJob>(m_service, m_key);
    QObject::connect(job, &QKeychain::Job::finished,
        [done = std::move(done)](QKeychain::Job* finished) { done(int(finished->error())); });
    job->start();
}

void SecretServiceItem::keyringUnavailable(int status, std::function<void(bool)> done)
{
    // QtKeychain: 3 access denied by the user, 4 access denied, 5 no backend, 6 not implemented.
    if (status >= 3 && status <= 6)
        return done(true);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return done(true);
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner << secretsService;
    callAsync(owner, [done = std::move(done)](const QDBusMessage& reply) {
        const bool running = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().constFirst().toBool();
        if (!running) {
            QDBusMessage activatable = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                QStringLiteral("ListActivatableNames"));
            callAsync(activatable, [done](const QDBusMessage& names) {
                const bool startable = names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty()
                    && names.arguments().constFirst().toStringList().contains(secretsService);
                if (!startable)
                    return done(true);
                defaultCollectionIsLocked(done);
            });
            return;
        }
        defaultCollectionIsLocked(done);
    });
}
