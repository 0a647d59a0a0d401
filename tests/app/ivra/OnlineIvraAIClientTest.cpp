#include "app/ivra/IvraCredentialSource.h"
#include "app/ivra/OnlineIvraAIClient.h"
#include "core/ivra/IvraProjectionEncoder.h"

#include "IvraTestSupport.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>

namespace {

using Error = OnlineIvraAIClientError;
using namespace IvraTestSupport;

const QString turnsPath = QStringLiteral("/v1/ivra/turns");
const QString plansPath = QStringLiteral("/v1/ivra/plans");

IvraContractRequest turnRequest(QString message = QStringLiteral("今天做了什么"))
{
    IvraContractRequest r;
    r.requestId = QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
    r.turnId = QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
    r.conversation = { QStringLiteral("free"), std::nullopt };
    r.client = { QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
    r.history = { { QStringLiteral("user"), message } };
    r.message = std::move(message);
    r.context = { QStringLiteral("free"), std::nullopt, QStringLiteral("rev"), {}, {}, {}, {} };
    return r;
}

class OnlineIvraAIClientTest : public ::testing::Test {
protected:
    OnlineIvraAIClient client(std::optional<QUrl> endpoint = {}, std::optional<QString> token = QStringLiteral("secret-token"),
        double timeout = 30, std::shared_ptr<IvraCredentialSource> credentials = nullptr)
    {
        OnlineIvraAIClient::Configuration configuration;
        configuration.endpoint = endpoint ? endpoint : std::optional(server.url(turnsPath));
        if (credentials)
            configuration.credentials = std::move(credentials);
        else if (token)
            configuration.credentials = std::make_shared<StaticIvraCredentialSource>(*token);
        configuration.timeout = timeout;
        configuration.diagnostics = sink;
        return OnlineIvraAIClient(configuration, [this] { return &network; });
    }

    std::optional<Error> sendFailure(OnlineIvraAIClient c, const IvraContractRequest& request = turnRequest())
    {
        try {
            c.send(request, cancellation);
            return std::nullopt;
        } catch (const OnlineIvraAIClientFailure& failure) {
            return failure.error;
        }
    }

    std::optional<Error> planFailure(OnlineIvraAIClient c, const IvraPlanRequest& request)
    {
        try {
            c.plan(request, cancellation);
            return std::nullopt;
        } catch (const OnlineIvraAIClientFailure& failure) {
            return failure.error;
        }
    }

    void answerEveryTurn()
    {
        server.setResponder("POST", turnsPath, [](const LoopbackHttpServer::Request& r) { return okAnswer(r); });
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    IvraTurnCancellation cancellation;
};

TEST_F(OnlineIvraAIClientTest, EndpointsMustBeSecureOrLoopbackAndNameTheTurnsPathExactly)
{
    const auto rule = [](const char* url, bool credentials = true, double timeout = 30) -> std::optional<Error> {
        try {
            OnlineIvraAIClient::checkedEndpoint(
                url ? std::optional(QUrl(QString::fromLatin1(url))) : std::nullopt, credentials, timeout);
            return std::nullopt;
        } catch (const OnlineIvraAIClientFailure& failure) {
            return failure.error;
        }
    };
    EXPECT_EQ(rule("HTTPS://ai.example/v1/ivra/turns"), std::nullopt);
    EXPECT_EQ(rule("https://ai.example:8443/v1/ivra/turns/"), std::nullopt);
    for (const char* loopback : { "http://localhost/v1/ivra/turns", "http://127.0.0.1:8787/v1/ivra/turns",
             "http://[::1]:9/v1/ivra/turns" })
        EXPECT_EQ(rule(loopback), std::nullopt) << loopback;
    for (const char* refused : { "ftp://ai.example/v1/ivra/turns", "http://ai.example/v1/ivra/turns",
             "http://127.0.0.2/v1/ivra/turns", "https://ai.example/v1/ivra/plans", "https://ai.example/v1/IVRA/turns",
             "https://ai.example/v1/ivra/turns?x=1", "https://ai.example/v1/ivra/turns#f",
             "https://me@ai.example/v1/ivra/turns", "https://me:pw@ai.example/v1/ivra/turns" })
        EXPECT_EQ(rule(refused), Error::invalidConfiguration) << refused;
    EXPECT_EQ(rule(nullptr, true, 0), Error::missingConfiguration);
    EXPECT_EQ(rule("https://ai.example/v1/ivra/turns", false, 0), Error::missingConfiguration);
    EXPECT_EQ(rule("https://ai.example/v1/ivra/turns", true, 0), Error::invalidConfiguration);
}

TEST_F(OnlineIvraAIClientTest, AMalformedTokenSendsNothing)
{
    answerEveryTurn();
    for (const char* token : { "", "  ", " secret", "secret ", "secret\n", "sec ret", "sec\tret" })
        EXPECT_EQ(sendFailure(client({}, QString::fromLatin1(token))), Error::invalidConfiguration) << token;
    EXPECT_EQ(sendFailure(client({}, std::nullopt)), Error::missingConfiguration);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OnlineIvraAIClientTest, ATurnIsPostedAsSortedCompactJsonWithItsThreeHeaders)
{
    answerEveryTurn();
    const auto response = client().send(turnRequest(), cancellation);
    EXPECT_EQ(response.segments.at(0).text, QStringLiteral("你今天主要在写作。"));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& recorded = server.requests()[0];
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.path(), turnsPath);
    EXPECT_EQ(recorded.header("Authorization"), QByteArray("Bearer secret-token"));
    EXPECT_EQ(recorded.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(recorded.header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(recorded.header("Cookie"));
    EXPECT_EQ(recorded.body, IvraCanonicalProjectionEncoder::canonicalBytes(turnRequest().toJson()));
    EXPECT_TRUE(recorded.body.startsWith(R"({"client":{"appVersion":"0.2.1","locale":"zh-Hans")"));
}

TEST_F(OnlineIvraAIClientTest, BodiesAreBoundedOnBothWays)
{
    answerEveryTurn();
    const auto sized = [](qsizetype bytes) {
        auto request = turnRequest(QString());
        request.history.clear();
        const qsizetype base = IvraCanonicalProjectionEncoder::canonicalBytes(request.toJson()).size();
        request.message = QString(bytes - base, QLatin1Char('x'));
        EXPECT_EQ(IvraCanonicalProjectionEncoder::canonicalBytes(request.toJson()).size(), bytes);
        return request;
    };
    EXPECT_EQ(sendFailure(client(), sized(OnlineIvraAIClient::maximumRequestBytes)), std::nullopt);
    EXPECT_EQ(sendFailure(client(), sized(OnlineIvraAIClient::maximumRequestBytes + 1)), Error::requestTooLarge);
    EXPECT_EQ(server.requests().size(), 1u);

    // Answers padded with white space to an exact size.
    const auto padded = [](int status, int size) {
        return [status, size](const LoopbackHttpServer::Request& r) {
            QByteArray body = answerTo(r);
            body += QByteArray(size - body.size(), ' ');
            return LoopbackHttpServer::Answer::json(status, body);
        };
    };
    server.setResponder("POST", turnsPath, padded(200, 65536));
    EXPECT_EQ(sendFailure(client()), std::nullopt);
    server.setResponder("POST", turnsPath, padded(200, 65537));
    EXPECT_EQ(sendFailure(client()), Error::responseTooLarge);
    server.setResponder("POST", turnsPath, padded(500, 65537));
    EXPECT_EQ(sendFailure(client()), Error::responseTooLarge);
}

TEST_F(OnlineIvraAIClientTest, StatusesAndRedirectsMapToTheirErrorsAndEveryTurnLeavesOneDiagnostic)
{
    const std::vector<std::pair<int, Error>> statuses { { 302, Error::serverFailure }, { 401, Error::unauthorized },
        { 403, Error::forbidden }, { 429, Error::rateLimited }, { 404, Error::serverFailure },
        { 500, Error::serverFailure } };
    for (const auto& [status, error] : statuses) {
        LoopbackHttpServer::Answer answer = LoopbackHttpServer::Answer::json(status, "{}");
        if (status == 302)
            answer.headers.append({ "Location", server.url(QStringLiteral("/elsewhere")).toEncoded() });
        server.setAnswer("POST", turnsPath, answer);
        EXPECT_EQ(sendFailure(client()), error) << status;
    }
    EXPECT_EQ(server.requestsTo(QStringLiteral("/elsewhere")).size(), 0u);
    server.setAnswer("POST", turnsPath, LoopbackHttpServer::Answer::json(200, R"({"requestId":1})"));
    EXPECT_EQ(sendFailure(client()), Error::malformedResponse);
    answerEveryTurn();
    EXPECT_EQ(sendFailure(client()), std::nullopt);
    EXPECT_EQ(sendFailure(client({}, QStringLiteral("a b"))), Error::invalidConfiguration);

    const auto diagnostics = sink->all();
    ASSERT_EQ(diagnostics.size(), statuses.size() + 3);
    EXPECT_EQ(diagnostics[0].statusCode, 302);
    EXPECT_EQ(diagnostics[0].error, Error::serverFailure);
    EXPECT_EQ(diagnostics[statuses.size() + 1].error, std::nullopt);
    EXPECT_EQ(diagnostics[statuses.size() + 1].segmentCount, 1);
    EXPECT_EQ(diagnostics.back().statusCode, std::nullopt);
}

TEST_F(OnlineIvraAIClientTest, APlanGoesBesideTheTurnsEndpointAndIsCheckedAgainstItsRequest)
{
    IvraPlanRequest request { QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000011}")),
        QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000012}")), {}, QStringLiteral("本周"),
        { QStringLiteral("2025-03-04T09:15:30.123+08:00"), QStringLiteral("Asia/Shanghai"), QStringLiteral("zh-Hans"),
            { QStringLiteral("settings"), std::nullopt, std::nullopt } } };
    const auto planAnswer = [](QString route, int queries, bool sameTurn) {
        return [=](const LoopbackHttpServer::Request& r) {
            const QJsonObject body = bodyOf(r);
            QJsonArray list;
            for (int i = 0; i < queries; ++i)
                list.append(QJsonObject { { "id", QStringLiteral("q%1").arg(i + 1) }, { "capability", "todos" } });
            const QJsonObject answer { { "requestId", body.value("requestId") },
                { "turnId", sameTurn ? body.value("turnId") : QJsonValue("00000000-0000-4000-8000-000000000099") },
                { "outcome", "evidence" }, { "intent", "回顾本周" }, { "queries", list },
                { "provenance", QJsonObject { { "routeVersion", route }, { "modelVersion", "planner-1" } } } };
            return LoopbackHttpServer::Answer::json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
        };
    };
    server.setResponder("POST", plansPath, planAnswer(QStringLiteral("ivra-query-plan-v1"), 6, true));
    EXPECT_EQ(client().plan(request, cancellation).queries.size(), 6u);
    EXPECT_EQ(server.requestsTo(plansPath).size(), 1u);
    server.setResponder("POST", plansPath, planAnswer(QStringLiteral("ivra-query-plan-v1"), 7, true));
    EXPECT_EQ(planFailure(client(), request), Error::malformedResponse);
    server.setResponder("POST", plansPath, planAnswer(QStringLiteral("ivra-turns-v1"), 1, true));
    EXPECT_EQ(planFailure(client(), request), Error::malformedResponse);
    server.setResponder("POST", plansPath, planAnswer(QStringLiteral("ivra-query-plan-v1"), 1, false));
    EXPECT_EQ(planFailure(client(), request), Error::malformedResponse);
    EXPECT_TRUE(sink->all().empty());
}

TEST_F(OnlineIvraAIClientTest, AnAnswerThatNeverComesEndsAtTheDeadlineOrWhenTheTurnIsCancelled)
{
    LoopbackHttpServer::Answer never;
    never.never = true;
    server.setAnswer("POST", turnsPath, never);
    EXPECT_EQ(sendFailure(client({}, QStringLiteral("secret-token"), 0.3)), Error::timeout);

    QTimer::singleShot(100, [this] { cancellation.cancel(); });
    EXPECT_EQ(sendFailure(client()), Error::cancelled);
    EXPECT_EQ(sendFailure(client()), Error::cancelled); // a cancelled turn sends nothing more
    EXPECT_EQ(server.requests().size(), 2u);
}

// Answers once its deadline has less than `leftMilliseconds` to run: the token it was given,
// or none.
class SlowCredentialSource final : public IvraCredentialSource {
public:
    SlowCredentialSource(std::optional<QString> token, qint64 leftMilliseconds)
        : m_token(std::move(token))
        , m_left(leftMilliseconds)
    {
    }
    std::optional<QString> token(IvraTurnCancellation&, QDeadlineTimer deadline) override
    {
        while (!deadline.isForever() && deadline.remainingTime() >= m_left)
            QThread::msleep(5);
        return m_token;
    }
    bool canAuthenticate() const override { return true; }

private:
    std::optional<QString> m_token;
    qint64 m_left;
};

TEST_F(OnlineIvraAIClientTest, AProviderThatDoesNotAnswerInTimeIsUnavailableAndTheRequestKeepsItsOwnTimeOut)
{
    answerEveryTurn();
    // No token by the end of the wait: the provider failed, whatever made it fail.
    EXPECT_EQ(sendFailure(client({}, std::nullopt, 0.3, std::make_shared<SlowCredentialSource>(std::nullopt, 1))),
        Error::credentialUnavailable);
    EXPECT_TRUE(server.requests().empty());
    ASSERT_EQ(sink->all().size(), 1u);
    EXPECT_FALSE(sink->all().front().statusCode);

    // A token that came late still leaves the request its whole time-out.
    server.setResponder("POST", turnsPath, [](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Answer answer = okAnswer(r);
        answer.delayMilliseconds = 150;
        return answer;
    });
    EXPECT_EQ(sendFailure(client({}, std::nullopt, 1.0,
                  std::make_shared<SlowCredentialSource>(QStringLiteral("secret-token"), 40))),
        std::nullopt);
}

} // namespace
