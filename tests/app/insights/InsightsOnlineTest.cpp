#include "app/insights/InsightAskSession.h"
#include "app/insights/OnlineInsightAnswerClient.h"
#include "core/insights/InsightFixtures.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace InsightFixtures;

// The answer client against a loopback server started here, and the ask session's phases.

namespace {

const QString answersPath = QStringLiteral("/v1/insights/answers");

QByteArray answerFor(const QByteArray& requestBody, const char* route = "insights-answers-v3")
{
    const QString id = QJsonDocument::fromJson(requestBody).object().value("requestId").toString();
    return QJsonDocument(QJsonObject { { "requestId", id }, { "source", "onlineAI" }, { "answer", "主要在 Alpha。" },
                             { "facts", QJsonArray { "Alpha 1h" } }, { "sourceFactId", "direction:0" },
                             { "provenance", QJsonObject { { "routeVersion", route }, { "modelVersion", "m" } } } })
        .toJson(QJsonDocument::Compact);
}

// A ready day: three settled blocks of one project.
InsightProjection readyDay()
{
    const Theme alpha = project(1, QStringLiteral("Alpha"));
    return project(day(today(0), today(23)),
        { block(1, today(9), today(10), alpha), block(2, today(10), today(11), alpha), block(3, today(11), today(12), alpha) });
}

class InsightsOnline : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir home;
    int made = 0;

    std::map<QString, QString> environment(bool withToken) const
    {
        std::map<QString, QString> env { { QStringLiteral("HOME"), home.path() },
            { QStringLiteral("PALLAMO_AI_SUGGESTION_URL"), server.url(QStringLiteral("/v1/time-block-suggestions")).toString() } };
        if (withToken)
            env[QStringLiteral("PALLAMO_AI_TOKEN")] = QStringLiteral(" static-token ");
        return env;
    }

    std::shared_ptr<OnlineInsightAnswerClient> client(bool withToken = false)
    {
        auto madeClient = OnlineInsightAnswerClients::make(true, environment(withToken), QString(), &network);
        return std::get<std::shared_ptr<OnlineInsightAnswerClient>>(madeClient);
    }

