#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"

#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

namespace {

using Client = OnlineTimeBlockDescriptionClient;
using Error = OnlineTimeBlockSuggestionError;
using Payload = TimeBlockSuggestionPayload;

const QString path = QStringLiteral("/v2/time-block-descriptions");
const QString hash = QStringLiteral("sha256:0f");
const QUuid requestId(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));

QByteArray validBody(std::optional<QString> description = QStringLiteral("写接口文档"))
{
    QJsonObject root { { QStringLiteral("descriptionId"),
                           QStringLiteral("7D1C1E7A-9F4B-4B59-9E0B-6F1D2C3B4A59") },
        { QStringLiteral("payloadHash"), hash },
        { QStringLiteral("createdAt"), QStringLiteral("2025-03-04T01:31:00Z") },
        { QStringLiteral("expiresAt"), QStringLiteral("2025-03-04T09:31:00Z") },
        { QStringLiteral("source"), QStringLiteral("onlineAI") },
        { QStringLiteral("provenance"),
            QJsonObject { { QStringLiteral("routeVersion"), descriptionRouteVersion } } } };
    if (description)
        root.insert(QStringLiteral("description"), *description);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Payload payload()
{
    Payload p;
    p.blockId = QUuid(QStringLiteral("{5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F}"));
    p.localTitle = QStringLiteral("Docs");
    Payload::EvidenceSummary app;
    app.kind = EvidenceKind::app;
    app.title = QStringLiteral("Editor");
    Payload::EvidenceSummary secretTitle;
    secretTitle.kind = EvidenceKind::windowTitle;
    secretTitle.title = QStringLiteral("Salary review — Q3 offers");
    secretTitle.detail = QStringLiteral("Editor");
    Payload::EvidenceSummary url;
    url.kind = EvidenceKind::url;
    url.title = QStringLiteral("https://intranet.example/hr/salaries?employee=42");
    p.evidence = { app, secretTitle, url };
    p.outboundPrivacyRules = { { QStringLiteral("salary"), Payload::OutboundPrivacyRule::Action::noTitle } };
    return p;
}

class FakeTokenSource final : public AccountAccessTokenProviding {
public:
    std::optional<QString> token; // none: fails
    void accessToken(AccountCallback<QString> done) override
    {
        if (token)
            done(*token);
        else
            done(AccountAccessTokenError::unavailable);
    }
};

// A client against the loopback fake whose waits are recorded and pass at once.
class OnlineTimeBlockDescriptionClientTest : public ::testing::Test {
protected:
    Client client(
        OnlineTimeBlockSuggestionRetryPolicy policy = OnlineTimeBlockSuggestionRetryPolicy::standard(),
        std::optional<QString> staticToken = {}, AccountAccessTokenProviding* tokens = nullptr,
        double timeout = 150, std::optional<QUrl> endpoint = {})
    {
        const OnlineClientConfiguration configuration { endpoint.value_or(server.url(
                                                            QStringLiteral("/v1/time-block-suggestions"))),
            staticToken, timeout, false };
        auto sleep = [this](double seconds, std::function<void()> wake) -> std::function<void()> {
            waits.push_back(seconds);
            auto* timer = new QTimer;
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, wake] {
                timer->deleteLater();
                wake();
            });
            timer->start(holdWaits ? 60000 : 0);
            return [timer] { timer->deleteLater(); };
        };
        return Client(configuration, &network, std::move(policy), tokens, sleep,
            OnlineTimeBlockDescriptionRequest::Client {
                QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") });
    }

    std::optional<Client::Result> run(const Client& c, const Payload& p = payload())
    {
        std::optional<Client::Result> result;
        call = c.suggestion(p, hash, requestId, false, [&](Client::Result r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return result;
    }

    static Error failure(const std::optional<Client::Result>& result)
    {
        return result && std::holds_alternative<Error>(*result) ? std::get<Error>(*result)
                                                                : Error::of(Error::Kind::notConfigured);
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    std::vector<double> waits;
    bool holdWaits = false;
    std::shared_ptr<Client::Call> call;
};

TEST_F(OnlineTimeBlockDescriptionClientTest, RetriesServerErrorsAfterTwoAndEightSeconds)
{
    server.setAnswers("POST", path,
        { LoopbackHttpServer::Answer::json(503, "{}"), LoopbackHttpServer::Answer::json(503, "{}"),
            LoopbackHttpServer::Answer::json(200, validBody()) });
    const auto result = run(client());
    ASSERT_TRUE(result && std::holds_alternative<TimeBlockSuggestion>(*result));
    EXPECT_EQ(std::get<TimeBlockSuggestion>(*result).proposedDescription, QStringLiteral("写接口文档"));
    EXPECT_EQ(waits, (std::vector<double> { 2, 8 }));
    ASSERT_EQ(server.requestsTo(path).size(), 3u);
    const auto sent = server.requestsTo(path).front();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
}

TEST_F(OnlineTimeBlockDescriptionClientTest, StatusesEndTheCallAfterTheirAttempts)
{
    const struct {
        int status;
        std::size_t attempts;
    } cases[]
        = { { 503, 3 }, { 429, 3 }, { 408, 3 }, { 400, 1 }, { 401, 1 }, { 403, 1 }, { 404, 1 }, { 302, 1 } };
    for (const auto& c : cases) {
        waits.clear();
        auto answer = LoopbackHttpServer::Answer::json(c.status, "{}");
        if (c.status == 302) // never followed: the token stays with the configured host
            answer.headers = { { "Location", server.url(QStringLiteral("/elsewhere")).toEncoded() } };
        server.setAnswers("POST", path, { answer });
        const std::size_t before = server.requestsTo(path).size();
        const auto result = run(client());
        EXPECT_EQ(failure(result), Error::http(c.status)) << c.status;
        EXPECT_EQ(server.requestsTo(path).size() - before, c.attempts) << c.status;
        EXPECT_TRUE(server.requestsTo(QStringLiteral("/elsewhere")).empty());
    }
}

TEST_F(OnlineTimeBlockDescriptionClientTest, AnswersThatCannotBeUsedAreNotRetried)
{
    const struct {
        QByteArray body;
        Error expected;
    } cases[] = {
        { "not json", Error::withReason(Error::Kind::invalidResponse, QStringLiteral("decode_failed")) },
        { "{\"source\":\"onlineAI\"}",
            Error::withReason(Error::Kind::invalidResponse, QStringLiteral("decode_failed")) },
        { validBody(std::nullopt),
            Error::withReason(Error::Kind::noSuggestion, QStringLiteral("model_abstained")) },
    };
    for (const auto& c : cases) {
        server.setAnswers("POST", path, { LoopbackHttpServer::Answer::json(200, c.body) });
        const std::size_t before = server.requestsTo(path).size();
        EXPECT_EQ(failure(run(client())), c.expected) << c.body.toStdString();
        EXPECT_EQ(server.requestsTo(path).size() - before, 1u);
    }
    EXPECT_TRUE(waits.empty());
}

TEST_F(OnlineTimeBlockDescriptionClientTest, BearerTokenFollowsTheTokenSourceRules)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, validBody()));
    FakeTokenSource blank;
    blank.token = QStringLiteral("  ");
    FakeTokenSource account;
    account.token = QStringLiteral(" account-token\n");
    const struct {
        std::optional<QString> staticToken;
        AccountAccessTokenProviding* source;
        std::optional<QByteArray> header;
    } cases[] = {
        { std::nullopt, nullptr, std::nullopt },
        { std::nullopt, &blank, std::nullopt },
        { QStringLiteral(" static "), nullptr, QByteArray("Bearer static") },
        { QStringLiteral("static"), &blank, QByteArray("Bearer static") },
        { QStringLiteral("static"), &account, QByteArray("Bearer account-token") },
    };
    for (const auto& c : cases) {
        const auto result
            = run(client(OnlineTimeBlockSuggestionRetryPolicy::standard(), c.staticToken, c.source));
        ASSERT_TRUE(result && std::holds_alternative<TimeBlockSuggestion>(*result));
        EXPECT_EQ(server.requests().back().header("Authorization"), c.header);
    }

    FakeTokenSource failing;
    const std::size_t before = server.requests().size();
    EXPECT_EQ(failure(run(client(
                  OnlineTimeBlockSuggestionRetryPolicy::standard(), QStringLiteral("static"), &failing))),
        Error::of(Error::Kind::credentialUnavailable));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(OnlineTimeBlockDescriptionClientTest, DeadlineAndTransportFailuresAreRetriedByTheirKeyName)
{
    LoopbackHttpServer::Answer silent;
    silent.never = true;
    server.setAnswer("POST", path, silent);
    const auto timedOut = run(client({ { 0 } }, {}, nullptr, 0.2));
    EXPECT_EQ(
        failure(timedOut), Error::withReason(Error::Kind::requestFailed, QStringLiteral("TimeoutError")));
    EXPECT_EQ(server.requestsTo(path).size(), 2u);

    // Nothing listens on the configured port once the fake is gone.
    auto gone = std::make_unique<LoopbackHttpServer>();
    const QUrl closed = gone->url(QStringLiteral("/v1/time-block-suggestions"));
    gone.reset();
    const Client refused = client(OnlineTimeBlockSuggestionRetryPolicy::standard(), {}, nullptr, 150, closed);
    waits.clear();
    EXPECT_EQ(failure(run(refused)),
        Error::withReason(Error::Kind::requestFailed, QStringLiteral("ConnectionRefusedError")));
    EXPECT_EQ(waits, (std::vector<double> { 2, 8 }));
}

TEST_F(OnlineTimeBlockDescriptionClientTest, CancellingDuringAWaitEndsWithCancellation)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(503, "{}"));
    holdWaits = true;
    std::optional<Client::Result> result;
    call = client().suggestion(
        payload(), hash, requestId, false, [&](Client::Result r) { result = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waits.empty(); }, 5000));
    call->cancel();
    ASSERT_TRUE(result);
    EXPECT_EQ(failure(result), Error::of(Error::Kind::cancelled));
    QTest::qWait(50);
    EXPECT_EQ(server.requestsTo(path).size(), 1u);
}

