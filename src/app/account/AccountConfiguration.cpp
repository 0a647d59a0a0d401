#include "app/account/AccountConfiguration.h"

#include "app/account/AccountBuildValues.h"

namespace {

// A host name with an optional port, and nothing else.
std::optional<QUrl> httpsRoot(const QString& host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty() || trimmed != host)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c.isSpace())
            return std::nullopt;
    }
    const QUrl url(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

QUrl withPath(QUrl root, const QString& path)
{
    root.setPath(path);
    return root;
}

} // namespace

std::optional<AccountConfiguration> AccountConfiguration::fromSettings(
    const QString& clientID, const QString& providerHost, const QString& webHost, const QString& backendHost)
{
    if (clientID.isEmpty() || clientID.trimmed() != clientID)
        return std::nullopt;
    const std::optional<QUrl> provider = httpsRoot(providerHost);
    const std::optional<QUrl> web = httpsRoot(webHost);
    const std::optional<QUrl> backend = httpsRoot(backendHost);
    if (!provider || !web || !backend)
        return std::nullopt;
    AccountConfiguration configuration;
    configuration.oauth.clientID = clientID;
    configuration.oauth.authorizeURL = withPath(*provider, QStringLiteral("/oauth/authorize"));
    configuration.oauth.loginBridgeURL = withPath(*web, QStringLiteral("/login/"));
    configuration.oauth.tokenURL = withPath(*provider, QStringLiteral("/oauth/token"));
    configuration.oauth.redirectURI = QString::fromLatin1(redirectURI);
    configuration.oauth.scopes
        = { QStringLiteral("profile"), QStringLiteral("email"), QStringLiteral("offline_access") };
    configuration.userInfoURL = withPath(*provider, QStringLiteral("/oauth/userinfo"));
    configuration.bootstrapURL = withPath(*backend, QStringLiteral("/functions/v1/account-bootstrap"));
    return configuration;
}

const std::optional<AccountConfiguration>& AccountConfiguration::live()
{
    static const std::optional<AccountConfiguration> configuration = fromSettings(
        QStringLiteral(PALLAMO_ACCOUNT_CLIENT_ID), QStringLiteral(PALLAMO_ACCOUNT_PROVIDER_HOST),
        QStringLiteral(PALLAMO_ACCOUNT_WEB_HOST), QStringLiteral(PALLAMO_ACCOUNT_BACKEND_HOST));
    return configuration;
}
