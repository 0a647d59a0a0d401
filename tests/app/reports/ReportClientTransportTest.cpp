#include "app/online/reports/ReportClientTransport.h"

#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

const QString path = QStringLiteral("/v1/daily-handoff/reports");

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

// Holds every request for a token until the test answers it.
class HeldTokenSource final : public AccountAccessTokenProviding {
public:
    std::vector<AccountCallback<QString>> waiting;
    void accessToken(AccountCallback<QString> done) override { waiting.push_back(std::move(done)); }
};

// A decoder as strict as a contract: a JSON object with "ok" true.
std::variant<QJsonObject, ReportClientError> decoded(const QByteArray& body)
{
    return ReportClientDecoding::decode<QJsonObject>(body, [](const QByteArray& bytes) {
        QJsonParseError error;
        const auto document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw std::runtime_error("not json");
        if (document.object().value(QStringLiteral("ok")) != QJsonValue(true))
            throw ReportContractViolation(ReportClientError::invalid(QStringLiteral("request_id_mismatch")));
        return document.object();
    });
}

// A JSON body of exactly `size` bytes that the decoder above accepts.
QByteArray paddedBody(int size)
{
    const QByteArray head = "{\"ok\":true,\"pad\":\"";
    const QByteArray tail = "\"}";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

class ReportClientTransportTest : public ::testing::Test {
protected:
    ReportClientTransport transport(std::optional<QString> staticToken = {}, AccountAccessTokenProviding* tokens = nullptr,
        double timeout = 45)
    {
        OnlineClientConfiguration configuration { server.url(path), staticToken, timeout, false };
        return ReportClientTransport(configuration, [tokens] { return tokens; }, &network);
    }

    std::optional<ReportClientTransport::Result> run(const ReportClientTransport& t, QByteArray body = "{\"a\":1}")
    {
        std::optional<ReportClientTransport::Result> result;
        call = t.post([body] { return std::optional<QByteArray>(body); },
            [&](ReportClientTransport::Result r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        return result;
    }

    static std::optional<ReportClientError> failure(const std::optional<ReportClientTransport::Result>& result)
    {
        if (result && std::holds_alternative<ReportClientError>(*result))
            return std::get<ReportClientError>(*result);
        return std::nullopt;
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<ReportClientTransport::Call> call;
};

TEST_F(ReportClientTransportTest, StatusesOutsideTwoHundredsAreServerErrorsAndTheRestIsDecoded)
{
    struct Case {
        int status;
        QByteArray body;
        std::optional<ReportClientError> expected;
    };
    const QByteArray good = "{\"ok\":true}";
    for (const Case& c : {
             Case { 199, good, ReportClientError::http(199) },
             Case { 200, good, std::nullopt },
             Case { 299, good, std::nullopt },
             Case { 300, good, ReportClientError::http(300) },
             Case { 302, good, ReportClientError::http(302) }, // never followed
             Case { 500, "not even json", ReportClientError::http(500) },
             Case { 204, "", ReportClientError::invalid(QStringLiteral("decode_failed")) },
             Case { 200, "{\"ok\":false}", ReportClientError::invalid(QStringLiteral("request_id_mismatch")) },
         }) {
        auto answer = LoopbackHttpServer::Answer::json(c.status, c.body);
        if (c.status == 302)
            answer.headers.append({ "Location", server.url(QStringLiteral("/elsewhere")).toEncoded() });
        server.setAnswer("POST", path, answer);
        const auto result = run(transport());
        ASSERT_TRUE(result) << c.status;
        std::optional<ReportClientError> error = failure(result);
        if (!error) {
            const auto report = decoded(std::get<QByteArray>(*result));
            if (std::holds_alternative<ReportClientError>(report))
                error = std::get<ReportClientError>(report);
        }
        EXPECT_EQ(error, c.expected) << c.status;
    }
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/elsewhere")).empty());
}

TEST_F(ReportClientTransportTest, AnswersPastTheSizeLimitAreRefused)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, paddedBody(262144)));
    const auto exact = run(transport());
    ASSERT_TRUE(exact && std::holds_alternative<QByteArray>(*exact));
    EXPECT_TRUE(std::holds_alternative<QJsonObject>(decoded(std::get<QByteArray>(*exact))));

    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, paddedBody(262145)));
    const auto error = failure(run(transport()));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ReportClientError::invalid(QStringLiteral("response_too_large")));
    EXPECT_EQ(error->category(), ReportErrorCategory::validation);
    // The decoding rule refuses the same sizes on its own.
    EXPECT_EQ(std::get<ReportClientError>(decoded(paddedBody(262145))).code, QStringLiteral("response_too_large"));
}

TEST_F(ReportClientTransportTest, TokensFollowTheirSource)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, "{\"ok\":true}"));
    FakeTokenSource account;
    account.token = QStringLiteral("  account-token \n");
    struct Case {
        std::optional<QString> staticToken;
        AccountAccessTokenProviding* tokens;
        std::optional<QByteArray> header;
    };
    for (const Case& c : {
             Case { std::nullopt, nullptr, std::nullopt },
             Case { QStringLiteral(" static "), nullptr, QByteArray("Bearer static") },
             Case { QStringLiteral("static"), &account, QByteArray("Bearer account-token") },
         }) {
        const std::size_t before = server.requests().size();
        ASSERT_TRUE(run(transport(c.staticToken, c.tokens)));
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto& sent = server.requests().back();
        EXPECT_EQ(sent.method, QByteArray("POST"));
        EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(sent.header("Authorization"), c.header);
        EXPECT_EQ(sent.body, QByteArray("{\"a\":1}"));
    }
}

TEST_F(ReportClientTransportTest, AFailingTokenSourceSendsNothing)
{
    FakeTokenSource broken;
    const auto error = failure(run(transport(QStringLiteral("static"), &broken)));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ReportClientError::failed(QStringLiteral("credential_unavailable")));
    EXPECT_EQ(error->category(), ReportErrorCategory::transport);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ReportClientTransportTest, SlowAndUnencodableCallsFailWithTheirCodes)
{
    auto slow = LoopbackHttpServer::Answer::json(200, "{\"ok\":true}");
    slow.never = true;
    server.setAnswer("POST", path, slow);
    const auto late = failure(run(transport({}, nullptr, 0.2)));
    ASSERT_TRUE(late);
    EXPECT_EQ(*late, ReportClientError::failed(QStringLiteral("TimeoutError")));

    std::optional<ReportClientTransport::Result> result;
    const std::size_t before = server.requests().size();
    call = transport().post([]() -> std::optional<QByteArray> { throw std::runtime_error("no"); },
        [&](ReportClientTransport::Result r) { result = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(failure(result), ReportClientError::invalid(QStringLiteral("encode_failed")));
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(ReportClientError::http(404).category(), ReportErrorCategory::server);
}

TEST_F(ReportClientTransportTest, TheDeadlineCountsTheTokensWait)
{
    server.setAnswer("POST", path, LoopbackHttpServer::Answer::json(200, "{\"ok\":true}"));
    HeldTokenSource held;
    const auto late = failure(run(transport({}, &held, 0.2)));
    ASSERT_TRUE(late);
    EXPECT_EQ(*late, ReportClientError::failed(QStringLiteral("TimeoutError")));
    // A token that comes after the deadline sends nothing (the send would start at once).
    ASSERT_EQ(held.waiting.size(), 1u);
    held.waiting.front()(QStringLiteral("late"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