TEST_F(OnlineTimeBlockDescriptionClientTest, CancellingARequestInFlightEndsWithCancellationOnce)
{
    LoopbackHttpServer::Answer silent;
    silent.never = true;
    server.setAnswer("POST", path, silent);
    int answers = 0;
    std::optional<Client::Result> result;
    call = client().suggestion(payload(), hash, requestId, false, [&](Client::Result r) {
        ++answers;
        result = std::move(r);
    });
    ASSERT_TRUE(server.waitForRequests(1));
    call->cancel();
    call->cancel();
    QTest::qWait(50);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(failure(result), Error::of(Error::Kind::cancelled));
    EXPECT_TRUE(waits.empty());
}

TEST_F(OnlineTimeBlockDescriptionClientTest, WithheldTitlesAndFullAddressesNeverReachTheService)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, validBody()));
    const auto result = run(client());
    ASSERT_TRUE(result && std::holds_alternative<TimeBlockSuggestion>(*result));
    const QByteArray sent = server.requestsTo(path).front().body;
    for (const char* secret : { "Salary", "salaries", "employee", "/hr", "Docs" })
        EXPECT_FALSE(sent.contains(secret)) << secret;
    EXPECT_TRUE(sent.contains("\"urlDomain\":\"intranet.example\""));
    EXPECT_TRUE(sent.contains(R"("client":{"locale":"zh-Hans","timezone":"Asia\/Shanghai"})"));
    EXPECT_TRUE(sent.contains(R"("includeFounderDiagnostics":false)"));
    // The suggestion's own summary is local and keeps the block's lines.
    EXPECT_EQ(std::get<TimeBlockSuggestion>(*result).evidenceSummary.size(), 3u);
}

