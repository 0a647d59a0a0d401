#include "app/account/ClerkOAuthService.h"

#include "app/account/AccountHttp.h"
#include "app/account/AccountJson.h"
#include "app/account/AccountLogging.h"
#include "app/account/OAuthQuery.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>

ClerkOAuthService::ClerkOAuthService(ClerkOAuthConfiguration configuration, QNetworkAccessManager& session,
    URLOpener openExternalURL, SecureRandomBytes random, int deadlineMilliseconds)
    : m_configuration(std::move(configuration))
    , m_session(session)
    , m_openExternalURL(std::move(openExternalURL))
    , m_random(std::move(random))
    , m_deadlineMilliseconds(deadlineMilliseconds)
{
}

bool ClerkOAuthService::openWithDesktop(const QUrl& url)
{
    // Platform plugins without desktop services (offscreen, minimal) would write the
    // address, state and challenge included, to the log: they go to the desktop's opener
    // directly, the address as one argument, never through a shell.
    const bool hasDesktopServices = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
    if (hasDesktopServices && QDesktopServices::openUrl(url))
        return true;
    return QProcess::startDetached(QStringLiteral("xdg-open"), { QString::fromLatin1(url.toEncoded()) });
}

void ClerkOAuthService::authorize(AccountCallback<OAuthTokens> done)
{
    if (m_pending) {
        done(OAuthServiceError::rejected);
        return;
    }
    const AccountResult<OAuthPKCE> pkce = OAuthPKCE::make(32, m_random);
    const AccountResult<OAuthPKCE> state = OAuthPKCE::make(24, m_random);
    if (!pkce || !state) {
        done(OAuthServiceError::rejected);
        return;
    }
    const AccountResult<QUrl> address = authorizationURL(m_configuration, *pkce, state->verifier);
    if (!address) {
        done(OAuthServiceError::rejected);
        return;
    }
    m_pending = PendingAuthorization { state->verifier, pkce->verifier, std::move(done) };
    bool opened = false;
    try {
        opened = m_openExternalURL && m_openExternalURL(*address);
    } catch (...) {
        opened = false;
    }
    if (opened) {
        qCInfo(accountAuthenticationLog, "browser_authorization_opened");
        return;
    }
    AccountCallback<OAuthTokens> continuation = std::move(m_pending->continuation);
    m_pending.reset();
    qCCritical(accountAuthenticationLog, "browser_authorization_open_failed");
    continuation(OAuthServiceError::rejected);
}

