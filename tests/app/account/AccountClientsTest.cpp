#include "app/account/AccountClients.h"
#include "app/account/AccountHttp.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;

template <typename T> std::optional<AccountResult<T>> waitFor(std::optional<AccountResult<T>>& result)
{
    QDeadlineTimer deadline(5000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result;
}

struct ClientFixture {
    LoopbackHttpServer server;
    QNetworkAccessManager* manager = AccountHttp::makeEphemeralManager(nullptr);
    ~ClientFixture() { delete manager; }

    std::optional<AccountResult<AccountIdentity>> bootstrap(int deadline = 5000)
    {
        URLSessionAccountBootstrapClient client(
            server.url("/functions/v1/account-bootstrap"), *manager, deadline);
        std::optional<AccountResult<AccountIdentity>> result;
        client.bootstrap(QStringLiteral("AT 1"), [&](AccountResult<AccountIdentity> r) { result = r; });
        return waitFor(result);
    }
    std::optional<AccountResult<AccountProfile>> profile()
    {
        URLSessionAccountProfileClient client(server.url("/oauth/userinfo"), *manager);
        std::optional<AccountResult<AccountProfile>> result;
        client.loadProfile(QStringLiteral("AT-2"), [&](AccountResult<AccountProfile> r) { result = r; });
        return waitFor(result);
    }
};

TEST(AccountBootstrapClient, PostsWithTheFourHeadersInOrderAndNoBody)
{
    ClientFixture f;
    f.server.setAnswer("POST", "/functions/v1/account-bootstrap",
        Answer::json(200, R"({"accountID":"6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c","plan":"free"})"));
    const auto result = f.bootstrap();
    ASSERT_TRUE(result && result->hasValue());
    EXPECT_EQ(result->value().accountID, QUuid("{6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c}"));
    ASSERT_EQ(f.server.requests().size(), 1u);
    const auto& request = f.server.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer AT 1"));
    EXPECT_EQ(request.header("Cache-Control"), QByteArray("no-store"));
    EXPECT_EQ(request.header("X-Pallamo-Account-Version"), QByteArray("2"));
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_FALSE(request.header("Cookie"));
    QList<QByteArray> ours;
    for (const QByteArray& name : request.headerNames()) {
        if (name == "authorization" || name == "accept" || name == "cache-control"
            || name == "x-pallamo-account-version")
            ours.append(name);
    }
    EXPECT_EQ(ours,
        (QList<QByteArray> { "authorization", "accept", "cache-control", "x-pallamo-account-version" }));
}

TEST(AccountBootstrapClient, TurnsEachBadAnswerIntoItsError)
{
    enum class Expect { rejected, invalidResponse, decoding };
    struct Case {
        int status;
        QByteArray body;
        Expect expect;
    };
    const Case cases[] = {
        { 401, R"({"accountID":"6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c"})", Expect::rejected },
        { 503, "", Expect::rejected },
        { 301, "", Expect::rejected },
        { 204, "", Expect::decoding },
        { 200, R"({"accountID":"not-a-uuid"})", Expect::invalidResponse },
        { 200, R"({"accountID":"{6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c}"})", Expect::invalidResponse },
        { 200, R"({"accountID":42})", Expect::decoding },
        { 200, R"({"id":"6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c"})", Expect::decoding },
        { 200, "[]", Expect::decoding },
    };
    for (const Case& c : cases) {
        ClientFixture f;
        Answer answer = Answer::json(c.status, c.body);
        if (c.status == 301)
            answer.headers.append({ "Location", f.server.url("/elsewhere").toEncoded() });
        f.server.setAnswer("POST", "/functions/v1/account-bootstrap", answer);
        const auto result = f.bootstrap();
        ASSERT_TRUE(result && !result->hasValue()) << c.status << c.body.constData();
        switch (c.expect) {
        case Expect::rejected:
            ASSERT_TRUE(accountErrorAs<AccountBootstrapError>(result->error())) << c.status;
            EXPECT_EQ(*accountErrorAs<AccountBootstrapError>(result->error()), AccountBootstrapError::rejected)
                << c.status;
            break;
        case Expect::invalidResponse:
            ASSERT_TRUE(accountErrorAs<AccountBootstrapError>(result->error())) << c.body.constData();
            EXPECT_EQ(*accountErrorAs<AccountBootstrapError>(result->error()),
                AccountBootstrapError::invalidResponse);
            break;
        case Expect::decoding:
            EXPECT_TRUE(accountErrorAs<AccountDecodingError>(result->error()))
                << c.status << c.body.constData();
            break;
        }
        EXPECT_EQ(f.server.requests().size(), 1u);
    }
}

TEST(AccountBootstrapClient, AServerThatDoesNotAnswerInTimeIsATransportTimeOut)
{
    ClientFixture f;
    Answer slow = Answer::json(200, R"({"accountID":"6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c"})");
    slow.delayMilliseconds = 2000;
    f.server.setAnswer("POST", "/functions/v1/account-bootstrap", slow);
    const auto result = f.bootstrap(200);
    ASSERT_TRUE(result && !result->hasValue());
    const auto* transport = accountErrorAs<AccountTransportError>(result->error());
    ASSERT_TRUE(transport);
    EXPECT_TRUE(transport->timedOut);
}

TEST(AccountBootstrapClient, AClosedPortIsATransportError)
{
    quint16 port = 0;
    {
        LoopbackHttpServer gone;
        port = gone.port();
    }
    QNetworkAccessManager manager;
    URLSessionAccountBootstrapClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), manager);
    std::optional<AccountResult<AccountIdentity>> result;
    client.bootstrap(QStringLiteral("A"), [&](AccountResult<AccountIdentity> r) { result = r; });
    ASSERT_TRUE(waitFor(result));
    ASSERT_TRUE(accountErrorAs<AccountTransportError>(result->error()));
    EXPECT_FALSE(accountErrorAs<AccountTransportError>(result->error())->timedOut);
}

