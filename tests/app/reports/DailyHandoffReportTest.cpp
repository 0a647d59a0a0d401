#include "app/online/reports/DailyHandoffReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A component request for the reflections with blocks b1 to b3 and todos t1 (open) and t2 (completed).
DailyHandoffReportRequest request(std::optional<DailyHandoffReportComponent> component = DailyHandoffReportComponent::reflections)
{
    DailyHandoffReportRequest r;
    r.requestId = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
    r.generationBatchId = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002");
    r.component = component;
    for (int i = 1; i <= 3; ++i) {
        DailyHandoffReportRequest::Block b;
        b.sourceId = QStringLiteral("b%1").arg(i);
        b.localBlockID = QUuid::createUuid();
        r.blocks.push_back(b);
    }
    for (int i = 1; i <= 2; ++i) {
        DailyHandoffReportRequest::Todo t;
        t.sourceId = QStringLiteral("t%1").arg(i);
        t.state = i == 1 ? QStringLiteral("open") : QStringLiteral("completed");
        t.localTodoID = QUuid::createUuid();
        r.todos.push_back(t);
    }
    return r;
}

QJsonObject answer(const DailyHandoffReportRequest& r)
{
    QJsonObject root { { "requestId", r.requestId.toLower() }, { "source", "onlineAI" },
        { "provenance", QJsonObject { { "routeVersion", "daily-handoff-reports-v5" }, { "modelVersion", " m1 " } } } };
    if (r.component)
        root.insert("component", reportComponentName(*r.component));
    if (r.generationBatchId)
        root.insert("generationBatchId", *r.generationBatchId);
    return root;
}

std::variant<DailyHandoffReport, ReportClientError> check(const QJsonObject& root, const DailyHandoffReportRequest& r)
{
    return decodedDailyHandoffReport(QJsonDocument(root).toJson(QJsonDocument::Compact), r);
}

QString code(const std::variant<DailyHandoffReport, ReportClientError>& result)
{
    return std::holds_alternative<ReportClientError>(result) ? std::get<ReportClientError>(result).code : QString();
}

TEST(DailyHandoffReportTest, IdentityAndProvenanceChecks)
{
    const auto r = request();
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        const char* expected;
    };
    for (const Case& c : {
             Case { "accepted, id in other case", [](QJsonObject&) {}, "" },
             Case { "other id", [](QJsonObject& o) { o["requestId"] = "x"; }, "request_id_mismatch" },
             Case { "no component", [](QJsonObject& o) { o.remove("component"); }, "component_identity_mismatch" },
             Case { "unknown component", [](QJsonObject& o) { o["component"] = "all"; }, "component_identity_mismatch" },
             Case { "other batch", [](QJsonObject& o) { o["generationBatchId"] = "C"; }, "component_identity_mismatch" },
             Case { "source case", [](QJsonObject& o) { o["source"] = "OnlineAI"; }, "invalid_report_provenance" },
             Case { "old route",
                 [](QJsonObject& o) { o["provenance"] = QJsonObject { { "routeVersion", "daily-handoff-reports-v4" } }; },
                 "invalid_report_provenance" },
             Case { "route with a blank",
                 [](QJsonObject& o) { o["provenance"] = QJsonObject { { "routeVersion", "daily-handoff-reports-v5 " } }; },
                 "invalid_report_provenance" },
         }) {
        QJsonObject root = answer(r);
        c.edit(root);
        EXPECT_EQ(code(check(root, r)), QString::fromLatin1(c.expected)) << c.name;
    }
    // A request for the whole report does not compare component or batch.
    auto whole = request(std::nullopt);
    whole.generationBatchId.reset();
    QJsonObject root = answer(whole);
    root["component"] = "mainAdvance";
    root["generationBatchId"] = "anything";
    EXPECT_EQ(code(check(root, whole)), QString());
    EXPECT_EQ(code(decodedDailyHandoffReport("[1]", whole)), QStringLiteral("decode_failed"));
}

