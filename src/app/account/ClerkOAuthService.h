#pragma once

#include "app/account/AccountServices.h"
#include "app/account/OAuthPKCE.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

struct ClerkOAuthConfiguration {
    QString clientID;
    QUrl authorizeURL;
    QUrl loginBridgeURL;
    QUrl tokenURL;
    QString redirectURI;
    QStringList scopes;
    friend bool operator==(const ClerkOAuthConfiguration&, const ClerkOAuthConfiguration&) = default;
};

// The decoded success answer of the token endpoint.
struct TokenResponse {
    QString accessToken;
    std::optional<QString> refreshToken;
    std::int64_t expiresIn = 0;
    friend bool operator==(const TokenResponse&, const TokenResponse&) = default;
};

// Sign-in with the authorization-code grant and PKCE through the user's browser, and the
// refresh-token grant. It holds no tokens, only the one authorization that waits for its
// callback. Main thread only.
class ClerkOAuthService : public OAuthServicing {
public:
    // Opens an address outside the program; answers whether it could.
    using URLOpener = std::function<bool(const QUrl&)>;
    using FormFields = std::vector<std::pair<QString, QString>>;

    static constexpr int tokenDeadlineMilliseconds = 60000;

    ClerkOAuthService(ClerkOAuthConfiguration configuration, QNetworkAccessManager& session,
        URLOpener openExternalURL, SecureRandomBytes random = systemRandomBytes,
        int deadlineMilliseconds = tokenDeadlineMilliseconds);

    void authorize(AccountCallback<OAuthTokens> done) override;
    void handleAuthorizationCallback(const QString& url, std::function<void()> done) override;
    void refresh(const QString& refreshToken, AccountCallback<OAuthTokens> done) override;
    void cancelAuthorization() override;

    bool hasPendingAuthorization() const { return m_pending.has_value(); }

    // The desktop's handler for the address (the default browser for https).
    static bool openWithDesktop(const QUrl& url);

    static AccountResult<QUrl> authorizationURL(
        const ClerkOAuthConfiguration& configuration, const OAuthPKCE& pkce, const QString& state);
    static bool callbackHasState(const QString& url, const QString& state);
    // Fields sorted by name, encoded as one query text.
    static QByteArray formBody(FormFields fields);
    static AccountResult<TokenResponse> decodeTokenResponse(const QByteArray& body);

private:
    struct PendingAuthorization {
        QString state;
        QString verifier;
        AccountCallback<OAuthTokens> continuation;
    };

    void exchangeToken(const FormFields& fields, AccountCallback<TokenResponse> done);

    ClerkOAuthConfiguration m_configuration;
    QNetworkAccessManager& m_session;
    URLOpener m_openExternalURL;
    SecureRandomBytes m_random;
    int m_deadlineMilliseconds;
    std::optional<PendingAuthorization> m_pending;
};
