#include "core/planning/PersistedDailyReviewDraft.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

PersistedDailyReviewDraft stored()
{
    DailyCloseDraft d;
    d.reviewID = id(100);
    d.localDateKey = QStringLiteral("2025-03-05");
    d.firstOpenedAt = utc(2025, 3, 5, 20);
    d.currentTodayTodoIDs = { id(1) };
    d.signalText = QStringLiteral("  留意 ");
    d.cues = { DailyHandoffCue {} };
    d.unavailableSavedPrimaryID = id(50);
    return PersistedDailyReviewDraft::make(d, utc(2025, 3, 5, 20, 5));
}

TEST(PersistedDailyReviewDraftJson, UnansweredDecisionsAreLeftOut)
{
    const PersistedDailyReviewDraft draft = stored();
    const QJsonObject json = draft.toJson();
    EXPECT_FALSE(json.contains("progressDecision"));
    EXPECT_FALSE(json.contains("tomorrowDecision"));
    EXPECT_EQ(json.value("signalText").toString(), "  留意 ");
    EXPECT_EQ(json.value("todoResolutions").toArray(), QJsonArray());
    EXPECT_EQ(Json::decode<PersistedDailyReviewDraft>(json), draft);

    QJsonObject withNulls = json;
    withNulls.insert("progressDecision", QJsonValue::Null);
    withNulls.insert("tomorrowDecision", QJsonValue::Null);
    EXPECT_EQ(Json::decode<PersistedDailyReviewDraft>(withNulls), draft);
}

TEST(PersistedDailyReviewDraftJson, ResolutionsAlternateKeyAndValue)
{
    PersistedDailyReviewDraft draft = stored();
    draft.todoResolutions = { { id(1), DailyCloseTodoResolution::tomorrow }, { id(2), DailyCloseTodoResolution::dropped } };
    draft.progressDecision = DailyProgressDecision::noClearProgress();
    draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(id(1));
    draft.additionalTodos = { DailyCloseExtraTodo::newTodo(id(3), QStringLiteral("t"), std::nullopt) };
    draft.reportEvidenceBlockIDs = { id(7) };
    const QJsonObject json = draft.toJson();
    const QJsonArray resolutions = json.value("todoResolutions").toArray();
    ASSERT_EQ(resolutions.size(), 4);
    EXPECT_EQ(resolutions.at(0).toString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(resolutions.at(1).toString(), "tomorrow");
    EXPECT_EQ(Json::decodeText<PersistedDailyReviewDraft>(Json::encodeText(draft)), draft);
}

TEST(PersistedDailyReviewDraftJson, RequiredKeysAndMalformedMaps)
{
    const QJsonObject good = stored().toJson();
    for (const char* key : { "reviewID", "localDateKey", "firstOpenedAt", "todoResolutions", "signalText",
             "additionalTodos", "reportEvidenceBlockIDs", "updatedAt" }) {
        QJsonObject json = good;
        json.remove(QLatin1String(key));
        EXPECT_THROW(Json::decode<PersistedDailyReviewDraft>(json), Json::DecodingError) << key;
    }
    struct Case {
        QJsonValue resolutions;
        Json::DecodingErrorKind kind;
    };
    const Case cases[] = {
        { QJsonArray { "00000000-0000-0000-0000-000000000001" }, Json::DecodingErrorKind::dataCorrupted },
        { QJsonArray { "00000000-0000-0000-0000-000000000001", "later" }, Json::DecodingErrorKind::unknownValue },
        { QJsonArray { "x", "tomorrow" }, Json::DecodingErrorKind::dataCorrupted },
        { QJsonObject {}, Json::DecodingErrorKind::typeMismatch },
    };
    for (const Case& c : cases) {
        QJsonObject json = good;
        json.insert("todoResolutions", c.resolutions);
        try {
            Json::decode<PersistedDailyReviewDraft>(json);
            ADD_FAILURE() << Json::writeText(c.resolutions).toStdString();
        } catch (const Json::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << Json::writeText(c.resolutions).toStdString();
            EXPECT_TRUE(error.codingPath().startsWith("todoResolutions"));
        }
    }
}

} // namespace
