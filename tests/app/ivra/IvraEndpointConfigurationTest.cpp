#include "app/account/AccountServices.h"
#include "app/ivra/IvraCredentialSource.h"
#include "app/ivra/IvraEndpointConfiguration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using Environment = OnlineAIConfiguration::Environment;

// A home folder of its own; files are written private to the user unless told.
class IvraEndpointConfigurationTest : public ::testing::Test {
protected:
    QString write(const QString& relative, const QByteArray& content,
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = home.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        file.setPermissions(permissions);
        return path;
    }
    Environment env(Environment extra = {}) const
    {
        extra.emplace(QStringLiteral("HOME"), home.path());
        return extra;
    }
    std::optional<QString> endpoint(const Environment& environment) const
    {
        const auto configuration = IvraDogfoodConfiguration::localConfiguration(environment);
        return configuration ? std::optional(configuration->endpoint.toString()) : std::nullopt;
    }

    QTemporaryDir home;
};

TEST_F(IvraEndpointConfigurationTest, ConfiguredAddressesBecomeTheTurnsEndpointOnTheSameServer)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases {
        { QStringLiteral("https://ai.example:8443/v1/time-block-suggestions"),
            QStringLiteral("https://ai.example:8443/v1/ivra/turns") },
        { QStringLiteral("  \"https://ai.example\"' "), QStringLiteral("https://ai.example/v1/ivra/turns") },
        { QStringLiteral("HTTPS://AI.example/x"), QStringLiteral("https://ai.example/v1/ivra/turns") },
        { QStringLiteral("http://LOCALHOST:8787/v1/time-block-suggestions"),
            QStringLiteral("http://localhost:8787/v1/ivra/turns") },
        { QStringLiteral("http://127.0.0.1/"), QStringLiteral("http://127.0.0.1/v1/ivra/turns") },
        { QStringLiteral("http://[::1]:9000"), QStringLiteral("http://[::1]:9000/v1/ivra/turns") },
        { QStringLiteral("http://ai.example/v1"), std::nullopt },
        { QStringLiteral("ftp://ai.example/v1"), std::nullopt },
        { QStringLiteral("https://ai.example/v1?x=1"), std::nullopt },
        { QStringLiteral("https://ai.example/v1#top"), std::nullopt },
        { QStringLiteral("https://me:secret@ai.example/v1"), std::nullopt },
        { QStringLiteral("ai.example"), std::nullopt },
        { QStringLiteral("\"\""), std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        const auto url = IvraDogfoodConfiguration::ivraEndpoint(text);
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, expected) << text.toStdString();
    }
}

TEST_F(IvraEndpointConfigurationTest, TheOverrideAppliesOnlyWhileTheSwitchIsOne)
{
    const QString url = QStringLiteral("https://dev.example/v1/time-block-suggestions");
    const QString turns = QStringLiteral("https://dev.example/v1/ivra/turns");
    EXPECT_EQ(endpoint(env({ { "PALLAMO_AI_SUGGESTION_URL", url } })), std::nullopt);
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", " 1 " }, { "PALLAMO_AI_SUGGESTION_URL", url } })), turns);
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", "true" }, { "PALLAMO_AI_SUGGESTION_URL", url } })), std::nullopt);
    // The first non-empty endpoint text decides, even when it cannot be used.
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", "1" }, { "PALLAMO_AI_SUGGESTION_URL", "ftp://x.example" },
                  { "PALLAMO_AI_ENDPOINT", url } })),
        std::nullopt);
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", "1" }, { "PALLAMO_AI_SUGGESTION_URL", "  " },
                  { "PALLAMO_AI_ENDPOINT", url } })),
        turns);

    write(QStringLiteral(".pallamo-ai.env"),
        "# dogfood\nPALLAMO_IVRA_DOGFOOD=1\nPALLAMO_AI_ENDPOINT=\"https://file.example/v1/time-block-suggestions'\n");
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", "" } })), QStringLiteral("https://file.example/v1/ivra/turns"));
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", "0" } })), std::nullopt);
    EXPECT_EQ(endpoint(env({ { "PALLAMO_IVRA_DOGFOOD", "1" }, { "PALLAMO_AI_ENDPOINT", url } })), turns);
}

