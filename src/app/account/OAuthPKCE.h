#pragma once

#include "app/account/AccountRecords.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Where secure random bytes come from: the requested number of bytes, or none when the
// source fails. The program passes systemRandomBytes; tests pass their own.
using SecureRandomBytes = std::function<std::optional<QByteArray>(int count)>;
std::optional<QByteArray> systemRandomBytes(int count);

// A PKCE proof key (S256): the verifier is kept, the challenge travels.
struct OAuthPKCE {
    QString verifier; // unpadded base64url of the random bytes
    QString challenge; // unpadded base64url of SHA-256 of the verifier's UTF-8 bytes

    static AccountResult<OAuthPKCE> make(int byteCount, const SecureRandomBytes& random);
    static OAuthPKCE make(const QByteArray& bytes);

    friend bool operator==(const OAuthPKCE&, const OAuthPKCE&) = default;
};

// Unpadded base64url (the URL-safe alphabet, no "=").
QString base64URL(const QByteArray& bytes);

// Reads the authorization code out of the redirect address.
namespace OAuthCallbackParser {
AccountResult<QString> authorizationCode(const QString& address, const QString& expectedState);
} // namespace OAuthCallbackParser
