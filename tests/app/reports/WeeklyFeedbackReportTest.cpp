#include "app/online/OnlineClients.h"
#include "app/online/reports/WeeklyFeedbackReport.h"
#include "app/online/reports/WeeklyFeedbackReportRunner.h"

#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An understanding request with blocks b1 to b5, todos t1 and t2 and reviews r1 to r8.
WeeklyFeedbackReportRequest request(std::optional<WeeklyFeedbackReportComponent> component = WeeklyFeedbackReportComponent::understanding)
{
    WeeklyFeedbackReportRequest r;
    r.requestId = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
    if (component) {
        r.generationBatchId = QStringLiteral("BBBBBBBB-0000-0000-0000-00000000000B");
        r.component = component;
    }
    for (int i = 1; i <= 12; ++i) {
        WeeklyFeedbackReportRequest::Block b;
        b.sourceId = QStringLiteral("b%1").arg(i);
        b.localBlockID = QUuid::createUuid();
        r.blocks.push_back(b);
    }
    for (int i = 1; i <= 2; ++i) {
        WeeklyFeedbackReportRequest::Todo t;
        t.sourceId = QStringLiteral("t%1").arg(i);
        t.localTodoID = QUuid::createUuid();
        r.todos.push_back(t);
    }
    for (int i = 1; i <= 8; ++i) {
        WeeklyFeedbackReportRequest::Review v;
        v.sourceId = QStringLiteral("r%1").arg(i);
        v.localReviewID = QUuid::createUuid();
        r.reviews.push_back(v);
    }
    return r;
}

QJsonObject answer(const WeeklyFeedbackReportRequest& r)
{
    QJsonObject root { { "requestId", r.requestId.toLower() }, { "source", "onlineAI" },
        { "provenance", QJsonObject { { "routeVersion", "weekly-feedback-reports-v4" }, { "modelVersion", " m1 " } } } };
    if (r.component)
        root.insert("component", weeklyReportComponentName(*r.component));
    if (r.generationBatchId)
        root.insert("generationBatchId", r.generationBatchId->toLower());
    return root;
}

