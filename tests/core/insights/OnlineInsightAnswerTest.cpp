#include "core/insights/InsightFixtures.h"
#include "core/insights/OnlineInsightAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace InsightFixtures;

// The request written for the service and the strict reading of its answer.

namespace {

const QUuid requestID = id(4242);

QJsonObject goodAnswer()
{
    return QJsonObject { { "requestId", Json::uuidText(requestID).toLower() }, { "source", "onlineAI" },
        { "answer", "今天主要在 Alpha。" }, { "facts", QJsonArray { "记录 2h" } }, { "sourceFactId", "direction:0" },
        { "provenance", QJsonObject { { "routeVersion", " insights-answers-v3 " }, { "modelVersion", "m1" } } },
        { "extra", 1 } };
}

QString code(const QJsonObject& object)
{
    const auto result = OnlineInsightAnswers::read(QJsonDocument(object).toJson(), requestID);
    if (const auto* error = std::get_if<OnlineInsightAnswerError>(&result))
        return error->code;
    return QStringLiteral("ok");
}

QJsonObject with(const char* key, const QJsonValue& value)
{
    QJsonObject object = goodAnswer();
    if (value.isUndefined())
        object.remove(QLatin1String(key));
    else
        object.insert(QLatin1String(key), value);
    return object;
}

QJsonObject withProvenance(const char* key, const QJsonValue& value)
{
    QJsonObject provenance = goodAnswer().value("provenance").toObject();
    provenance.insert(QLatin1String(key), value);
    return with("provenance", provenance);
}

QJsonObject twoFaults()
{
    QJsonObject object = with("source", "x");
    object.insert("answer", "");
    return object;
}

} // namespace

