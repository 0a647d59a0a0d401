#include "app/online/suggestions/OnlineAIConfiguration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using namespace OnlineAIConfiguration;

// A home folder of its own with files written at chosen permissions.
class OnlineAIConfigurationTest : public ::testing::Test {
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
    std::optional<QString> endpointText(const Environment& environment) const
    {
        const auto configuration = localConfiguration(environment);
        return configuration ? std::optional(configuration->endpointURL.toString()) : std::nullopt;
    }

    QTemporaryDir home;
};

TEST_F(OnlineAIConfigurationTest, EndpointTextsGainTheSuggestionPathOnce)
{
    const struct {
        std::optional<QString> candidate;
        bool hasToken;
        std::optional<QString> expected;
    } cases[] = {
        { QStringLiteral("https://dev.example/"), false,
            QStringLiteral("https://dev.example/v1/time-block-suggestions") },
        { QStringLiteral("https://dev.example//"), false,
            QStringLiteral("https://dev.example//v1/time-block-suggestions") },
        { QStringLiteral("  \"'https://dev.example'\"  "), false,
            QStringLiteral("https://dev.example/v1/time-block-suggestions") },
        { QStringLiteral("https://dev.example/v1/time-block-suggestions/"), false,
            QStringLiteral("https://dev.example/v1/time-block-suggestions") },
        { std::nullopt, true, QStringLiteral("http://127.0.0.1:8787/v1/time-block-suggestions") },
        { QStringLiteral("   "), true, QStringLiteral("http://127.0.0.1:8787/v1/time-block-suggestions") },
        { std::nullopt, false, std::nullopt },
        { QStringLiteral("\"\""), true, std::nullopt },
        { QStringLiteral("http://[::1"), false, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto url = endpointURL(c.candidate, c.hasToken);
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, c.expected)
            << c.candidate.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST_F(OnlineAIConfigurationTest, EnvironmentBeatsFileAndLiteralTokenBeatsTokenFile)
{
    const QString tokenFile = write(QStringLiteral("token"), "from-file\n");
    write(QStringLiteral(".pallamo-ai.env"),
        "PALLAMO_AI_ENDPOINT=http://file.example\nPALLAMO_AI_TOKEN=file-token\n");

    auto configuration
        = localConfiguration(env({ { QStringLiteral("PALLAMO_AI_SUGGESTION_URL"), QStringLiteral(" ") },
            { QStringLiteral("PALLAMO_AI_ENDPOINT"), QStringLiteral("http://env.example") },
            { QStringLiteral("PALLAMO_AI_TOKEN"), QStringLiteral(" literal ") },
            { QStringLiteral("PALLAMO_AI_TOKEN_FILE"), tokenFile } }));
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->endpointURL.toString(),
        QStringLiteral("http://env.example/v1/time-block-suggestions"));
    EXPECT_EQ(configuration->bearerToken, QStringLiteral("literal"));
    EXPECT_EQ(configuration->timeout, 150);
    EXPECT_FALSE(configuration->founderDiagnosticsEnabled);

    // Without environment values the file's endpoint goes with the environment's token file.
    configuration = localConfiguration(env({ { QStringLiteral("PALLAMO_AI_TOKEN_FILE"), tokenFile } }));
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->endpointURL.host(), QStringLiteral("file.example"));
    EXPECT_EQ(configuration->bearerToken, QStringLiteral("from-file"));

    EXPECT_EQ(localConfiguration(env())->bearerToken, QStringLiteral("file-token"));
}

TEST_F(OnlineAIConfigurationTest, FileSyntaxKeepsOnlyKeyValuePairs)
{
    const auto values = parseEnv(QStringLiteral("# comment\r\n A = 'one' \r\n=novalue\nB=\nC=x=y # kept\n"
                                                "export D=1\nA=\"two\"\nnoequals\u2028E=3"));
    const std::map<QString, QString> expected { { QStringLiteral("A"), QStringLiteral("two") },
        { QStringLiteral("C"), QStringLiteral("x=y # kept") },
        { QStringLiteral("export D"), QStringLiteral("1") }, { QStringLiteral("E"), QStringLiteral("3") } };
    EXPECT_EQ(values, expected);
}