QByteArray bytes(const QJsonObject& root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::variant<WeeklyFeedbackReport, ReportClientError> check(const QJsonObject& root, const WeeklyFeedbackReportRequest& r)
{
    return decodedWeeklyFeedbackReport(bytes(root), r);
}

QString code(const std::variant<WeeklyFeedbackReport, ReportClientError>& result)
{
    return std::holds_alternative<ReportClientError>(result) ? std::get<ReportClientError>(result).code : QString();
}

QJsonArray strings(std::initializer_list<const char*> items)
{
    QJsonArray array;
    for (const char* item : items)
        array.append(QString::fromLatin1(item));
    return array;
}

TEST(WeeklyFeedbackReportTest, IdentityAndProvenanceAreCheckedInOrder)
{
    const auto understanding = request();
    const auto nextWeek = request(WeeklyFeedbackReportComponent::nextWeek);
    struct Case {
        const char* name;
        const WeeklyFeedbackReportRequest& sent;
        std::function<void(QJsonObject&)> edit;
        const char* code;
    };
    const std::vector<Case> cases {
        { "lower-case batch echo", understanding, [](QJsonObject&) {}, "" },
        { "no component, wrong id too", nextWeek,
            [](QJsonObject& o) {
                o.remove("component");
                o["requestId"] = "other";
            },
            "component_identity_mismatch" },
        { "other component", understanding, [](QJsonObject& o) { o["component"] = "changes"; }, "component_identity_mismatch" },
        { "batch missing", understanding, [](QJsonObject& o) { o.remove("generationBatchId"); }, "component_identity_mismatch" },
        { "batch null", understanding, [](QJsonObject& o) { o["generationBatchId"] = QJsonValue::Null; },
            "component_identity_mismatch" },
        { "other batch", understanding, [](QJsonObject& o) { o["generationBatchId"] = "x"; }, "component_identity_mismatch" },
        { "request id", understanding, [](QJsonObject& o) { o["requestId"] = "other"; }, "request_id_mismatch" },
        { "request id missing", understanding, [](QJsonObject& o) { o.remove("requestId"); }, "request_id_mismatch" },
        { "source case", understanding, [](QJsonObject& o) { o["source"] = "OnlineAI"; }, "invalid_source" },
        { "source missing", understanding, [](QJsonObject& o) { o.remove("source"); }, "invalid_source" },
        { "route version", understanding,
            [](QJsonObject& o) { o["provenance"] = QJsonObject { { "routeVersion", "weekly-feedback-reports-v3" } }; },
            "invalid_route_version" },
        { "provenance missing", understanding, [](QJsonObject& o) { o.remove("provenance"); }, "invalid_route_version" },
        { "component not a name", understanding, [](QJsonObject& o) { o["component"] = "summary"; }, "decode_failed" },
        { "component not text", understanding, [](QJsonObject& o) { o["component"] = 1; }, "decode_failed" },
        { "batch not text", understanding, [](QJsonObject& o) { o["generationBatchId"] = QJsonArray(); }, "decode_failed" },
        { "insights not a list", understanding, [](QJsonObject& o) { o["insights"] = "many"; }, "" },
    };
    for (const Case& c : cases) {
        QJsonObject root = answer(c.sent);
        c.edit(root);
        const auto result = check(root, c.sent);
        EXPECT_EQ(code(result), QString::fromLatin1(c.code)) << c.name;
        if (!*c.code) {
            const auto& report = std::get<WeeklyFeedbackReport>(result);
            EXPECT_EQ(report.modelVersion, QStringLiteral("m1")) << c.name;
            EXPECT_TRUE(report.insights.empty()) << c.name;
        }
    }
    EXPECT_EQ(code(decodedWeeklyFeedbackReport("[1]", understanding)), QStringLiteral("decode_failed"));
    // A snapshot with neither batch nor component matches an answer with neither.
    EXPECT_EQ(code(check(answer(request(std::nullopt)), request(std::nullopt))), QString());
}

TEST(WeeklyFeedbackReportTest, SectionsAreTrimmedCappedAndResolved)
{
    const auto r = request();
    QJsonObject root = answer(r);
    QJsonArray insights;
    insights.append(QJsonObject { { "kind", "progress" }, { "headline", "  " }, { "body", "\n" } });
    for (int i = 2; i <= 8; ++i) {
        insights.append(QJsonObject { { "kind", i == 3 ? "mood" : "friction" }, { "headline", QStringLiteral(" 第%1条 ").arg(i) },
            { "body", "b" } });
    }
    insights.insert(1, QStringLiteral("not an insight")); // dropped before the first six are taken
    QJsonObject second = insights[2].toObject();
    second["blockSourceIds"] = QJsonArray { "b3", "b3", "b99", "B1", 5, "b1" };
    second["reviewSourceIds"] = strings({ "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8" });
    second["todoSourceIds"] = "t1";
    insights[2] = second;
    root["insights"] = insights;
    root["overallView"] = QJsonObject { { "headline", " " }, { "body", " 整体 " },
        { "blockSourceIds", strings({ "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", "b11", "b12" }) } };
    root["suggestions"] = QJsonArray { QJsonObject { { "text", " " }, { "rationale", "" } },
        QJsonObject { { "text", " 早睡 " }, { "todoSourceIds", strings({ "t2", "t9", "t1" }) } },
        QJsonObject { { "text", "third" } } };
    root["provenance"] = QJsonObject { { "routeVersion", "weekly-feedback-reports-v4" }, { "modelVersion", "   " },
        { "fallbackReason", "quota" } };
    const auto result = check(root, r);
    ASSERT_EQ(code(result), QString());
    const auto& report = std::get<WeeklyFeedbackReport>(result);

    ASSERT_EQ(report.insights.size(), 5u); // the first six minus the blank one
    for (std::size_t i = 0; i < report.insights.size(); ++i)
        EXPECT_EQ(report.insights[i].section.headline, QStringLiteral("第%1条").arg(i + 2));
    const auto& cited = report.insights[0].section;
    EXPECT_EQ(cited.sourceBlockIDs, (std::vector<QUuid> { r.blocks[2].localBlockID, r.blocks[0].localBlockID }));
    EXPECT_TRUE(cited.sourceTodoIDs.empty());
    ASSERT_EQ(cited.sourceReviewIDs.size(), 7u);
    EXPECT_EQ(cited.sourceReviewIDs.back(), r.reviews[6].localReviewID);
    EXPECT_EQ(report.insights[0].kind, WeeklyFeedbackInsightKind::friction);
    EXPECT_EQ(report.insights[1].kind, WeeklyFeedbackInsightKind::observation);

    ASSERT_TRUE(report.overallView);
    EXPECT_EQ(report.overallView->headline, QString());
    EXPECT_EQ(report.overallView->body, QStringLiteral("整体"));
    ASSERT_EQ(report.overallView->sourceBlockIDs.size(), 10u);
    EXPECT_EQ(report.overallView->sourceBlockIDs.back(), r.blocks[9].localBlockID);

    ASSERT_EQ(report.suggestions.size(), 1u); // the third is never considered
    EXPECT_EQ(report.suggestions[0].text, QStringLiteral("早睡"));
    EXPECT_EQ(report.suggestions[0].sourceTodoIDs, (std::vector<QUuid> { r.todos[1].localTodoID, r.todos[0].localTodoID }));
    EXPECT_EQ(report.modelVersion, QString());
    EXPECT_EQ(report.fallbackReason, QStringLiteral("quota"));

    root["overallView"] = QJsonObject { { "headline", " " }, { "body", "" } };
    EXPECT_FALSE(std::get<WeeklyFeedbackReport>(check(root, r)).overallView);
}

TEST(WeeklyFeedbackReportTest, AComponentReplacesOnlyItsOwnSection)
{
    WeeklyFeedbackReport current;
    current.overallView = WeeklyFeedbackReportSection { QStringLiteral("变化"), {}, {}, {}, {} };
    current.suggestions = { { QStringLiteral("old"), {}, {}, {}, {} } };
    current.routeVersion = QStringLiteral("v-old");
    current.modelVersion = QStringLiteral("m-old");
    current.fallbackReason = QStringLiteral("old");

    WeeklyFeedbackReport answered;
    answered.insights = { { WeeklyFeedbackInsightKind::question, { QStringLiteral("问"), {}, {}, {}, {} } } };
    answered.suggestions = { { QStringLiteral("new"), {}, {}, {}, {} } };
    answered.routeVersion = QStringLiteral("v-new");
    answered.modelVersion = QStringLiteral("m-new");

    const auto merged = current.replacing(WeeklyFeedbackReportComponent::understanding, answered);
    EXPECT_EQ(merged.insights, answered.insights);
    EXPECT_EQ(merged.overallView, current.overallView);
    EXPECT_EQ(merged.suggestions, current.suggestions);
    EXPECT_EQ(merged.routeVersion, QStringLiteral("v-new"));
    EXPECT_EQ(merged.modelVersion, QStringLiteral("m-new"));
    EXPECT_FALSE(merged.fallbackReason);

    const auto next = WeeklyFeedbackReport::empty().replacing(WeeklyFeedbackReportComponent::nextWeek, answered);
    EXPECT_EQ(next.suggestions, answered.suggestions);
    EXPECT_TRUE(next.insights.empty());
    EXPECT_FALSE(WeeklyFeedbackReport::empty().replacing(WeeklyFeedbackReportComponent::changes, answered).overallView);
}

// The process's online configuration pointed at a loopback server for one test.
class ScopedEndpoint {
public:
    explicit ScopedEndpoint(const QUrl& base)
    {
        for (const char* key : { "PALLAMO_AI_SUGGESTION_URL", "PALLAMO_AI_ENDPOINT", "PALLAMO_AI_TOKEN" }) {
            if (qEnvironmentVariableIsSet(key))
                m_saved.emplace_back(key, qgetenv(key));
            qunsetenv(key);
        }
        qputenv("PALLAMO_AI_ENDPOINT", base.toEncoded());
        qputenv("PALLAMO_AI_TOKEN", "static-token");
    }
    ~ScopedEndpoint()
    {
        qunsetenv("PALLAMO_AI_ENDPOINT");
        qunsetenv("PALLAMO_AI_TOKEN");
        for (const auto& [key, value] : m_saved)
            qputenv(key, value);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST(WeeklyFeedbackReportClientTest, AComponentRequestTravelsThroughTheClientAndBack)
{
    LoopbackHttpServer server;
    const QString path = QStringLiteral("/v1/weekly-feedback/reports");
    const auto r = request(WeeklyFeedbackReportComponent::changes);
    QJsonObject root = answer(r);
    root["overallView"] = QJsonObject { { "headline", "这周" }, { "body", "更专注" }, { "blockSourceIds", strings({ "b2" }) },
        { "reviewSourceIds", strings({ "r8", "r9" }) } };
    std::vector<LoopbackHttpServer::Answer> answers { LoopbackHttpServer::Answer::json(200, bytes(root)),
        LoopbackHttpServer::Answer::json(200, "{\"requestId\": 7") };
    server.setAnswers("POST", path, answers);

    // The configured suggestion endpoint gains its path; the report path is its sibling.
    const ScopedEndpoint endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
    const auto client = OnlineClients::makeWeeklyFeedbackReportClient();
    const auto run = weeklyFeedbackReportRunner(client);
    ASSERT_TRUE(run);
    EXPECT_EQ(client->configuration().endpointURL.path(), path);

    const auto ask = [&] {
        std::optional<WeeklyFeedbackReportResult> result;
        const auto call = run(r, [&](WeeklyFeedbackReportResult answer) { result = std::move(answer); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        return result;
    };
    const auto first = ask();
    ASSERT_TRUE(first && std::holds_alternative<WeeklyFeedbackReport>(*first));
    const auto& report = std::get<WeeklyFeedbackReport>(*first);
    ASSERT_TRUE(report.overallView);
    EXPECT_EQ(report.overallView->body, QStringLiteral("更专注"));
    EXPECT_EQ(report.overallView->sourceBlockIDs, std::vector<QUuid> { r.blocks[1].localBlockID });
    EXPECT_EQ(report.overallView->sourceReviewIDs, std::vector<QUuid> { r.reviews[7].localReviewID });

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& sent = server.requests().front();
    EXPECT_EQ(sent.path(), path);
    EXPECT_EQ(sent.body, *r.encoded());
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer static-token"));

    const auto broken = ask();
    ASSERT_TRUE(broken && std::holds_alternative<ReportClientError>(*broken));
    EXPECT_EQ(std::get<ReportClientError>(*broken), ReportClientError::invalid(QStringLiteral("decode_failed")));
    EXPECT_EQ(std::get<ReportClientError>(*broken).category(), ReportErrorCategory::validation);
}

} // namespace
