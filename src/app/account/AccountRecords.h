#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

// The values the account side hands around: tokens, the confirmed identity, the profile,
// the session phase and every error a sign-in, a restore or a token request can end with.

struct OAuthTokens {
    QString accessToken;
    QString refreshToken;
    std::int64_t expiresIn = 0; // seconds from receipt
    friend bool operator==(const OAuthTokens&, const OAuthTokens&) = default;
};

struct AccountProfile {
    QString email; // trimmed, never empty
    friend bool operator==(const AccountProfile&, const AccountProfile&) = default;
};

struct AccountIdentity {
    QUuid accountID;
    friend bool operator==(const AccountIdentity&, const AccountIdentity&) = default;
};

enum class AccountSessionFailure { browserLogin, tokenExchange, accountBootstrap, sessionRestore };

namespace AccountSessionFailures {
QString stringForm(AccountSessionFailure failure);
std::optional<AccountSessionFailure> fromString(const QString& text);
} // namespace AccountSessionFailures

struct AccountSessionPhase {
    enum class Kind { signedOut, restoring, signingIn, ready, failed };
    Kind kind = Kind::restoring;
    AccountIdentity identity; // meaningful for ready only
    AccountSessionFailure failure = AccountSessionFailure::browserLogin; // meaningful for failed only

    static AccountSessionPhase signedOut() { return { Kind::signedOut, {}, {} }; }
    static AccountSessionPhase restoring() { return { Kind::restoring, {}, {} }; }
    static AccountSessionPhase signingIn() { return { Kind::signingIn, {}, {} }; }
    static AccountSessionPhase ready(AccountIdentity identity) { return { Kind::ready, identity, {} }; }
    static AccountSessionPhase failed(AccountSessionFailure failure) { return { Kind::failed, {}, failure }; }

    bool isReady() const { return kind == Kind::ready; }
    friend bool operator==(const AccountSessionPhase& a, const AccountSessionPhase& b)
    {
        if (a.kind != b.kind)
            return false;
        if (a.kind == Kind::ready)
            return a.identity == b.identity;
        if (a.kind == Kind::failed)
            return a.failure == b.failure;
        return true;
    }
};

enum class AccountAccessTokenError { unavailable, refreshFailed };

namespace AccountAccessTokenErrors {
QString stringForm(AccountAccessTokenError error);
std::optional<AccountAccessTokenError> fromString(const QString& text);
} // namespace AccountAccessTokenErrors

enum class OAuthServiceError {
    invalidCallback,
    stateMismatch,
    authorizationCancelled,
    authorizationDenied,
    invalidGrant,
    rejected,
};

// The text every log line about a failed authorization carries.
QString diagnosticCategory(OAuthServiceError error);

enum class AccountBootstrapError { rejected, invalidResponse };
enum class AccountProfileError { rejected, invalidResponse };

// A request that got no HTTP answer: no connection, a refused TLS handshake, or the
// deadline passed and the request was aborted.
struct AccountTransportError {
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    bool timedOut = false;
    friend bool operator==(const AccountTransportError&, const AccountTransportError&) = default;
};

// A body that is not the JSON the answer must be.
struct AccountDecodingError {
    QString reason; // fixed English text, never the body
    friend bool operator==(const AccountDecodingError&, const AccountDecodingError&) = default;
};

// The failure of a credential store call; `status` is the store's own code (0: the call
// succeeded but its data was unusable).
struct KeychainCredentialError {
    std::int32_t status = 0;
    // The desktop has no keyring service, or its keyring is locked or refused the program.
    bool keyringUnavailable = false;
    friend bool operator==(const KeychainCredentialError&, const KeychainCredentialError&) = default;
};

// An error that is none of the above, for fakes and for anything a layer below throws.
struct AccountUnexpectedError {
    friend bool operator==(const AccountUnexpectedError&, const AccountUnexpectedError&) = default;
};

using AccountError
    = std::variant<OAuthServiceError, AccountBootstrapError, AccountProfileError, AccountTransportError,
        AccountDecodingError, KeychainCredentialError, AccountAccessTokenError, AccountUnexpectedError>;

template <typename E> const E* accountErrorAs(const AccountError& error) { return std::get_if<E>(&error); }

// The outcome of an asynchronous account call: a value or an error.
template <typename T> class AccountResult {
public:
    AccountResult(T value)
        : m_value(std::move(value))
    {
    }
    AccountResult(AccountError error)
        : m_value(std::move(error))
    {
    }
    template <typename E>
    requires std::is_constructible_v<AccountError, E> &&(!std::is_same_v<std::decay_t<E>, T>)AccountResult(
        E error)
        : m_value(AccountError(std::move(error)))
    {
    }

    bool hasValue() const { return m_value.index() == 0; }
    explicit operator bool() const { return hasValue(); }
    const T& value() const { return std::get<0>(m_value); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    const AccountError& error() const { return std::get<1>(m_value); }

private:
    std::variant<T, AccountError> m_value;
};

struct AccountNothing {
    friend bool operator==(const AccountNothing&, const AccountNothing&) = default;
};
using AccountStatus = AccountResult<AccountNothing>;