TEST(DailyHandoffReportTest, SourcesMapBackAndForeignPartsAreIgnored)
{
    const auto r = request();
    QJsonObject root = answer(r);
    root["reflections"] = QJsonArray {
        QJsonObject { { "headline", " h " }, { "body", "" }, { "sourceIds", QJsonArray { "b2", "b9", "b2", "t1", 4 } } },
        "not a section",
        QJsonObject { { "headline", "  " }, { "body", "\n" } },
        QJsonObject { { "body", "body only" }, { "todoSourceIds", QJsonArray { "t2" } } },
    };
    root["candidateJudgment"] = QJsonObject { { "body", "for another component" } };
    root["continuations"] = QJsonArray { QJsonObject { { "text", "ignored" } } };
    const auto result = check(root, r);
    ASSERT_TRUE(std::holds_alternative<DailyHandoffReport>(result)) << code(result).toStdString();
    const auto& report = std::get<DailyHandoffReport>(result);
    ASSERT_EQ(report.reflections.size(), 2U);
    EXPECT_EQ(report.reflections[0].headline, QStringLiteral("h"));
    EXPECT_EQ(report.reflections[0].sourceBlockIDs, std::vector<QUuid> { r.blocks[1].localBlockID });
    EXPECT_EQ(report.reflections[1].sourceTodoIDs, std::vector<QUuid> { r.todos[1].localTodoID });
    EXPECT_FALSE(report.candidateJudgment);
    EXPECT_TRUE(report.continuations.empty());
    EXPECT_EQ(report.modelVersion, QStringLiteral("m1"));
}

TEST(DailyHandoffReportTest, ATentativeTodoMustBeOpenAndCitedByItsContinuation)
{
    const auto r = request(DailyHandoffReportComponent::tomorrowEntry);
    QJsonObject root = answer(r);
    root["continuations"] = QJsonArray {
        QJsonObject { { "text", "go on" }, { "todoSourceIds", QJsonArray { "t1" } }, { "tentativeTodoSourceId", "t1" } },
        QJsonObject { { "text", "done one" }, { "todoSourceIds", QJsonArray { "t2" } }, { "tentativeTodoSourceId", "t2" } },
        QJsonObject { { "text", "not cited" }, { "tentativeTodoSourceId", "t1" } },
    };
    const auto report = std::get<DailyHandoffReport>(check(root, r));
    ASSERT_EQ(report.continuations.size(), 3U);
    EXPECT_EQ(report.continuations[0].tentativeTodoID, r.todos[0].localTodoID);
    EXPECT_FALSE(report.continuations[1].tentativeTodoID);
    EXPECT_FALSE(report.continuations[2].tentativeTodoID);
}

TEST(DailyHandoffReportTest, MergingComponentsKeepsTheFirstVersionsAndCitesEachBlockOnce)
{
    const QUuid b = QUuid::createUuid();
    DailyHandoffReport reflections;
    reflections.reflections = { { "a", "", { b }, {} }, { "b", "", { b }, {} } };
    reflections.routeVersion = QStringLiteral("daily-handoff-reports-v5");
    reflections.modelVersion = QStringLiteral("m1");
    DailyHandoffReport tomorrow;
    tomorrow.continuations = { { "c", "", { b }, {}, std::nullopt } };
    tomorrow.modelVersion = QStringLiteral("m2");
    const auto merged = DailyHandoffReport::empty()
                            .replacing(DailyHandoffReportComponent::reflections, reflections)
                            .replacing(DailyHandoffReportComponent::tomorrowEntry, tomorrow);
    EXPECT_EQ(merged.reflections.size(), 2U);
    EXPECT_EQ(merged.continuations.size(), 1U);
    EXPECT_EQ(merged.modelVersion, QStringLiteral("m1"));
    EXPECT_EQ(merged.evidenceBlockIDs(), std::vector<QUuid> { b });
}

} // namespace
