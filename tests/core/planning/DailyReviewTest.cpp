#include "core/planning/DailyReview.h"

#include "PlanningTestSupport.h"
#include "core/planning/PayloadCase.h"

using namespace planning_test;

namespace {

DailyReview review()
{
    return { id(1), QStringLiteral("2025-03-05"), utc(2025, 3, 5, 20), utc(2025, 3, 5, 21),
        DailyProgressDecision::makeText(QStringLiteral(" 写完了第一章 ")), QStringLiteral("有点累"),
        DailyTomorrowDecision::todo(id(2)), { id(3), id(4) }, { id(10) }, utc(2025, 3, 5, 21) };
}

TEST(DailyReviewJson, RoundTripsAndNamesItsCases)
{
    const DailyReview r = review();
    EXPECT_EQ(Json::decodeText<DailyReview>(Json::encodeText(r)), r);
    const QJsonObject json = r.toJson();
    EXPECT_EQ(json.value("progressDecision").toObject(), object(R"({"text":{"_0":" 写完了第一章 "}})"));
    EXPECT_EQ(json.value("tomorrowDecision").toObject(),
        object(R"({"todo":{"_0":"00000000-0000-0000-0000-000000000002"}})"));

    DailyReview open = r;
    open.progressDecision = DailyProgressDecision::notProvided();
    open.tomorrowDecision = DailyTomorrowDecision::notProvided();
    open.signalText.reset();
    const QJsonObject openJson = open.toJson();
    EXPECT_FALSE(openJson.contains("signalText"));
    EXPECT_EQ(openJson.value("progressDecision").toObject(), object(R"({"notProvided":{}})"));
    EXPECT_EQ(Json::decode<DailyReview>(openJson), open);
}

TEST(DailyReviewJson, OlderRecordsWithoutAdditionalTodosRead)
{
    QJsonObject json = review().toJson();
    json.remove("additionalTodoIDs");
    EXPECT_TRUE(Json::decode<DailyReview>(json).additionalTodoIDs.empty());
    json.insert("additionalTodoIDs", QJsonValue::Null);
    EXPECT_TRUE(Json::decode<DailyReview>(json).additionalTodoIDs.empty());

    QJsonObject withoutEvidence = review().toJson();
    withoutEvidence.remove("evidenceBlockIDs");
    EXPECT_THROW(Json::decode<DailyReview>(withoutEvidence), Json::DecodingError);
}

TEST(DailyReviewJson, DecisionsNeedExactlyOneCase)
{
    const QString message = QString::fromLatin1(PayloadCase::invalidKeyCountMessage);
    EXPECT_EQ(decodingFailure<DailyTomorrowDecision>(
                  R"({"todo":{"_0":"00000000-0000-0000-0000-000000000002"},"none":{}})")
                  .detail(),
        message);
    EXPECT_EQ(decodingFailure<DailyTomorrowDecision>("{}").detail(), message);
    EXPECT_EQ(decodingFailure<DailyProgressDecision>(R"({"noClearProgress":{},"notProvided":{}})").detail(), message);
    EXPECT_EQ(decodeObject<DailyTomorrowDecision>(R"({"none":{},"later":{}})"), DailyTomorrowDecision::none());
    EXPECT_EQ(decodingFailure<DailyProgressDecision>(R"({"text":{}})").kind(), Json::DecodingErrorKind::keyNotFound);

    // The error names the decision's own path inside the review.
    QJsonObject json = review().toJson();
    json.insert("tomorrowDecision", QJsonObject());
    try {
        Json::decode<DailyReview>(json);
        ADD_FAILURE();
    } catch (const Json::DecodingError& error) {
        EXPECT_EQ(error.codingPath(), "tomorrowDecision");
        EXPECT_EQ(error.kind(), Json::DecodingErrorKind::typeMismatch);
    }
}

TEST(DailyReviewColumns, DecisionsMapOntoKindPayloadAndProvidedFlag)
{
    using P = DailyProgressDecision;
    struct ProgressCase {
        P decision;
        P::StoredColumns columns;
    };
    const ProgressCase progress[] = {
        { P::makeText(QStringLiteral("  done \n")), { QStringLiteral("text"), QStringLiteral("done"), true } },
        { P::noClearProgress(), { QStringLiteral("no_clear_progress"), std::nullopt, true } },
        { P::notProvided(), { QStringLiteral("no_clear_progress"), std::nullopt, false } },
    };
    for (const auto& c : progress) {
        EXPECT_EQ(c.decision.storedColumns(), c.columns);
        const auto back = P::fromStoredColumns(c.columns.kind, c.columns.text, c.columns.provided);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, c.decision.kind);
    }
    EXPECT_EQ(P::fromStoredColumns(QStringLiteral("text"), std::nullopt, true), std::nullopt);
    EXPECT_EQ(P::fromStoredColumns(QStringLiteral("maybe"), std::nullopt, true), std::nullopt);
    EXPECT_EQ(P::fromStoredColumns(QStringLiteral("maybe"), std::nullopt, false), P::notProvided());

    using T = DailyTomorrowDecision;
    struct TomorrowCase {
        T decision;
        T::StoredColumns columns;
    };
    const TomorrowCase tomorrow[] = {
        { T::todo(id(5)), { QStringLiteral("todo"), id(5), true } },
        { T::none(), { QStringLiteral("none"), std::nullopt, true } },
        { T::notProvided(), { QStringLiteral("none"), std::nullopt, false } },
    };
    for (const auto& c : tomorrow) {
        EXPECT_EQ(c.decision.storedColumns(), c.columns);
        const auto text = c.columns.nextTodoID ? std::optional(Json::uuidText(*c.columns.nextTodoID)) : std::nullopt;
        EXPECT_EQ(T::fromStoredColumns(c.columns.kind, text, c.columns.provided), c.decision);
    }
    EXPECT_EQ(T::fromStoredColumns(QStringLiteral("todo"), QStringLiteral("nope"), true), std::nullopt);
    EXPECT_EQ(T::fromStoredColumns(QStringLiteral("todo"), std::nullopt, true), std::nullopt);
    EXPECT_EQ(T::fromStoredColumns(QStringLiteral("todo"), std::nullopt, false), T::notProvided());
}

} // namespace