TEST(AccountProfileClient, ReadsTheTrimmedAddressWithTwoHeaders)
{
    ClientFixture f;
    f.server.setAnswer(
        "GET", "/oauth/userinfo", Answer::json(200, R"({"email":"  mei@example.org\n","sub":"u1"})"));
    const auto result = f.profile();
    ASSERT_TRUE(result && result->hasValue());
    EXPECT_EQ(result->value().email, QStringLiteral("mei@example.org"));
    const auto& request = f.server.requests().front();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer AT-2"));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST(AccountProfileClient, TurnsEachBadAnswerIntoItsError)
{
    struct Case {
        int status;
        QByteArray body;
        std::optional<AccountProfileError> error; // none: a decoding error
    };
    const Case cases[] = {
        { 401, R"({"email":"mei@example.org"})", AccountProfileError::rejected },
        { 500, R"({"email":"mei@example.org"})", AccountProfileError::rejected },
        { 200, R"({"email":" \n\t"})", AccountProfileError::invalidResponse },
        { 200, R"({"email":7})", std::nullopt },
        { 200, "<html/>", std::nullopt },
    };
    for (const Case& c : cases) {
        ClientFixture f;
        f.server.setAnswer("GET", "/oauth/userinfo", Answer::json(c.status, c.body));
        const auto result = f.profile();
        ASSERT_TRUE(result && !result->hasValue()) << c.body.constData();
        if (c.error) {
            ASSERT_TRUE(accountErrorAs<AccountProfileError>(result->error())) << c.body.constData();
            EXPECT_EQ(*accountErrorAs<AccountProfileError>(result->error()), *c.error);
        } else {
            EXPECT_TRUE(accountErrorAs<AccountDecodingError>(result->error())) << c.body.constData();
        }
    }
}

} // namespace
