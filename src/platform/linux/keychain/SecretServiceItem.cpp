#include "platform/linux/keychain/SecretServiceItem.h"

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
        done(answer);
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
