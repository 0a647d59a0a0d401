#include "app/account/KeychainAccountCredentialStore.h"

#include <QStringDecoder>

KeychainAccountCredentialStore::KeychainAccountCredentialStore(QString service, QString account)
    : m_item(std::move(service), std::move(account))
{
}

std::optional<QString> KeychainAccountCredentialStore::decodedToken(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

namespace {

// The error of a failed call, with whether the keyring itself is missing or locked.
template <typename T> void failed(int status, const AccountCallback<T>& done)
{
    SecretServiceItem::keyringUnavailable(
        status, [status, done](bool unavailable) { done(KeychainCredentialError { status, unavailable }); });
}

} // namespace

void KeychainAccountCredentialStore::loadRefreshToken(AccountCallback<std::optional<QString>> done)
{
    m_item.read([done = std::move(done)](SecretServiceItem::ReadAnswer answer) {
        if (answer.status == SecretServiceItem::entryNotFound) {
            done(std::optional<QString>());
            return;
        }
        if (answer.status != SecretServiceItem::success) {
            failed(answer.status, done);
            return;
        }
        const std::optional<QString> token = decodedToken(answer.data);
        if (!token) {
            done(KeychainCredentialError { 0 });
            return;
        }
        done(token);
    });
}

void KeychainAccountCredentialStore::saveRefreshToken(
    const QString& token, AccountCallback<AccountNothing> done)
{
    m_item.write(token.toUtf8(), [done = std::move(done)](int status) {
        if (status == SecretServiceItem::success)
            done(AccountNothing {});
        else
            failed(status, done);
    });
}

void KeychainAccountCredentialStore::deleteRefreshToken(AccountCallback<AccountNothing> done)
{
    m_item.remove([done = std::move(done)](int status) {
        if (status == SecretServiceItem::success || status == SecretServiceItem::entryNotFound)
            done(AccountNothing {});
        else
            done(KeychainCredentialError { status });
    });
}