    std::unique_ptr<InsightAskSession> session(InsightAskSession::ClientProvider provider)
    {
        return std::make_unique<InsightAskSession>(std::move(provider), [] { return id(4242); },
            InsightAskSession::Context { QStringLiteral("1.2.3"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") });
    }

    InsightAskSession::ClientProvider provider()
    {
        return [this]() -> OnlineInsightAnswerClients::Made {
            ++made;
            return client();
        };
    }

    static bool waitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            QTest::qWait(10);
        return done();
    }
};

} // namespace

TEST_F(InsightsOnline, PostsTheRequestWithItsHeadersAndReadsTheAnswer)
{
    server.setResponder("POST", answersPath, [](const LoopbackHttpServer::Request& r) {
        return LoopbackHttpServer::Answer::json(200, answerFor(r.body));
    });
    for (const bool withToken : { false, true }) {
        std::optional<OnlineInsightAnswerClient::Result> result;
        const auto request = OnlineInsightAnswerRequest::make(
            id(4242), InsightQuestion::summary, std::nullopt, readyDay(), { "1.2.3", "zh-Hans", "Asia/Shanghai" }, calendar());
        client(withToken)->answer(request, [&](OnlineInsightAnswerClient::Result r) { result = std::move(r); });
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        ASSERT_TRUE(std::holds_alternative<OnlineInsightAnswer>(*result));
        const auto& sent = server.requests().back();
        EXPECT_EQ(sent.path(), answersPath);
        EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(sent.body, *request.encoded());
        if (withToken)
            EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer static-token"));
        else
            EXPECT_FALSE(sent.header("Authorization"));
    }
}

TEST_F(InsightsOnline, FailuresBecomeTheirCategories)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        OnlineInsightErrorCategory category;
    } cases[] = {
        { "500", LoopbackHttpServer::Answer::json(500, "{}"), OnlineInsightErrorCategory::server },
        { "redirect", [] {
              auto a = LoopbackHttpServer::Answer::json(302, "");
              a.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/elsewhere")));
              return a;
          }(),
            OnlineInsightErrorCategory::server },
        { "not an answer", LoopbackHttpServer::Answer::json(200, "[1]"), OnlineInsightErrorCategory::validation },
        { "too large", LoopbackHttpServer::Answer::json(200, QByteArray(300'000, ' ')), OnlineInsightErrorCategory::validation },
    };
    for (const auto& c : cases) {
        server.setAnswer("POST", answersPath, c.answer);
        auto asking = session(provider());
        asking->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
        EXPECT_EQ(asking->phase(), InsightAskPhase::loading) << c.name;
        ASSERT_TRUE(waitFor([&] { return !asking->isLoading(); })) << c.name;
        EXPECT_EQ(asking->phase(), InsightAskPhase::error) << c.name;
        EXPECT_EQ(asking->errorCategory(), c.category) << c.name;
    }
    server.setResponder("POST", answersPath, [](const LoopbackHttpServer::Request& r) {
        return LoopbackHttpServer::Answer::json(200, answerFor(r.body, "insights-answers-v9"));
    });
    auto wrongRoute = session(provider());
    wrongRoute->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
    ASSERT_TRUE(waitFor([&] { return !wrongRoute->isLoading(); }));
    EXPECT_EQ(wrongRoute->errorCategory(), OnlineInsightErrorCategory::validation);
}

TEST_F(InsightsOnline, AShortDeadlineIsATransportFailure)
{
    LoopbackHttpServer::Answer silent;
    silent.never = true;
    server.setAnswer("POST", answersPath, silent);
    OnlineClientConfiguration configuration { server.url(answersPath), std::nullopt, 0.2, false };
    auto quick = std::make_shared<NetworkOnlineInsightAnswerClient>(configuration, nullptr, &network);
    auto asking = session([quick]() -> OnlineInsightAnswerClients::Made { return quick; });
    asking->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
    ASSERT_TRUE(waitFor([&] { return !asking->isLoading(); }));
    EXPECT_EQ(asking->errorCategory(), OnlineInsightErrorCategory::transport);
}

TEST_F(InsightsOnline, AResetDropsALateAnswerAndLoadingIgnoresMore)
{
    server.setResponder("POST", answersPath, [](const LoopbackHttpServer::Request& r) {
        auto a = LoopbackHttpServer::Answer::json(200, answerFor(r.body));
        a.delayMilliseconds = 150;
        return a;
    });
    auto asking = session(provider());
    asking->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
    asking->submit(InsightQuestion::primaryFlow, std::nullopt, readyDay(), calendar());
    EXPECT_EQ(made, 1); // the second one was ignored while loading
    asking->selectQuestion();
    ASSERT_TRUE(server.waitForRequests(1));
    // The late answer written, then a moment for it to have landed if it would.
    ASSERT_TRUE(server.waitForAnswers(1));
    QTest::qWait(100);
    EXPECT_EQ(asking->phase(), InsightAskPhase::idle);
    EXPECT_FALSE(asking->onlineAnswer());

    asking->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
    ASSERT_TRUE(waitFor([&] { return asking->phase() == InsightAskPhase::online; }));
    EXPECT_EQ(asking->onlineAnswer()->answer, QStringLiteral("主要在 Alpha。"));
    EXPECT_EQ(asking->answeredQuestion(), InsightQuestion::summary);
    // Asking the same again keeps the answer on screen while it loads.
    asking->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
    EXPECT_TRUE(asking->onlineAnswer());
    ASSERT_TRUE(waitFor([&] { return !asking->isLoading(); }));
    asking->submit(InsightQuestion::explore, QStringLiteral("别的问题"), readyDay(), calendar());
    EXPECT_FALSE(asking->onlineAnswer());
}

TEST_F(InsightsOnline, LocalChecksComeBeforeAnyClient)
{
    auto asking = session(provider());
    asking->submit(InsightQuestion::openSettings, std::nullopt, readyDay(), calendar());
    EXPECT_EQ(asking->phase(), InsightAskPhase::idle);
    asking->submit(InsightQuestion::explore, QStringLiteral(" \n "), readyDay(), calendar());
    EXPECT_EQ(asking->phase(), InsightAskPhase::idle);
    asking->submit(InsightQuestion::summary, std::nullopt, project(day(today(0), today(23)), {}), calendar());
    EXPECT_EQ(asking->phase(), InsightAskPhase::unavailable);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(server.requests().empty());

    auto noHost = session([] { return OnlineInsightAnswerClients::Made(OnlineInsightUnavailability::noHost); });
    noHost->submit(InsightQuestion::summary, std::nullopt, readyDay(), calendar());
    EXPECT_EQ(noHost->phase(), InsightAskPhase::error);
    EXPECT_EQ(noHost->errorCategory(), OnlineInsightErrorCategory::configuration);
    EXPECT_TRUE(noHost->lacksHost());
}

TEST_F(InsightsOnline, ClientsAreMadeOnlyWhereAllowed)
{
    using U = OnlineInsightUnavailability;
    const auto reason = [](const OnlineInsightAnswerClients::Made& made) -> std::optional<U> {
        if (const auto* u = std::get_if<U>(&made))
            return *u;
        return std::nullopt;
    };
    const std::map<QString, QString> nothing { { QStringLiteral("HOME"), home.path() } };
    EXPECT_EQ(reason(OnlineInsightAnswerClients::make(true, nothing, QString())), U::noHost);
    EXPECT_EQ(reason(OnlineInsightAnswerClients::make(false, environment(false), QString())), U::switchedOff);
    // Without a host, that is what is said, switch or not.
    EXPECT_EQ(reason(OnlineInsightAnswerClients::make(false, nothing, QString())), U::noHost);
    auto plain = nothing;
    plain[QStringLiteral("PALLAMO_AI_SUGGESTION_URL")] = QStringLiteral("http://example.org");
    EXPECT_EQ(reason(OnlineInsightAnswerClients::make(true, plain, QString())), U::notAllowed);
    const auto builtIn = OnlineInsightAnswerClients::make(true, nothing, QStringLiteral("ai.example.org"));
    const auto* network = dynamic_cast<NetworkOnlineInsightAnswerClient*>(
        std::get<std::shared_ptr<OnlineInsightAnswerClient>>(builtIn).get());
    ASSERT_TRUE(network);
    EXPECT_EQ(network->configuration().endpointURL.toString(), QStringLiteral("https://ai.example.org/v1/insights/answers"));
    EXPECT_EQ(network->configuration().timeout, 30);
}
