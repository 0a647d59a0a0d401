#include "app/account/AccountRecords.h"

#include <array>

namespace {

constexpr std::array<std::pair<AccountSessionFailure, const char*>, 4> failureNames { {
    { AccountSessionFailure::browserLogin, "browserLogin" },
    { AccountSessionFailure::tokenExchange, "tokenExchange" },
    { AccountSessionFailure::accountBootstrap, "accountBootstrap" },
    { AccountSessionFailure::sessionRestore, "sessionRestore" },
} };

constexpr std::array<std::pair<AccountAccessTokenError, const char*>, 2> tokenErrorNames { {
    { AccountAccessTokenError::unavailable, "unavailable" },
    { AccountAccessTokenError::refreshFailed, "refreshFailed" },
} };

} // namespace

namespace AccountSessionFailures {

QString stringForm(AccountSessionFailure failure)
{
    for (const auto& [value, name] : failureNames) {
        if (value == failure)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<AccountSessionFailure> fromString(const QString& text)
{
    for (const auto& [value, name] : failureNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace AccountSessionFailures

namespace AccountAccessTokenErrors {

QString stringForm(AccountAccessTokenError error)
{
    for (const auto& [value, name] : tokenErrorNames) {
        if (value == error)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<AccountAccessTokenError> fromString(const QString& text)
{
    for (const auto& [value, name] : tokenErrorNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace AccountAccessTokenErrors

QString diagnosticCategory(OAuthServiceError error)
{
    switch (error) {
    case OAuthServiceError::invalidCallback:
        return QStringLiteral("invalid_callback");
    case OAuthServiceError::stateMismatch:
        return QStringLiteral("state_mismatch");
    case OAuthServiceError::authorizationCancelled:
        return QStringLiteral("authorization_cancelled");
    case OAuthServiceError::authorizationDenied:
        return QStringLiteral("authorization_denied");
    case OAuthServiceError::invalidGrant:
        return QStringLiteral("invalid_grant");
    case OAuthServiceError::rejected:
        return QStringLiteral("rejected");
    }
    return QStringLiteral("unexpected");
}