TEST_F(OnlineTimeBlockDescriptionClientTest, LocallyConfiguredEndpointsNeverGetTheAccountToken)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, validBody()));
    FakeTokenSource account;
    account.token = QStringLiteral("account-token");
    const OnlineAIConfiguration::Environment environment {
        { QStringLiteral("PALLAMO_AI_ENDPOINT"), server.url(QString()).toString() },
        { QStringLiteral("PALLAMO_AI_TOKEN"), QStringLiteral("dev-token") },
        { QStringLiteral("HOME"), QStringLiteral("/nonexistent") },
    };
    // Even a public host that names the loopback address does not make a local endpoint public.
    const auto store
        = makeOnlineTimeBlockDescriptionClient(environment, QStringLiteral("127.0.0.1"), &network, &account);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->configuration().timeout, 150);
    std::optional<Client::Result> result;
    call = store->suggestion(
        payload(), hash, requestId, false, [&](Client::Result r) { result = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(server.requests().back().header("Authorization"), QByteArray("Bearer dev-token"));

    EXPECT_EQ(
        makeOnlineTimeBlockDescriptionClient(
            { { QStringLiteral("HOME"), QStringLiteral("/nonexistent") } }, QString(), &network, &account),
        nullptr);
}

TEST(OnlineTimeBlockDescriptionEndpoint, ReplacesTheSuggestionPathOnly)
{
    const struct {
        const char* configured;
        std::optional<QString> expected;
    } cases[] = {
        { "http://127.0.0.1:8787/v1/time-block-suggestions",
            QStringLiteral("http://127.0.0.1:8787/v2/time-block-descriptions") },
        { "https://dev.example/base/v1/time-block-suggestions",
            QStringLiteral("https://dev.example/base/v2/time-block-descriptions") },
        { "https://dev.example/v2/time-block-descriptions",
            QStringLiteral("https://dev.example/v2/time-block-descriptions") },
        { "https://dev.example//v1/time-block-suggestions",
            QStringLiteral("https://dev.example/v2/time-block-descriptions") },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto url
            = Client::descriptionEndpoint({ QUrl(QString::fromUtf8(c.configured)), {}, 150, false });
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, c.expected) << c.configured;
    }
}

} // namespace
