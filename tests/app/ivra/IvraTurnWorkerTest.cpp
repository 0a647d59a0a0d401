#include "app/ivra/IvraCredentialSource.h"
#include "app/ivra/IvraTurnWorker.h"
#include "app/ivra/OnlineIvraAIClient.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include "IvraTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace IvraTestSupport;

const QString turnsPath = QStringLiteral("/v1/ivra/turns");
const QUuid conversationID(QStringLiteral("{00000000-0000-4000-8000-0000000000C0}"));
const QUuid blockA(QStringLiteral("{00000000-0000-4000-8000-0000000000B1}"));
const QUuid blockB(QStringLiteral("{00000000-0000-4000-8000-0000000000B2}"));
const QDateTime start = QDateTime::fromMSecsSinceEpoch(1741050000000, Qt::UTC);

// The day of two blocks, whatever the lens asks.
class TwoBlockDay final : public IvraCanonicalContextProviding {
public:
    std::optional<IvraCanonicalContextProjection> projection(const IvraLens& lens, const QDateTime&) override
    {
        IvraCanonicalContextProjection p;
        p.resolvedLens = lens;
        for (const QUuid& id : { blockA, blockB })
            p.sources.push_back({ IvraLocalSourceReference::timeBlock(id), IvraContextSourceKind::timeBlock,
                IvraContextSourceState::settled, { { IvraContextFieldKey::title, QStringLiteral("写作"), true } } });
        return p;
    }
};

class TodayRouter final : public IvraTurnContextRouting {
public:
    IvraLens route(const IvraTurnRequest&, const QDateTime&) const override
    {
        return IvraLens::today(QStringLiteral("2025-03-04"));
    }
};

IvraMessage userMessage(std::int64_t ordinal, const QUuid& turn, QString body)
{
    IvraMessage m;
    m.id = QUuid::createUuid();
    m.conversationID = conversationID;
    m.turnID = turn;
    m.ordinal = ordinal;
    m.role = IvraMessageRole::user;
    m.body = std::move(body);
    m.state = IvraMessageState::pending;
    m.createdAt = start.addSecs(ordinal * 60);
    return m;
}

class IvraTurnWorkerTest : public ::testing::Test {
protected:
    std::shared_ptr<IvraTurnAdapter> adapter(std::shared_ptr<IvraCredentialSource> credentials,
        std::shared_ptr<IvraCanonicalContextProviding> provider = nullptr, double timeout = 30)
    {
        OnlineIvraAIClient::Configuration configuration;
        configuration.endpoint = server.url(turnsPath);
        configuration.credentials = std::move(credentials);
        configuration.timeout = timeout;
        auto assembler = provider ? IvraContextAssembler::standard(provider, std::make_shared<TodayRouter>())
                                  : IvraContextAssembler::standard();
        return std::make_shared<IvraContractTurnAdapter>(
            IvraContractRequestBuilder(std::move(assembler), QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"),
                QStringLiteral("Asia/Shanghai"), [] { return start; }, [] { return QUuid::createUuid(); }),
            std::make_shared<OnlineIvraAIClient>(configuration));
    }

    IvraTurnRequest request(std::vector<IvraMessage> messages)
    {
        IvraTurnRequest r;
        r.conversation = { conversationID, IvraLens::free(), QStringLiteral("对话"), start, start };
        r.turnID = messages.back().turnID;
        r.messages = std::move(messages);
        return r;
    }

    std::optional<IvraTurnOutcome> run(IvraTurnWorker& worker, IvraTurnRequest r)
    {
        std::optional<IvraTurnOutcome> outcome;
        worker.start(std::move(r), [&](const IvraTurnRequest&, const IvraTurnOutcome& o) { outcome = o; });
        EXPECT_FALSE(outcome) << "the outcome arrives by a queued call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        return outcome;
    }

    LoopbackHttpServer server;
    MainThreadAccount account;
    QObject mainThread;
};