void ClerkOAuthService::handleAuthorizationCallback(const QString& url, std::function<void()> done)
{
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (!m_pending) {
        qCCritical(accountAuthenticationLog, "callback_url_ignored_without_pending_authorization");
        finish();
        return;
    }
    if (!callbackHasState(url, m_pending->state)) {
        qCCritical(accountAuthenticationLog, "callback_url_ignored_with_unexpected_state");
        finish();
        return;
    }
    PendingAuthorization pending = std::move(*m_pending);
    m_pending.reset();
    qCInfo(accountAuthenticationLog, "callback_url_received_with_pending_authorization");

    auto fail = [](const AccountCallback<OAuthTokens>& continuation, const AccountError& error) {
        const OAuthServiceError* oauth = accountErrorAs<OAuthServiceError>(error);
        const QString category = oauth ? diagnosticCategory(*oauth) : QStringLiteral("unexpected");
        qCCritical(accountAuthenticationLog, "callback_processing_failed category=%s", qPrintable(category));
        continuation(error);
    };
    const AccountResult<QString> code = OAuthCallbackParser::authorizationCode(url, pending.state);
    if (!code) {
        fail(pending.continuation, code.error());
        finish();
        return;
    }
    const FormFields fields {
        { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
        { QStringLiteral("client_id"), m_configuration.clientID },
        { QStringLiteral("code"), *code },
        { QStringLiteral("redirect_uri"), m_configuration.redirectURI },
        { QStringLiteral("code_verifier"), pending.verifier },
    };
    exchangeToken(fields,
        [continuation = std::move(pending.continuation), fail, done = std::move(done)](
            AccountResult<TokenResponse> answer) {
            if (!answer) {
                fail(continuation, answer.error());
            } else if (!answer->refreshToken || answer->refreshToken->isEmpty()) {
                fail(continuation, OAuthServiceError::rejected);
            } else {
                continuation(OAuthTokens { answer->accessToken, *answer->refreshToken, answer->expiresIn });
            }
            if (done)
                done();
        });
}

void ClerkOAuthService::refresh(const QString& refreshToken, AccountCallback<OAuthTokens> done)
{
    const FormFields fields {
        { QStringLiteral("grant_type"), QStringLiteral("refresh_token") },
        { QStringLiteral("client_id"), m_configuration.clientID },
        { QStringLiteral("refresh_token"), refreshToken },
    };
    exchangeToken(fields, [refreshToken, done = std::move(done)](AccountResult<TokenResponse> answer) {
        if (!answer) {
            done(answer.error());
            return;
        }
        // An absent or empty rotated token keeps the one that was sent: an empty one
        // stored would make every later restore fail.
        const bool rotated = answer->refreshToken && !answer->refreshToken->isEmpty();
        done(OAuthTokens {
            answer->accessToken, rotated ? *answer->refreshToken : refreshToken, answer->expiresIn });
    });
}

void ClerkOAuthService::cancelAuthorization()
{
    if (!m_pending)
        return;
    AccountCallback<OAuthTokens> continuation = std::move(m_pending->continuation);
    m_pending.reset();
    continuation(OAuthServiceError::authorizationCancelled);
}

AccountResult<QUrl> ClerkOAuthService::authorizationURL(
    const ClerkOAuthConfiguration& configuration, const OAuthPKCE& pkce, const QString& state)
{
    const QUrl authorize = OAuthQuery::withQuery(configuration.authorizeURL,
        {
            { QStringLiteral("client_id"), configuration.clientID },
            { QStringLiteral("redirect_uri"), configuration.redirectURI },
            { QStringLiteral("response_type"), QStringLiteral("code") },
            { QStringLiteral("scope"), configuration.scopes.join(QLatin1Char(' ')) },
            { QStringLiteral("state"), state },
            { QStringLiteral("code_challenge"), pkce.challenge },
            { QStringLiteral("code_challenge_method"), QStringLiteral("S256") },
        });
    if (!authorize.isValid())
        return OAuthServiceError::rejected;
    const QUrl bridge = OAuthQuery::withQuery(configuration.loginBridgeURL,
        { { QStringLiteral("authorization_url"), QString::fromLatin1(authorize.toEncoded()) } });
    if (!bridge.isValid())
        return OAuthServiceError::rejected;
    return bridge;
}

bool ClerkOAuthService::callbackHasState(const QString& address, const QString& state)
{
    const QUrl url(address);
    if (!OAuthQuery::isRedirectAddress(address) || !url.hasQuery())
        return false;
    const OAuthQuery::Items items = OAuthQuery::firstItems(url);
    const auto found = items.find(QStringLiteral("state"));
    return found != items.end() && found->second == state;
}

QByteArray ClerkOAuthService::formBody(FormFields fields)
{
    std::stable_sort(
        fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return OAuthQuery::encode(fields);
}

AccountResult<TokenResponse> ClerkOAuthService::decodeTokenResponse(const QByteArray& body)
{
    const AccountResult<QJsonObject> object = AccountJson::object(body);
    if (!object)
        return object.error();
    TokenResponse response;
    const AccountResult<QString> access
        = AccountJson::requiredString(*object, QStringLiteral("access_token"));
    if (!access)
        return access.error();
    response.accessToken = *access;
    const AccountResult<std::optional<QString>> refresh
        = AccountJson::optionalString(*object, QStringLiteral("refresh_token"));
    if (!refresh)
        return refresh.error();
    response.refreshToken = *refresh;
    const AccountResult<std::int64_t> expires
        = AccountJson::requiredInteger(*object, QStringLiteral("expires_in"));
    if (!expires)
        return expires.error();
    response.expiresIn = *expires;
    if (response.accessToken.isEmpty() || response.expiresIn <= 0)
        return OAuthServiceError::rejected;
    return response;
}

void ClerkOAuthService::exchangeToken(const FormFields& fields, AccountCallback<TokenResponse> done)
{
    AccountHttp::Request request;
    request.url = m_configuration.tokenURL;
    request.method = "POST";
    request.headers = {
        { "Content-Type", "application/x-www-form-urlencoded" },
        { "Accept", "application/json" },
    };
    request.body = formBody(fields);
    request.deadlineMilliseconds = m_deadlineMilliseconds;
    AccountHttp::send(m_session, request, [done = std::move(done)](AccountResult<AccountHttpAnswer> answer) {
        if (!answer) {
            done(answer.error());
            return;
        }
        if (answer->status >= 200 && answer->status <= 299) {
            done(decodeTokenResponse(answer->body));
            return;
        }
        const AccountResult<QJsonObject> object = AccountJson::object(answer->body);
        const AccountResult<QString> error = object
            ? AccountJson::requiredString(*object, QStringLiteral("error"))
            : AccountResult<QString>(object.error());
        if (error && *error == QLatin1String("invalid_grant"))
            done(OAuthServiceError::invalidGrant);
        else
            done(OAuthServiceError::rejected);
    });
}