TEST(OnlineInsightAnswer, ValidationRulesInOrder)
{
    const QString long240(240, QChar(u'字'));
    struct Case {
        const char* name;
        QJsonObject answer;
        const char* code;
    } cases[] = {
        { "lower-case id", goodAnswer(), "ok" },
        { "other id", with("requestId", Json::uuidText(id(1))), "request_id_mismatch" },
        { "source case", with("source", "OnlineAI"), "invalid_source" },
        { "source space", with("source", " onlineAI"), "invalid_source" },
        { "240", with("answer", long240), "ok" },
        { "241", with("answer", long240 + QStringLiteral("字")), "invalid_answer" },
        { "blank", with("answer", " \n "), "invalid_answer" },
        { "judgmental", with("answer", "Your Productivity Score is low"), "judgmental_answer" },
        { "no facts", with("facts", QJsonArray {}), "invalid_fact_count" },
        { "four facts", with("facts", QJsonArray { "a", "b", "c", "d" }), "invalid_fact_count" },
        { "fact 120", with("facts", QJsonArray { QString(120, QChar(u'字')) }), "ok" },
        { "fact 121", with("facts", QJsonArray { QString(121, QChar(u'字')) }), "invalid_fact" },
        { "judgmental fact", with("facts", QJsonArray { "你在摸鱼" }), "invalid_fact" },
        { "no source fact", with("sourceFactId", QJsonValue::Undefined), "invalid_source_fact" },
        { "null source fact", with("sourceFactId", QJsonValue::Null), "invalid_source_fact" },
        { "source fact 81", with("sourceFactId", QString(81, QLatin1Char('a'))), "invalid_source_fact" },
        { "route", withProvenance("routeVersion", "insights-answers-v2"), "invalid_route_version" },
        { "model", withProvenance("modelVersion", " "), "invalid_model_version" },
        { "earliest rule wins", twoFaults(), "invalid_source" },
        { "wrong type", with("facts", "记录"), "decode_failed" },
        { "missing provenance", with("provenance", QJsonValue::Undefined), "decode_failed" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(code(c.answer), QString::fromUtf8(c.code)) << c.name;
    EXPECT_EQ(OnlineInsightAnswers::read("not json", requestID),
        (std::variant<OnlineInsightAnswer, OnlineInsightAnswerError>(OnlineInsightAnswerError::invalid("decode_failed"))));
    // Grapheme clusters, not code units: a family emoji is one character.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    QString many;
    for (int i = 0; i < 240; ++i)
        many += family;
    EXPECT_EQ(code(with("answer", many)), QStringLiteral("ok"));
}

TEST(OnlineInsightAnswer, AValidAnswerIsTrimmed)
{
    const auto result = OnlineInsightAnswers::read(QJsonDocument(goodAnswer()).toJson(), requestID);
    const auto& answer = std::get<OnlineInsightAnswer>(result);
    EXPECT_EQ(answer.routeVersion, QStringLiteral("insights-answers-v3"));
    EXPECT_EQ(answer.sourceFactID, QStringLiteral("direction:0"));
    EXPECT_FALSE(answer.fallbackReason);
}

TEST(OnlineInsightAnswer, ErrorCategories)
{
    EXPECT_EQ(OnlineInsightAnswers::category(OnlineInsightAnswerError::http(500)), OnlineInsightErrorCategory::server);
    EXPECT_EQ(OnlineInsightAnswers::category(OnlineInsightAnswerError::invalid("x")), OnlineInsightErrorCategory::validation);
    EXPECT_EQ(OnlineInsightAnswers::category(OnlineInsightAnswerError::failed("x")), OnlineInsightErrorCategory::transport);
}

TEST(OnlineInsightAnswer, TheRequestIsBoundedAndWrittenWithSortedKeys)
{
    std::vector<TimeBlock> blocks;
    std::vector<Direction> directions;
    for (int i = 0; i < 10; ++i) {
        const Theme theme = project(i, QStringLiteral("P%1").arg(i));
        auto b = block(i + 1, today(6 + i), today(6 + i, 30), theme, static_cast<TimeBlockLabel>(i));
        b.customLabel = TimeBlockCustomLabel { id(500 + i), QStringLiteral("L%1").arg(i) };
        blocks.push_back(b);
        if (i < 8)
            directions.push_back(direction(theme,
                DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour }));
    }
    const auto p = project(day(today(0), today(23)), blocks, directions);
    const auto request = OnlineInsightAnswerRequest::make(requestID, InsightQuestion::explore, QString(200, QChar(u'问')),
        p, { QStringLiteral("0.1.0"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") }, calendar());
    EXPECT_EQ(request.directions.size(), 6u);
    EXPECT_EQ(request.labels.size(), 7u);
    EXPECT_EQ(request.expectations.size(), 5u);
    EXPECT_LE(request.facts.size(), 3u);
    EXPECT_EQ(request.question.size(), 160);
    EXPECT_EQ(request.range.startDate, QStringLiteral("2026-03-05"));
    EXPECT_EQ(request.range.endDateExclusive, QStringLiteral("2026-03-06"));
    const QByteArray json = *request.encoded();
    const qsizetype range = json.indexOf("\"range\":{");
    ASSERT_GE(range, 0);
    const QByteArray rangeObject = json.mid(range, json.indexOf('}', range) - range);
    qsizetype last = -1;
    for (const char* key : { "blockCount", "dataState", "dayEndEnhanced", "endDateExclusive", "hasSemanticUncertainty",
             "isCurrent", "kind", "pendingCount", "startDate" }) {
        const qsizetype at = rangeObject.indexOf(QByteArray("\"") + key + "\"");
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_TRUE(json.startsWith("{\"analysisFacts\":["));
    EXPECT_FALSE(json.contains(' ') && json.contains(": "));
}

TEST(OnlineInsightAnswer, TheRequestOmitsAbsentOptionalsAndCapsAnalysisFacts)
{
    const auto p = project(week(at(2026, 2, 23), today(10)), {});
    auto request = OnlineInsightAnswerRequest::make(requestID, InsightQuestion::summary, std::nullopt, p, {}, calendar());
    EXPECT_EQ(request.question, QStringLiteral("总结这一周"));
    EXPECT_FALSE(request.stableObservation);
    EXPECT_FALSE(request.encoded()->contains("\"stableObservation\""));
    EXPECT_FALSE(request.range.isCurrent);
    InsightProjection many = p;
    many.analysis.facts.resize(25, p.analysis.facts.front());
    many.analysis.facts[0].value.reset();
    request = OnlineInsightAnswerRequest::make(requestID, InsightQuestion::summary, std::nullopt, many, {}, calendar());
    EXPECT_EQ(request.analysisFacts.size(), 20u);
    EXPECT_FALSE(request.analysisFacts[0].value);

    InsightStableObservation focus;
    focus.kind = InsightStableObservation::Kind::focusSession;
    focus.focusSource = InsightFocusSource::manual;
    focus.evidenceItems = { QStringLiteral("  a  "), QStringLiteral(" "), QStringLiteral("c"), QStringLiteral("d"),
        QStringLiteral("e"), QStringLiteral("f") };
    many.stableObservation = focus;
    request = OnlineInsightAnswerRequest::make(requestID, InsightQuestion::summary, std::nullopt, many, {}, calendar());
    EXPECT_EQ(request.stableObservation->evidence,
        (std::vector<QString> { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e") }));
    EXPECT_EQ(request.stableObservation->source, QStringLiteral("manual"));
    focus.kind = InsightStableObservation::Kind::continuousTimeBlock;
    many.stableObservation = focus;
    request = OnlineInsightAnswerRequest::make(requestID, InsightQuestion::summary, std::nullopt, many, {}, calendar());
    EXPECT_EQ(request.stableObservation->evidence, std::vector<QString> { QStringLiteral("已整理 Time Block") });
}