TEST_F(IvraTurnWorkerTest, AContractTurnRunsOnTheWorkerAndItsCitedSourcesComeBackInOrder)
{
    server.setResponder("POST", turnsPath,
        [](const LoopbackHttpServer::Request& r) { return okAnswer(r, { "b2", "u1", "b1", "b2" }); });
    IvraTurnWorker worker(adapter(std::make_shared<StaticIvraCredentialSource>(QStringLiteral("static-token")),
        std::make_shared<TwoBlockDay>()));
    const auto outcome = run(worker, request({ userMessage(0, QUuid::createUuid(), QStringLiteral("今天做了什么")) }));
    ASSERT_TRUE(outcome && outcome->completion()) << (outcome && outcome->category() ? Json::enumName(*outcome->category()).toStdString() : "");
    EXPECT_EQ(outcome->completion()->sources,
        (std::vector<IvraMessageSource> { { IvraSourceKind::timeBlock, Json::uuidText(blockB) },
            { IvraSourceKind::timeBlock, Json::uuidText(blockA) } }));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& recorded = server.requests()[0];
    EXPECT_EQ(recorded.header("Authorization"), QByteArray("Bearer static-token"));
    EXPECT_EQ(recorded.header("Accept"), QByteArray("application/json"));
    const QJsonObject context = bodyOf(recorded).value("context").toObject();
    EXPECT_EQ(context.value("lensKind"), QStringLiteral("today"));
    EXPECT_EQ(recorded.body, IvraCanonicalProjectionEncoder::canonicalBytes(bodyOf(recorded)));
}

TEST_F(IvraTurnWorkerTest, TheAccountIsAskedOnTheMainThreadAndNeitherTokenNorTextIsLogged)
{
    LogCapture logs;
    account.token = QStringLiteral("account-token-123");
    server.setResponder("POST", turnsPath, [](const LoopbackHttpServer::Request& r) { return okAnswer(r); });
    const QUuid turn = QUuid::createUuid();
    {
        IvraTurnWorker worker(adapter(std::make_shared<AccountIvraCredentialSource>(&account, &mainThread)));
        const auto outcome = run(worker, request({ userMessage(0, turn, QStringLiteral("我的私人问题")) }));
        ASSERT_TRUE(outcome && outcome->completion());
    }
    EXPECT_EQ(account.calls, 1);
    EXPECT_TRUE(account.askedOnItsThread);
    EXPECT_EQ(server.requests().at(0).header("Authorization"), QByteArray("Bearer account-token-123"));
    EXPECT_TRUE(logs.contains(turn.toString(QUuid::WithoutBraces)));
    for (const char* secret : { "account-token-123", "我的私人问题", "你今天主要在写作" })
        EXPECT_FALSE(logs.contains(QString::fromUtf8(secret))) << secret;
}

TEST_F(IvraTurnWorkerTest, AFailingTokenSourceSendsNothing)
{
    IvraTurnWorker worker(adapter(std::make_shared<AccountIvraCredentialSource>(&account, &mainThread)));
    EXPECT_EQ(run(worker, request({ userMessage(0, QUuid::createUuid(), QStringLiteral("问")) })),
        IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable));
    EXPECT_TRUE(server.requests().empty());
    IvraTurnWorker unconfigured(nullptr);
    EXPECT_EQ(run(unconfigured, request({ userMessage(0, QUuid::createUuid(), QStringLiteral("问")) })),
        IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable));
}

