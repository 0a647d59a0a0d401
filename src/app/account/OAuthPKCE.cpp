#include "app/account/OAuthPKCE.h"

#include "app/account/OAuthQuery.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>

#include <vector>

std::optional<QByteArray> systemRandomBytes(int count)
{
    if (count < 0)
        return std::nullopt;
    // The system generator reads the kernel's source.
    std::vector<quint32> words(std::size_t(count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), count);
}

QString base64URL(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

AccountResult<OAuthPKCE> OAuthPKCE::make(int byteCount, const SecureRandomBytes& random)
{
    if (!random)
        return OAuthServiceError::rejected;
    std::optional<QByteArray> bytes;
    try {
        bytes = random(byteCount);
    } catch (...) {
        return OAuthServiceError::rejected;
    }
    if (!bytes || bytes->size() != byteCount)
        return OAuthServiceError::rejected;
    return make(*bytes);
}

OAuthPKCE OAuthPKCE::make(const QByteArray& bytes)
{
    OAuthPKCE pkce;
    pkce.verifier = base64URL(bytes);
    pkce.challenge = base64URL(QCryptographicHash::hash(pkce.verifier.toUtf8(), QCryptographicHash::Sha256));
    return pkce;
}

namespace OAuthCallbackParser {

AccountResult<QString> authorizationCode(const QString& address, const QString& expectedState)
{
    if (!OAuthQuery::isRedirectAddress(address))
        return OAuthServiceError::invalidCallback;
    const OAuthQuery::Items items = OAuthQuery::firstItems(QUrl(address));
    if (const auto error = items.find(QStringLiteral("error")); error != items.end()) {
        if (error->second == QLatin1String("access_denied"))
            return OAuthServiceError::authorizationDenied;
        return OAuthServiceError::rejected;
    }
    const auto state = items.find(QStringLiteral("state"));
    if (state == items.end() || state->second != expectedState)
        return OAuthServiceError::stateMismatch;
    const auto code = items.find(QStringLiteral("code"));
    if (code == items.end() || code->second.isEmpty())
        return OAuthServiceError::invalidCallback;
    return code->second;
}

} // namespace OAuthCallbackParser
