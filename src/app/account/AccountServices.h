#pragma once

#include "app/account/AccountRecords.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The collaborators of the session controller, each reached only through these
// interfaces. Every operation answers exactly once, on the main thread, through its
// callback; an answer may come before the call returns (a refusal, a fresh token).

template <typename T> using AccountCallback = std::function<void(AccountResult<T>)>;

class OAuthServicing {
public:
    virtual ~OAuthServicing() = default;
    // One browser sign-in to its end.
    virtual void authorize(AccountCallback<OAuthTokens> done) = 0;
    // Completes the waiting sign-in from a callback address, or logs and ignores it.
    virtual void handleAuthorizationCallback(const QString& url, std::function<void()> done) = 0;
    virtual void refresh(const QString& refreshToken, AccountCallback<OAuthTokens> done) = 0;
    // Ends a waiting authorize() with authorizationCancelled.
    virtual void cancelAuthorization() = 0;
};

class AccountBootstrapServing {
public:
    virtual ~AccountBootstrapServing() = default;
    virtual void bootstrap(const QString& accessToken, AccountCallback<AccountIdentity> done) = 0;
};

class AccountProfileServing {
public:
    virtual ~AccountProfileServing() = default;
    virtual void loadProfile(const QString& accessToken, AccountCallback<AccountProfile> done) = 0;
};

// Keeps the one refresh token. A missing item is none, never an error.
class AccountCredentialStoring {
public:
    virtual ~AccountCredentialStoring() = default;
    virtual void loadRefreshToken(AccountCallback<std::optional<QString>> done) = 0;
    virtual void saveRefreshToken(const QString& token, AccountCallback<AccountNothing> done) = 0;
    virtual void deleteRefreshToken(AccountCallback<AccountNothing> done) = 0;
};

// What every online client asks for a bearer token before a request. The session
// controller's implementation fails only with AccountAccessTokenError.
class AccountAccessTokenProviding {
public:
    virtual ~AccountAccessTokenProviding() = default;
    virtual void accessToken(AccountCallback<QString> done) = 0;
};