TEST_F(IvraEndpointConfigurationTest, TheFirstFileWithAPairWinsWholeAndForeignOrForeignOrUnreadableFilesAreSkipped)
{
    write(QStringLiteral(".pallamo-ai.env"), "PALLAMO_IVRA_DOGFOOD=1\nPALLAMO_AI_ENDPOINT=https://home.example\n");
    const QString named = write(QStringLiteral("named.env"), "# only a comment\n");
    EXPECT_EQ(endpoint(env({ { "PALLAMO_AI_CONFIG_FILE", named } })), QStringLiteral("https://home.example/v1/ivra/turns"));

    write(QStringLiteral("named.env"), "PALLAMO_AI_ENDPOINT=https://named.example\n");
    EXPECT_EQ(endpoint(env({ { "PALLAMO_AI_CONFIG_FILE", named } })), std::nullopt); // no switch in the winning file

    write(QStringLiteral("named.env"), "export PALLAMO_IVRA_DOGFOOD=1\nPALLAMO_AI_ENDPOINT=https://named.example\n");
    EXPECT_EQ(endpoint(env({ { "PALLAMO_AI_CONFIG_FILE", named } })), std::nullopt); // "export ..." is another key

    // Another user's file could point the companion at their server.
    write(QStringLiteral("named.env"), "PALLAMO_IVRA_DOGFOOD=1\nPALLAMO_AI_ENDPOINT=https://named.example\n");
    // (Without the right to give it away, an unreadable file of one's own stands in.)
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(named).constData(), 65534, 65534), 0);
    else
        QFile::setPermissions(named, {});
    EXPECT_EQ(endpoint(env({ { "PALLAMO_AI_CONFIG_FILE", named } })), QStringLiteral("https://home.example/v1/ivra/turns"));
    EXPECT_EQ(endpoint({}), std::nullopt);
}

TEST_F(IvraEndpointConfigurationTest, TheAccountTokenGoesOnlyToHttpsOnThePublicHost)
{
    class Account final : public AccountAccessTokenProviding {
    public:
        void accessToken(AccountCallback<QString> done) override { done(QStringLiteral("account-token")); }
    } account;
    QObject mainThread;
    const QString host = QStringLiteral("ai.pallamo.example");

    const auto publicRoute = IvraClientRoute::resolve(env(), host, &account, &mainThread);
    EXPECT_EQ(publicRoute.endpoint, QUrl(QStringLiteral("https://ai.pallamo.example/v1/ivra/turns")));
    EXPECT_TRUE(std::dynamic_pointer_cast<AccountIvraCredentialSource>(publicRoute.credentials));

    const auto local = IvraClientRoute::resolve(
        env({ { "PALLAMO_IVRA_DOGFOOD", "1" }, { "PALLAMO_AI_ENDPOINT", "http://127.0.0.1:8787" } }), host, &account,
        &mainThread);
    EXPECT_EQ(local.endpoint, QUrl(QStringLiteral("http://127.0.0.1:8787/v1/ivra/turns")));
    EXPECT_EQ(local.credentials, nullptr); // no static token: no credential at all

    const auto withToken = IvraClientRoute::resolve(env({ { "PALLAMO_IVRA_DOGFOOD", "1" },
                                                        { "PALLAMO_AI_ENDPOINT", "https://other.example" },
                                                        { "PALLAMO_AI_TOKEN", "static-token" } }),
        host, &account, &mainThread);
    ASSERT_TRUE(std::dynamic_pointer_cast<StaticIvraCredentialSource>(withToken.credentials));
    IvraTurnCancellation cancellation;
    EXPECT_EQ(withToken.credentials->token(cancellation, QDeadlineTimer::Forever), QStringLiteral("static-token"));

    const auto none = IvraClientRoute::resolve(env(), QString(), &account, &mainThread);
    EXPECT_EQ(none.endpoint, std::nullopt);
    EXPECT_EQ(none.credentials, nullptr);
    EXPECT_FALSE(IvraClientRoute::carriesAccountToken(QUrl(QStringLiteral("http://ai.pallamo.example/v1/ivra/turns")), host));
}

} // namespace
