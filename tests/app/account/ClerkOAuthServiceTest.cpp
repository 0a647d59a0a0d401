#include "app/account/ClerkOAuthService.h"
#include "app/account/OAuthQuery.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;

// Bytes that make a known verifier and state: 32 x 0x01 and 24 x 0x02.
std::optional<QByteArray> fixedBytes(int count) { return QByteArray(count, count == 32 ? '\x01' : '\x02'); }

struct OAuthFixture {
    LoopbackHttpServer server;
    QNetworkAccessManager manager;
    std::vector<QUrl> opened;
    bool opens = true;
    std::unique_ptr<ClerkOAuthService> service;
    std::optional<AccountResult<OAuthTokens>> result;
    ClerkOAuthConfiguration configuration;

    explicit OAuthFixture(int deadline = 5000)
    {
        configuration.clientID = QStringLiteral("client_0123456789");
        configuration.authorizeURL = QUrl(QStringLiteral("https://clerk.example.com/oauth/authorize"));
        configuration.loginBridgeURL = QUrl(QStringLiteral("https://www.example.com/login/"));
        configuration.tokenURL = server.url(QStringLiteral("/oauth/token"));
        configuration.redirectURI = QStringLiteral("pallamo://auth/callback");
        configuration.scopes
            = { QStringLiteral("profile"), QStringLiteral("email"), QStringLiteral("offline_access") };
        service = std::make_unique<ClerkOAuthService>(
            configuration, manager,
            [this](const QUrl& url) {
                opened.push_back(url);
                return opens;
            },
            fixedBytes, deadline);
    }

    QString state() const { return OAuthPKCE::make(QByteArray(24, '\x02')).verifier; }
    QString verifier() const { return OAuthPKCE::make(QByteArray(32, '\x01')).verifier; }

    void authorize()
    {
        result.reset();
        service->authorize([this](AccountResult<OAuthTokens> r) { result = r; });
    }
    void callback(const QString& query)
    {
        service->handleAuthorizationCallback(QStringLiteral("pallamo://auth/callback?") + query, {});
    }
    bool waitForResult(int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!result && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result.has_value();
    }
    std::optional<OAuthServiceError> oauthError() const
    {
        if (!result || result->hasValue())
            return std::nullopt;
        if (const auto* e = accountErrorAs<OAuthServiceError>(result->error()))
            return *e;
        return std::nullopt;
    }
};

TEST(ClerkOAuthService, OpensTheBridgePageWithTheSevenAuthorizeItemsInOrder)
{
    OAuthFixture f;
    f.authorize();
    ASSERT_EQ(f.opened.size(), 1u);
    const QUrl bridge = f.opened.front();
    const QByteArray encoded = bridge.toEncoded();
    ASSERT_TRUE(encoded.startsWith("https://www.example.com/login/?authorization_url="))
        << encoded.constData();
    EXPECT_EQ(QUrlQuery(bridge).queryItems().size(), 1);
    // The authorize address is encoded a second time inside the bridge address.
    EXPECT_TRUE(encoded.contains("profile%2520email%2520offline_access"));
    EXPECT_TRUE(encoded.contains("%26redirect_uri=pallamo://auth/callback%26"));

    const QByteArray inner = QByteArray::fromPercentEncoding(encoded.mid(encoded.indexOf('=') + 1));
    const QUrl authorize = QUrl::fromEncoded(inner, QUrl::StrictMode);
    EXPECT_EQ(authorize.adjusted(QUrl::RemoveQuery).toString(),
        QStringLiteral("https://clerk.example.com/oauth/authorize"));
    EXPECT_TRUE(inner.contains("scope=profile%20email%20offline_access"));
    const auto items = QUrlQuery(authorize).queryItems(QUrl::FullyDecoded);
    const QStringList names = [&] {
        QStringList n;
        for (const auto& item : items)
            n << item.first;
        return n;
    }();
    EXPECT_EQ(names,
        (QStringList { "client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge",
            "code_challenge_method" }));
    EXPECT_EQ(items[0].second, QStringLiteral("client_0123456789"));
    EXPECT_EQ(items[1].second, QStringLiteral("pallamo://auth/callback"));
    EXPECT_EQ(items[2].second, QStringLiteral("code"));
    EXPECT_EQ(items[4].second, f.state());
    EXPECT_EQ(f.state().size(), 32);
    EXPECT_EQ(items[5].second, OAuthPKCE::make(QByteArray(32, '\x01')).challenge);
    EXPECT_EQ(items[6].second, QStringLiteral("S256"));
    EXPECT_TRUE(f.service->hasPendingAuthorization());
    EXPECT_FALSE(f.result);
}

