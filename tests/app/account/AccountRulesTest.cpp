#include "app/account/AccountConfiguration.h"
#include "app/account/AccountRecords.h"
#include "app/account/OAuthPKCE.h"
#include "app/account/OAuthQuery.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(AccountRecords, StringFormsRoundTripAndRefuseOtherTexts)
{
    for (const auto failure : { AccountSessionFailure::browserLogin, AccountSessionFailure::tokenExchange,
             AccountSessionFailure::accountBootstrap, AccountSessionFailure::sessionRestore })
        EXPECT_EQ(AccountSessionFailures::fromString(AccountSessionFailures::stringForm(failure)), failure);
    EXPECT_EQ(AccountSessionFailures::fromString(QStringLiteral("sessionRestore")),
        AccountSessionFailure::sessionRestore);
    EXPECT_EQ(AccountSessionFailures::fromString(QStringLiteral("SessionRestore")), std::nullopt);
    EXPECT_EQ(AccountSessionFailures::fromString(QString()), std::nullopt);
    EXPECT_EQ(AccountAccessTokenErrors::fromString(QStringLiteral("refreshFailed")),
        AccountAccessTokenError::refreshFailed);
    EXPECT_EQ(AccountAccessTokenErrors::fromString(QStringLiteral("RefreshFailed")), std::nullopt);
    EXPECT_EQ(AccountAccessTokenErrors::fromString(QString()), std::nullopt);
}

TEST(AccountRecords, PhasesCompareByCaseAndPayload)
{
    const AccountIdentity one { QUuid("{11111111-1111-1111-1111-111111111111}") };
    const AccountIdentity two { QUuid("{22222222-2222-2222-2222-222222222222}") };
    EXPECT_NE(AccountSessionPhase::ready(one), AccountSessionPhase::ready(two));
    EXPECT_EQ(AccountSessionPhase::ready(one), AccountSessionPhase::ready(one));
    EXPECT_NE(AccountSessionPhase::failed(AccountSessionFailure::browserLogin),
        AccountSessionPhase::failed(AccountSessionFailure::tokenExchange));
    EXPECT_EQ(AccountSessionPhase::restoring(), AccountSessionPhase::restoring());
    EXPECT_NE(AccountSessionPhase::signedOut(), AccountSessionPhase::signingIn());
    EXPECT_NE((OAuthTokens { "a", "r", 3600 }), (OAuthTokens { "a", "r", 3599 }));
}

TEST(AccountRecords, OAuthCategoriesAreDistinctWords)
{
    QSet<QString> seen;
    for (const auto error : { OAuthServiceError::invalidCallback, OAuthServiceError::stateMismatch,
             OAuthServiceError::authorizationCancelled, OAuthServiceError::authorizationDenied,
             OAuthServiceError::invalidGrant, OAuthServiceError::rejected }) {
        const QString category = diagnosticCategory(error);
        EXPECT_FALSE(category.contains(QLatin1Char(' '))) << qPrintable(category);
        seen.insert(category);
    }
    EXPECT_EQ(seen.size(), 6);
}

