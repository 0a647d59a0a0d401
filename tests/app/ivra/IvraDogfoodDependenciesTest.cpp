#include "app/ivra/IvraCredentialSource.h"
#include "app/ivra/IvraDogfoodDependencies.h"
#include "app/ivra/IvraTurnWorker.h"
#include "core/TodayZedeRiviViewState.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include "IvraTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace IvraTestSupport;

const QString turnsPath = QStringLiteral("/v1/ivra/turns");
const QString plansPath = QStringLiteral("/v1/ivra/plans");
const QString zone = QStringLiteral("Asia/Shanghai");
const QUuid conversationID(QStringLiteral("{00000000-0000-4000-8000-0000000000C0}"));
const QUuid turnID(QStringLiteral("{00000000-0000-4000-8000-0000000000F1}"));
const QUuid requestID(QStringLiteral("{00000000-0000-4000-8000-0000000000E1}"));
// Tuesday 4 March 2025, 18:30 in Shanghai.
const QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(10, 30), QTimeZone::utc());

QUuid blockID(int n)
{
    return QUuid(QStringLiteral("B0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// An evidence plan for today's time placement, answering the request it gets.
LoopbackHttpServer::Answer todayPlan(const LoopbackHttpServer::Request& request)
{
    const QJsonObject body = bodyOf(request);
    const QJsonObject plan { { "requestId", body.value("requestId") }, { "turnId", body.value("turnId") },
        { "outcome", "evidence" }, { "intent", "回顾今天" },
        { "queries",
            QJsonArray { QJsonObject { { "id", "q1" }, { "capability", "timePlacement" },
                { "time", QJsonObject { { "kind", "currentDay" } } } } } },
        { "provenance", QJsonObject { { "routeVersion", "ivra-query-plan-v1" }, { "modelVersion", "planner-1" } } } };
    return LoopbackHttpServer::Answer::json(200, QJsonDocument(plan).toJson(QJsonDocument::Compact));
}

class IvraDogfoodDependenciesTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString path = temp.filePath(QStringLiteral("pallamo.sqlite"));
    LoopbackHttpServer server;

    std::optional<IvraDogfoodConfiguration> configuration() { return IvraDogfoodConfiguration { server.url(turnsPath) }; }

    std::shared_ptr<IvraTurnAdapter> adapter(std::optional<IvraDogfoodConfiguration> configured,
        std::optional<QString> database, const QString& timeZone = zone)
    {
        return IvraDogfoodDependencies::makeTurnAdapter(std::move(configured),
            std::make_shared<StaticIvraCredentialSource>(QStringLiteral("static-token")), std::move(database),
            Calendar(timeZone), nullptr, [] { return now; }, [] { return requestID; });
    }

    static IvraMessage userMessage(const QString& body)
    {
        IvraMessage m;
        m.id = QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000D1}"));
        m.conversationID = conversationID;
        m.turnID = turnID;
        m.body = body;
        m.createdAt = now;
        return m;
    }

    static IvraTurnRequest request(std::vector<IvraMessage> messages)
    {
        IvraTurnRequest r;
        r.conversation = { conversationID, IvraLens::free(), QStringLiteral("今天"), now, now };
        r.turnID = turnID;
        r.messages = std::move(messages);
        r.surface = { IvraSurfaceContext::Kind::zedeRivi, QStringLiteral("2025-03-04"), false };
        return r;
    }

    static IvraTurnOutcome run(std::shared_ptr<IvraTurnAdapter> adapter, IvraTurnRequest r)
    {
        IvraTurnWorker worker(std::move(adapter));
        std::optional<IvraTurnOutcome> outcome;
        worker.start(std::move(r), [&](const IvraTurnRequest&, const IvraTurnOutcome& o) { outcome = o; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
        return outcome.value_or(IvraTurnOutcome::unavailable(IvraTurnErrorCategory::unknown));
    }

    // A day of 60 five-minute blocks from 09:00 in Shanghai; the third is titled by an address.
    void storeBusyDay(SQLiteZedeRiviRepository& repository)
    {
        TodayZedeRiviViewState day;
        day.date = now;
        day.now = now;
        const QDateTime nine = QDateTime(QDate(2025, 3, 4), QTime(1, 0), QTimeZone::utc());
        for (int n = 1; n <= 60; ++n) {
            TimeBlock block;
            block.id = blockID(n);
            block.startAt = nine.addSecs((n - 1) * 300);
            block.endAt = block.startAt.addSecs(300);
            block.title = n == 3 ? QStringLiteral("github.com") : QStringLiteral("写稿 %1").arg(n);
            block.label = TimeBlockLabel::writing;
            block.state = TimeBlockState::confirmed;
            day.blocks.push_back(block);
        }
        repository.save(day);
    }
};

TEST_F(IvraDogfoodDependenciesTest, ABusyDayIsPlannedReadRedactedAnsweredAndStored)
{
    SQLiteZedeRiviRepository repository(path);
    storeBusyDay(repository);
    const IvraConversation conversation { conversationID, IvraLens::free(), QStringLiteral("今天"), now, now };
    repository.createIvraConversation(conversation, userMessage(QStringLiteral("今天做了什么")));

    server.setResponder("POST", plansPath, todayPlan);
    server.setResponder("POST", turnsPath,
        [](const LoopbackHttpServer::Request& r) { return okAnswer(r, { "b3", "b1", "b3" }); });
    const IvraTurnOutcome outcome = run(adapter(configuration(), path), request(repository.loadIvraMessages(conversationID)));

    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].path(), plansPath);
    EXPECT_EQ(server.requests()[1].path(), turnsPath);
    const QJsonObject planBody = bodyOf(server.requests()[0]);
    const QJsonObject finalBody = bodyOf(server.requests()[1]);
    EXPECT_EQ(planBody.value("environment").toObject().value("timezone"), zone);
    EXPECT_EQ(planBody.value("environment").toObject().value("now"), QStringLiteral("2025-03-04T18:30:00.000+08:00"));
    EXPECT_EQ(finalBody.value("requestId"), planBody.value("requestId"));
    EXPECT_EQ(finalBody.value("client").toObject().value("timezone"), zone);
    const QJsonObject context = finalBody.value("context").toObject();
    EXPECT_EQ(context.value("lensKind"), QStringLiteral("queryPlan"));
    const QJsonArray sources = context.value("sources").toArray();
    ASSERT_EQ(sources.size(), 40);
    EXPECT_EQ(sources.first().toObject().value("id"), QStringLiteral("b1"));
    const QJsonObject planned = finalBody.value("queryPlan").toObject().value("queries").toArray().first().toObject();
    EXPECT_EQ(planned.value("result"), QStringLiteral("found"));
    EXPECT_EQ(planned.value("scopeKey"), QStringLiteral("2025-03-04"));
    EXPECT_TRUE(server.requests()[1].body.contains("[已隐藏]"));
    EXPECT_FALSE(server.requests()[1].body.contains("github.com"));

    ASSERT_TRUE(outcome.completion()) << Json::enumName(outcome.category().value_or(IvraTurnErrorCategory::unknown)).toStdString();
    IvraMessage answer;
    answer.id = QUuid::createUuid();
    answer.conversationID = conversationID;
    answer.turnID = turnID;
    answer.ordinal = 1;
    answer.role = IvraMessageRole::assistant;
    answer.body = outcome.completion()->body;
    answer.state = IvraMessageState::complete;
    answer.createdAt = now.addSecs(5);
    answer.routeVersion = outcome.completion()->routeVersion;
    answer.modelVersion = outcome.completion()->modelVersion;
    answer.sources = outcome.completion()->sources;
    repository.completeIvraTurn(conversationID, turnID, answer);
    const auto stored = repository.loadIvraMessages(conversationID);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].sources,
        (std::vector<IvraMessageSource> { { IvraSourceKind::timeBlock, Json::uuidText(blockID(3)) },
            { IvraSourceKind::timeBlock, Json::uuidText(blockID(1)) } }));
}