TEST_F(OnlineAIConfigurationTest, FirstUsableFileIsUsedAloneInLocationOrder)
{
    write(QStringLiteral(".local/share/Pallamo/pallamo-ai.env"), "PALLAMO_AI_ENDPOINT=http://data.example\n");
    write(QStringLiteral(".pallamo-ai.env"), "PALLAMO_AI_ENDPOINT=http://dot.example\n");
    const QString comments = write(QStringLiteral("comments.env"), "# nothing\n");
    const QString named = write(QStringLiteral("named.env"), "OTHER=1\n");
    const QString xdg = home.path() + QStringLiteral("/xdg");
    write(QStringLiteral("xdg/Pallamo/pallamo-ai.env"), "PALLAMO_AI_ENDPOINT=http://xdg.example\n");

    const struct {
        Environment extra;
        std::optional<QString> host;
    } cases[] = {
        { {}, QStringLiteral("data.example") },
        { { { QStringLiteral("XDG_DATA_HOME"), xdg } }, QStringLiteral("xdg.example") },
        { { { QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative") } },
            QStringLiteral("data.example") },
        { { { QStringLiteral("PALLAMO_AI_CONFIG_FILE"), comments } }, QStringLiteral("data.example") },
        { { { QStringLiteral("PALLAMO_AI_CONFIG_FILE"), home.path() + QStringLiteral("/missing") } },
            QStringLiteral("data.example") },
        // One pair in the named file hides both default files.
        { { { QStringLiteral("PALLAMO_AI_CONFIG_FILE"), named } }, std::nullopt },
        { { { QStringLiteral("PALLAMO_AI_CONFIG_FILE"), QStringLiteral("~/named.env") } }, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto configuration = localConfiguration(env(c.extra));
        EXPECT_EQ(configuration ? std::optional(configuration->endpointURL.host()) : std::nullopt, c.host);
    }
    QFile::remove(home.path() + QStringLiteral("/.local/share/Pallamo/pallamo-ai.env"));
    EXPECT_EQ(endpointText(env()), QStringLiteral("http://dot.example/v1/time-block-suggestions"));
}

TEST_F(OnlineAIConfigurationTest, SecretsCountOnlyFromFilesNoOneElseCanRead)
{
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString openToken = write(QStringLiteral("open-token"), "visible", shared);
    const QString blankToken = write(QStringLiteral("blank-token"), " \n");
    const QString privateToken = write(QStringLiteral("private-token"), "secret\n");

    EXPECT_EQ(tokenFromFile(openToken, env()), std::nullopt);
    EXPECT_EQ(tokenFromFile(blankToken, env()), std::nullopt);
    EXPECT_EQ(tokenFromFile(QStringLiteral("~/private-token"), env()), QStringLiteral("secret"));

    // A blank token file falls through to the next source.
    write(QStringLiteral(".pallamo-ai.env"), "PALLAMO_AI_TOKEN_FILE=" + privateToken.toUtf8() + "\n");
    EXPECT_EQ(
        localConfiguration(env({ { QStringLiteral("PALLAMO_AI_TOKEN_FILE"), blankToken } }))->bearerToken,
        QStringLiteral("secret"));

    // A readable configuration file still gives its endpoint, but not its literal token.
    write(QStringLiteral(".pallamo-ai.env"),
        "PALLAMO_AI_ENDPOINT=http://dev.example\nPALLAMO_AI_TOKEN=leaked\n", shared);
    const auto configuration = localConfiguration(env());
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->endpointURL.host(), QStringLiteral("dev.example"));
    EXPECT_EQ(configuration->bearerToken, std::nullopt);
    // Only a token in it: no token, so no loopback endpoint either.
    write(QStringLiteral(".pallamo-ai.env"), "PALLAMO_AI_TOKEN=leaked\n", shared);
    EXPECT_EQ(localConfiguration(env()), std::nullopt);
}

TEST_F(OnlineAIConfigurationTest, AnotherUsersConfigurationFileIsSkipped)
{
    const QString foreign
        = write(QStringLiteral("foreign.env"), "PALLAMO_AI_ENDPOINT=http://theirs.example\n");
    write(QStringLiteral(".pallamo-ai.env"), "PALLAMO_AI_ENDPOINT=http://mine.example\n");
    const QString foreignToken = write(QStringLiteral("foreign-token"), "theirs");
    // Handing a file to another user needs root; elsewhere this case cannot be set up.
    if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0
        || ::chown(QFile::encodeName(foreignToken).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot give a file to another user here";
    const auto configuration = localConfiguration(env({ { QStringLiteral("PALLAMO_AI_CONFIG_FILE"), foreign },
        { QStringLiteral("PALLAMO_AI_TOKEN_FILE"), foreignToken } }));
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->endpointURL.host(), QStringLiteral("mine.example"));
    EXPECT_EQ(configuration->bearerToken, std::nullopt);
}

TEST_F(OnlineAIConfigurationTest, OnlyTheBuiltInPublicEndpointMayCarryTheAccountToken)
{
    const QString host = QStringLiteral("ai.pallamo.example");
    const auto fallback = resolve(env(), host);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->configuration.endpointURL.toString(),
        QStringLiteral("https://ai.pallamo.example/v1/time-block-suggestions"));
    EXPECT_EQ(fallback->configuration.bearerToken, std::nullopt);
    EXPECT_TRUE(mayCarryAccountToken(*fallback, host));

    const auto local = resolve(
        env({ { QStringLiteral("PALLAMO_AI_ENDPOINT"), QStringLiteral("https://ai.pallamo.example") } }),
        host);
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->builtInPublicEndpoint);
    EXPECT_FALSE(mayCarryAccountToken(*local, host));
    const auto loopback = resolve(env({ { QStringLiteral("PALLAMO_AI_TOKEN"), QStringLiteral("t") } }), host);
    EXPECT_FALSE(mayCarryAccountToken(*loopback, host));

    // An endpoint that does not parse puts the public endpoint in use, without the local token.
    const auto unparsable
        = resolve(env({ { QStringLiteral("PALLAMO_AI_ENDPOINT"), QStringLiteral("http://[::1") },
                      { QStringLiteral("PALLAMO_AI_TOKEN"), QStringLiteral("t") } }),
            host);
    ASSERT_TRUE(unparsable);
    EXPECT_TRUE(unparsable->builtInPublicEndpoint);
    EXPECT_EQ(unparsable->configuration.bearerToken, std::nullopt);

    EXPECT_EQ(resolve(env(), QString()), std::nullopt);
}

TEST(OnlineTimeBlockSuggestionError, CodesAndRetryableFailures)
{
    using E = OnlineTimeBlockSuggestionError;
    EXPECT_EQ(E::http(503).code(), QStringLiteral("online_ai_http_503"));
    EXPECT_EQ(E::withReason(E::Kind::invalidResponse, QStringLiteral("decode_failed")).code(),
        QStringLiteral("online_ai_invalid_response_decode_failed"));
    EXPECT_EQ(E::of(E::Kind::insufficientEvidence).code(),
        QStringLiteral("online_ai_insufficient_specific_evidence"));
    for (const int status : { 408, 425, 429, 500, 503, 599 })
        EXPECT_TRUE(E::http(status).isRetryable()) << status;
    for (const int status : { 400, 401, 403, 404, 499, 600 })
        EXPECT_FALSE(E::http(status).isRetryable()) << status;
    EXPECT_TRUE(E::withReason(E::Kind::requestFailed, QStringLiteral("TimeoutError")).isRetryable());
    EXPECT_FALSE(E::withReason(E::Kind::invalidResponse, QStringLiteral("decode_failed")).isRetryable());
}

} // namespace