TEST(OAuthPKCE, MatchesTheStandardsExampleAndItsLengths)
{
    // The 32 octets of RFC 7636's appendix B.
    const unsigned char octets[] = { 116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187,
        186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121 };
    const OAuthPKCE pkce = OAuthPKCE::make(QByteArray(reinterpret_cast<const char*>(octets), 32));
    EXPECT_EQ(pkce.verifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    EXPECT_EQ(pkce.challenge, QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    EXPECT_EQ(OAuthPKCE::make(QByteArray(reinterpret_cast<const char*>(octets), 32)), pkce);

    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    for (const auto& [count, length] : { std::pair { 32, 43 }, std::pair { 24, 32 } }) {
        // Bytes that hit "+" and "/" in standard Base64.
        const auto made
            = OAuthPKCE::make(count, [](int n) { return std::optional<QByteArray>(QByteArray(n, '\xFB')); });
        ASSERT_TRUE(made);
        EXPECT_EQ(made->verifier.size(), length);
        EXPECT_TRUE(alphabet.match(made->verifier).hasMatch()) << qPrintable(made->verifier);
        EXPECT_EQ(made->challenge.size(), 43);
        EXPECT_TRUE(alphabet.match(made->challenge).hasMatch());
        const auto system = OAuthPKCE::make(count, systemRandomBytes);
        ASSERT_TRUE(system);
        EXPECT_EQ(system->verifier.size(), length);
    }
}

TEST(OAuthPKCE, AFailingRandomSourceIsRejected)
{
    const SecureRandomBytes cases[] = {
        [](int) { return std::optional<QByteArray>(); },
        [](int) { return std::optional<QByteArray>(QByteArray(3, 'x')); },
        [](int) -> std::optional<QByteArray> { throw std::runtime_error("entropy"); },
    };
    for (const auto& source : cases) {
        const auto made = OAuthPKCE::make(32, source);
        ASSERT_FALSE(made);
        EXPECT_EQ(*accountErrorAs<OAuthServiceError>(made.error()), OAuthServiceError::rejected);
    }
}

TEST(OAuthCallbackParser, JudgesEachDefectInOrder)
{
    struct Case {
        const char* url;
        std::optional<OAuthServiceError> error;
        const char* code;
    };
    const Case cases[] = {
        { "pallamo://auth/callback?code=abc&state=S", std::nullopt, "abc" },
        { "pallamo://auth/callback?state=S&code=a%2Bb+c%20d", std::nullopt, "a+b+c d" },
        { "pallamo://auth/callback?state=S&state=T&code=x", std::nullopt, "x" },
        { "pallamo://auth/callback?state=T&state=S&code=x", OAuthServiceError::stateMismatch, "" },
        { "pallamo://auth/callback?error=access_denied&state=wrong", OAuthServiceError::authorizationDenied,
            "" },
        { "pallamo://auth/callback?error=server_error&state=wrong", OAuthServiceError::rejected, "" },
        { "pallamo://auth/callback?code=x", OAuthServiceError::stateMismatch, "" },
        { "pallamo://auth/callback", OAuthServiceError::stateMismatch, "" },
        { "pallamo://auth/callback?state=S&code", OAuthServiceError::invalidCallback, "" },
        { "pallamo://auth/callback?state=S&code=", OAuthServiceError::invalidCallback, "" },
        { "pallamo://auth/callback?state=S", OAuthServiceError::invalidCallback, "" },
        { "https://auth/callback?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "pallamo://other/callback?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "pallamo://auth/callback/?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "pallamo://auth/?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "PALLAMO://auth/callback?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "pallamo://AUTH/callback?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "pallamo://auth/Callback?state=S&code=x", OAuthServiceError::invalidCallback, "" },
        { "pallamo://auth:80/callback?state=S&code=x", std::nullopt, "x" },
        { "pallamo://auth/callback?state=S&code=%20x%20", std::nullopt, " x " },
    };
    for (const Case& c : cases) {
        const auto result
            = OAuthCallbackParser::authorizationCode(QString::fromLatin1(c.url), QStringLiteral("S"));
        if (c.error) {
            ASSERT_FALSE(result) << c.url;
            EXPECT_EQ(*accountErrorAs<OAuthServiceError>(result.error()), *c.error) << c.url;
        } else {
            ASSERT_TRUE(result) << c.url;
            EXPECT_EQ(*result, QString::fromLatin1(c.code)) << c.url;
        }
    }
}

TEST(OAuthQuery, KeepsWhatAQueryMayHoldAndEscapesTheRest)
{
    EXPECT_EQ(OAuthQuery::encodeValue(QStringLiteral("pallamo://auth/callback")),
        QByteArray("pallamo://auth/callback"));
    EXPECT_EQ(OAuthQuery::encodeValue(QStringLiteral("a b&c=d+e%f")), QByteArray("a%20b%26c=d+e%25f"));
    EXPECT_EQ(OAuthQuery::encodeName(QStringLiteral("a=b")), QByteArray("a%3Db"));
    EXPECT_EQ(OAuthQuery::encodeValue(QStringLiteral("时")), QByteArray("%E6%97%B6"));
    EXPECT_EQ(OAuthQuery::encode({ { "x", "1" }, { "y", "" } }), QByteArray("x=1&y="));
}

TEST(AccountConfiguration, NeedsAllFourSettingsAndPlainHosts)
{
    const auto made = AccountConfiguration::fromSettings(QStringLiteral("client_0123456789"),
        QStringLiteral("clerk.example.com"), QStringLiteral("www.example.com"),
        QStringLiteral("api.example.com"));
    ASSERT_TRUE(made);
    EXPECT_EQ(
        made->oauth.authorizeURL.toString(), QStringLiteral("https://clerk.example.com/oauth/authorize"));
    EXPECT_EQ(made->oauth.tokenURL.toString(), QStringLiteral("https://clerk.example.com/oauth/token"));
    EXPECT_EQ(made->oauth.loginBridgeURL.toString(), QStringLiteral("https://www.example.com/login/"));
    EXPECT_EQ(made->userInfoURL.toString(), QStringLiteral("https://clerk.example.com/oauth/userinfo"));
    EXPECT_EQ(made->bootstrapURL.toString(),
        QStringLiteral("https://api.example.com/functions/v1/account-bootstrap"));
    EXPECT_EQ(made->oauth.redirectURI, QStringLiteral("pallamo://auth/callback"));
    EXPECT_EQ(made->oauth.scopes, (QStringList { "profile", "email", "offline_access" }));

    const char* badHosts[] = { "", " clerk.example.com", "http://clerk.example.com", "clerk.example.com/path",
        "user@clerk.example.com", "clerk.example.com?x" };
    for (const char* host : badHosts) {
        EXPECT_FALSE(AccountConfiguration::fromSettings(QStringLiteral("client"), QString::fromLatin1(host),
            QStringLiteral("www.example.com"), QStringLiteral("api.example.com")))
            << host;
        EXPECT_FALSE(
            AccountConfiguration::fromSettings(QStringLiteral("client"), QStringLiteral("clerk.example.com"),
                QStringLiteral("www.example.com"), QString::fromLatin1(host)))
            << host;
    }
    EXPECT_FALSE(AccountConfiguration::fromSettings(
        QString(), QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c.example")));
    // This build names no hosts.
    EXPECT_FALSE(AccountConfiguration::live());
}

} // namespace