TEST_F(IvraDogfoodDependenciesTest, WithoutAConfiguredHostEveryTurnIsRouteUnavailableAndNothingIsSent)
{
    SQLiteZedeRiviRepository repository(path);
    const IvraClientRoute route = IvraClientRoute::resolve({}, QString(), nullptr, nullptr);
    ASSERT_FALSE(route.endpoint);
    const auto configured = route.endpoint ? std::optional(IvraDogfoodConfiguration { *route.endpoint }) : std::nullopt;
    EXPECT_EQ(run(adapter(configured, path), request({ userMessage(QStringLiteral("今天做了什么")) })),
        IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(IvraDogfoodDependenciesTest, ADatabaseThatCannotBeReadGivesOneFreeContractTurnInTheUsersZone)
{
    const QString garbage = temp.filePath(QStringLiteral("garbage.sqlite"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database at all, not even close to one");
    file.close();
    server.setResponder("POST", turnsPath, [](const LoopbackHttpServer::Request& r) { return okAnswer(r); });
    const std::optional<QString> unreadable[] = { garbage, temp.filePath(QStringLiteral("missing.sqlite")), std::nullopt };
    for (const auto& database : unreadable) {
        const std::size_t before = server.requests().size();
        const auto outcome
            = run(adapter(configuration(), database, QStringLiteral("Europe/Berlin")), request({ userMessage(QStringLiteral("今天做了什么")) }));
        EXPECT_TRUE(outcome.completion()) << database.value_or("none").toStdString();
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto& sent = server.requests().back();
        EXPECT_EQ(sent.path(), turnsPath);
        const QJsonObject body = bodyOf(sent);
        EXPECT_EQ(body.value("context").toObject().value("lensKind"), QStringLiteral("free"));
        EXPECT_EQ(body.value("client").toObject().value("timezone"), QStringLiteral("Europe/Berlin"));
        EXPECT_EQ(body.value("client").toObject().value("appVersion"), QStringLiteral("0.2.1"));
    }
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("missing.sqlite"))));
}

TEST_F(IvraDogfoodDependenciesTest, AnImpossibleDateIsAnsweredWithoutReadingOrASecondCall)
{
    SQLiteZedeRiviRepository repository(path);
    server.setResponder("POST", plansPath, [](const LoopbackHttpServer::Request& request) {
        const QJsonObject body = bodyOf(request);
        const QJsonObject plan { { "requestId", body.value("requestId") }, { "turnId", body.value("turnId") },
            { "outcome", "evidence" }, { "intent", "查日期" },
            { "queries",
                QJsonArray { QJsonObject { { "id", "q1" }, { "capability", "todos" },
                    { "time", QJsonObject { { "kind", "calendarDate" }, { "year", 2025 }, { "month", 2 }, { "day", 30 } } } } } },
            { "provenance", QJsonObject { { "routeVersion", "ivra-query-plan-v1" }, { "modelVersion", "planner-1" } } } };
        return LoopbackHttpServer::Answer::json(200, QJsonDocument(plan).toJson(QJsonDocument::Compact));
    });
    const auto outcome = run(adapter(configuration(), path), request({ userMessage(QStringLiteral("2月30日做了什么")) }));
    ASSERT_TRUE(outcome.completion());
    EXPECT_EQ(outcome.completion()->body, QStringLiteral("这个日期不存在，请换一个有效日期。"));
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