TEST_F(IvraTurnWorkerTest, CancellingEndsTheTurnAndQuittingJoinsAHangingOne)
{
    LoopbackHttpServer::Answer never;
    never.never = true;
    server.setAnswer("POST", turnsPath, never);
    auto worker = std::make_unique<IvraTurnWorker>(
        adapter(std::make_shared<StaticIvraCredentialSource>(QStringLiteral("t")), nullptr));
    std::optional<IvraTurnOutcome> outcome;
    worker->start(request({ userMessage(0, QUuid::createUuid(), QStringLiteral("问")) }),
        [&](const IvraTurnRequest&, const IvraTurnOutcome& o) { outcome = o; });
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(worker->isBusy());
    worker->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(outcome, IvraTurnOutcome::unavailable(IvraTurnErrorCategory::cancelled));
    EXPECT_FALSE(worker->isBusy());

    LogCapture logs;
    bool answered = false;
    worker->start(request({ userMessage(0, QUuid::createUuid(), QStringLiteral("问")) }),
        [&](const IvraTurnRequest&, const IvraTurnOutcome&) { answered = true; });
    ASSERT_TRUE(server.waitForRequests(2));
    worker.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(logs.contains(QStringLiteral("did not stop")));
}

// Through the real repository on a real file: a stored answer that the privacy boundary
// would refuse never stops a later turn, and nothing of it leaves the machine.
TEST_F(IvraTurnWorkerTest, AStoredAnswerNamingAFileIsSentRedactedAndTheNewAnswerIsStored)
{
    QTemporaryDir temp;
    SQLiteZedeRiviRepository repository(temp.filePath(QStringLiteral("pallamo.sqlite")));
    const IvraConversation conversation { conversationID, IvraLens::free(), QStringLiteral("报告"), start, start };
    const QUuid firstTurn = QUuid::createUuid();
    repository.createIvraConversation(conversation, userMessage(0, firstTurn, QStringLiteral("报告在哪")));
    IvraMessage earlier;
    earlier.id = QUuid::createUuid();
    earlier.conversationID = conversationID;
    earlier.turnID = firstTurn;
    earlier.ordinal = 1;
    earlier.role = IvraMessageRole::assistant;
    earlier.body = QStringLiteral("在 report.pdf 第三页。");
    earlier.state = IvraMessageState::complete;
    earlier.createdAt = start.addSecs(30);
    repository.completeIvraTurn(conversationID, firstTurn, earlier);
    const QUuid secondTurn = QUuid::createUuid();
    repository.appendIvraUserMessage(userMessage(2, secondTurn, QStringLiteral("第三页讲了什么")));

    server.setResponder("POST", turnsPath, [](const LoopbackHttpServer::Request& r) { return okAnswer(r); });
    IvraTurnWorker worker(adapter(std::make_shared<StaticIvraCredentialSource>(QStringLiteral("t"))));
    IvraTurnRequest turn = request(repository.loadIvraMessages(conversationID));
    turn.conversation = conversation;
    const auto outcome = run(worker, turn);
    ASSERT_TRUE(outcome && outcome->completion());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].body.contains("report.pdf"));
    EXPECT_TRUE(server.requests()[0].body.contains("[已隐藏]"));

    IvraMessage answer;
    answer.id = QUuid::createUuid();
    answer.conversationID = conversationID;
    answer.turnID = secondTurn;
    answer.ordinal = 3;
    answer.role = IvraMessageRole::assistant;
    answer.body = outcome->completion()->body;
    answer.state = IvraMessageState::complete;
    answer.createdAt = start.addSecs(200);
    answer.routeVersion = outcome->completion()->routeVersion;
    answer.modelVersion = outcome->completion()->modelVersion;
    repository.completeIvraTurn(conversationID, secondTurn, answer);
    const auto stored = repository.loadIvraMessages(conversationID);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1].body, QStringLiteral("在 report.pdf 第三页。")); // stored as received
    EXPECT_EQ(stored[2].state, IvraMessageState::complete);
    EXPECT_EQ(stored[3].body, QStringLiteral("你今天主要在写作。"));

    // A new message naming an address is refused before anything is sent.
    const QUuid thirdTurn = QUuid::createUuid();
    repository.appendIvraUserMessage(userMessage(4, thirdTurn, QStringLiteral("看看 https://example.com/x")));
    turn = request(repository.loadIvraMessages(conversationID));
    turn.conversation = conversation;
    EXPECT_EQ(run(worker, turn), IvraTurnOutcome::unavailable(IvraTurnErrorCategory::contextUnavailable));
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