TEST(ClerkOAuthService, ExchangesTheCodeWithTheVerifierAndReturnsTheTokens)
{
    OAuthFixture f;
    LogCapture log;
    f.server.setAnswer("POST", "/oauth/token",
        Answer::json(200,
            R"({"access_token":"AT-1","refresh_token":"RT-1","expires_in":3600,"token_type":"Bearer"})"));
    f.authorize();
    f.callback(QStringLiteral("code=CODE-7&state=") + f.state());
    EXPECT_FALSE(f.service->hasPendingAuthorization());
    ASSERT_TRUE(f.waitForResult());
    ASSERT_TRUE(f.result->hasValue());
    EXPECT_EQ(f.result->value(), (OAuthTokens { "AT-1", "RT-1", 3600 }));

    ASSERT_EQ(f.server.requests().size(), 1u);
    const auto& request = f.server.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(request.body,
        "client_id=client_0123456789&code=CODE-7&code_verifier=" + f.verifier().toLatin1()
            + "&grant_type=authorization_code&redirect_uri=pallamo://auth/callback");
    EXPECT_TRUE(log.contains(QStringLiteral("browser_authorization_opened")));
    EXPECT_TRUE(log.contains(QStringLiteral("callback_url_received_with_pending_authorization")));
    for (const QString& secret :
        { QStringLiteral("CODE-7"), f.verifier(), QStringLiteral("AT-1"), QStringLiteral("RT-1"), f.state() })
        EXPECT_FALSE(log.contains(secret)) << qPrintable(secret);
}

TEST(ClerkOAuthService, IgnoresCallbacksThatAreNotForTheWaitingAuthorization)
{
    OAuthFixture f;
    LogCapture log;
    f.server.setAnswer("POST", "/oauth/token",
        Answer::json(200, R"({"access_token":"A","refresh_token":"R","expires_in":60})"));
    f.service->handleAuthorizationCallback(QStringLiteral("pallamo://auth/callback?code=x&state=y"), {});
    EXPECT_EQ(log.count(QStringLiteral("callback_url_ignored_without_pending_authorization"), QtCriticalMsg), 1);

    f.authorize();
    const QString ignored[] = {
        QStringLiteral("pallamo://auth/callback?code=x&state=other"),
        QStringLiteral("pallamo://auth/callback/?code=x&state=") + f.state(),
        QStringLiteral("pallamo://elsewhere/callback?code=x&state=") + f.state(),
        QStringLiteral("https://auth/callback?code=x&state=") + f.state(),
        QStringLiteral("PALLAMO://auth/callback?code=x&state=") + f.state(),
        QStringLiteral("pallamo://Auth/callback?code=x&state=") + f.state(),
        QStringLiteral("pallamo://%61uth/callback?code=x&state=") + f.state(),
        QStringLiteral("pallamo://auth/callback?code=x&STATE=") + f.state(),
        QStringLiteral("pallamo://auth/callback"),
        QStringLiteral("pallamo://auth/callback?code=x"),
    };
    for (const QString& url : ignored)
        f.service->handleAuthorizationCallback(url, {});
    EXPECT_EQ(log.count(QStringLiteral("callback_url_ignored_with_unexpected_state"), QtCriticalMsg), 10);
    EXPECT_TRUE(f.service->hasPendingAuthorization());
    EXPECT_FALSE(f.result);
    // The right one still completes the sign-in.
    f.callback(QStringLiteral("state=") + f.state() + QStringLiteral("&code=x"));
    ASSERT_TRUE(f.waitForResult());
    EXPECT_TRUE(f.result->hasValue());
}

TEST(ClerkOAuthService, EndsTheSignInByTheCallbacksDefectOrTheTokenAnswer)
{
    struct Case {
        QString query; // after state
        int status;
        QByteArray body;
        std::optional<OAuthServiceError> error;
        const char* category;
    };
    const Case cases[] = {
        { "&error=access_denied", 200, "", OAuthServiceError::authorizationDenied, "authorization_denied" },
        { "&error=temporarily_unavailable", 200, "", OAuthServiceError::rejected, "rejected" },
        { "", 200, "", OAuthServiceError::invalidCallback, "invalid_callback" },
        { "&code=", 200, "", OAuthServiceError::invalidCallback, "invalid_callback" },
        { "&code=c", 400, R"({"error":"invalid_grant"})", OAuthServiceError::invalidGrant, "invalid_grant" },
        { "&code=c", 400, R"({"error":"invalid_client"})", OAuthServiceError::rejected, "rejected" },
        { "&code=c", 500, "<html>oops</html>", OAuthServiceError::rejected, "rejected" },
        { "&code=c", 302, "", OAuthServiceError::rejected, "rejected" },
        { "&code=c", 200, R"({"access_token":"A","expires_in":60})", OAuthServiceError::rejected,
            "rejected" },
        { "&code=c", 200, R"({"access_token":"A","refresh_token":"","expires_in":60})",
            OAuthServiceError::rejected, "rejected" },
        { "&code=c", 200, R"({"access_token":"","refresh_token":"R","expires_in":60})",
            OAuthServiceError::rejected, "rejected" },
        { "&code=c", 200, R"({"access_token":"A","refresh_token":"R","expires_in":0})",
            OAuthServiceError::rejected, "rejected" },
        { "&code=c", 200, "not json", std::nullopt, "unexpected" },
        { "&code=c", 200, R"({"access_token":"A","refresh_token":"R","expires_in":"60"})", std::nullopt,
            "unexpected" },
    };
    for (const Case& c : cases) {
        OAuthFixture f;
        LogCapture log;
        Answer answer = Answer::json(c.status, c.body);
        if (c.status == 302)
            answer.headers.append({ "Location", f.server.url("/oauth/token").toEncoded() });
        f.server.setAnswer("POST", "/oauth/token", answer);
        f.authorize();
        f.callback(QStringLiteral("state=") + f.state() + c.query);
        ASSERT_TRUE(f.waitForResult()) << qPrintable(c.query);
        ASSERT_FALSE(f.result->hasValue()) << qPrintable(c.query) << c.body.constData();
        if (c.error)
            EXPECT_EQ(f.oauthError(), c.error) << qPrintable(c.query) << c.body.constData();
        else
            EXPECT_TRUE(accountErrorAs<AccountDecodingError>(f.result->error())) << c.body.constData();
        EXPECT_EQ(log.count(QStringLiteral("callback_processing_failed category=")
                      + QString::fromLatin1(c.category),
                  QtCriticalMsg),
            1)
            << c.body.constData();
        EXPECT_FALSE(f.service->hasPendingAuthorization());
        // A redirect is never followed.
        EXPECT_LE(f.server.requests().size(), 1u);
    }
}

TEST(ClerkOAuthService, RefusesASecondAuthorizationAndEndsTheWaitingOneOnCancel)
{
    OAuthFixture f;
    f.authorize();
    std::optional<AccountResult<OAuthTokens>> second;
    f.service->authorize([&](AccountResult<OAuthTokens> r) { second = r; });
    ASSERT_TRUE(second);
    EXPECT_EQ(*accountErrorAs<OAuthServiceError>(second->error()), OAuthServiceError::rejected);
    EXPECT_TRUE(f.service->hasPendingAuthorization());
    EXPECT_EQ(f.opened.size(), 1u);

    f.service->cancelAuthorization();
    EXPECT_EQ(f.oauthError(), OAuthServiceError::authorizationCancelled);
    EXPECT_FALSE(f.service->hasPendingAuthorization());
    f.service->cancelAuthorization(); // idle: nothing happens
    LogCapture log;
    f.callback(QStringLiteral("code=x&state=") + f.state());
    EXPECT_TRUE(log.contains(QStringLiteral("callback_url_ignored_without_pending_authorization")));
    EXPECT_TRUE(f.server.requests().empty());
}

TEST(ClerkOAuthService, ABrowserThatCannotOpenRejectsTheSignIn)
{
    OAuthFixture f;
    LogCapture log;
    f.opens = false;
    f.authorize();
    EXPECT_EQ(f.oauthError(), OAuthServiceError::rejected);
    EXPECT_FALSE(f.service->hasPendingAuthorization());
    EXPECT_EQ(log.count(QStringLiteral("browser_authorization_open_failed"), QtCriticalMsg), 1);
}

TEST(ClerkOAuthService, RefreshSendsThreeFieldsAndKeepsTheSentTokenWithoutARotatedOne)
{
    struct Case {
        QByteArray body;
        const char* expectedRefresh;
    };
    const Case cases[] = {
        { R"({"access_token":"A2","refresh_token":"R2","expires_in":3600})", "R2" },
        { R"({"access_token":"A2","expires_in":3600})", "R&1 é" },
        { R"({"access_token":"A2","refresh_token":null,"expires_in":3600})", "R&1 é" },
        { R"({"access_token":"A2","refresh_token":"","expires_in":3600})", "R&1 é" },
    };
    for (const Case& c : cases) {
        OAuthFixture f;
        f.server.setAnswer("POST", "/oauth/token", Answer::json(200, c.body));
        f.service->refresh(QStringLiteral("R&1 é"), [&](AccountResult<OAuthTokens> r) { f.result = r; });
        ASSERT_TRUE(f.waitForResult());
        ASSERT_TRUE(f.result->hasValue()) << c.body.constData();
        EXPECT_EQ(f.result->value().refreshToken, QString::fromUtf8(c.expectedRefresh));
        EXPECT_EQ(f.result->value().accessToken, QStringLiteral("A2"));
        EXPECT_EQ(f.server.requests().front().body,
            QByteArray("client_id=client_0123456789&grant_type=refresh_token&refresh_token=R%261%20%C3%A9"));
    }
}

TEST(ClerkOAuthService, ATokenEndpointThatNeverAnswersTimesOut)
{
    OAuthFixture f(300);
    Answer silent;
    silent.never = true;
    f.server.setAnswer("POST", "/oauth/token", silent);
    f.service->refresh(QStringLiteral("R"), [&](AccountResult<OAuthTokens> r) { f.result = r; });
    ASSERT_TRUE(f.waitForResult());
    ASSERT_FALSE(f.result->hasValue());
    const auto* transport = accountErrorAs<AccountTransportError>(f.result->error());
    ASSERT_TRUE(transport);
    EXPECT_TRUE(transport->timedOut);
}

TEST(ClerkOAuthService, FormBodiesAreSortedByName)
{
    EXPECT_EQ(ClerkOAuthService::formBody({ { "b", "2" }, { "a", "1 1" }, { "c", "x=y" } }),
        QByteArray("a=1%201&b=2&c=x=y"));
}

} // namespace
