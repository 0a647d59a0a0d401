#include "core/TimeBlockSuggestion.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;
using Status = TimeBlockSuggestionStatus;

TimeBlockSuggestion onlineSuggestion()
{
    return {
        uuid("9B8A7C6D-5E4F-5A3B-8C2D-1E0F9A8B7C6D"),
        utc(2025, 3, 5, 10, 0, 0),
        utc(2025, 3, 5, 22, 0, 0),
        Status::pending,
        TimeBlockSuggestionSource::onlineAI,
        QStringLiteral("整理 Corvane 发布说明"),
        QStringLiteral("在 Xcode 和浏览器之间编写并核对发布说明。"),
        TimeBlockLabel::writing,
        QStringLiteral("Corvane"),
        { QStringLiteral("Xcode · 42m"), QStringLiteral("github.com · 8m") },
        QStringLiteral("sha256:0f1e2d3c"),
        QStringLiteral("req-17"),
        QStringLiteral("route-3"),
        QStringLiteral("model-2025-02"),
        QStringLiteral("timeout"),
        QStringLiteral("description-v2"),
        OnlineProjectRecommendation { QStringLiteral("Corvane"), ProjectRecommendationConfidence::medium },
    };
}

TimeBlockSuggestion bareSuggestion()
{
    TimeBlockSuggestion s = onlineSuggestion();
    s.source = TimeBlockSuggestionSource::localRule;
    s.proposedThemeName.reset();
    s.evidenceSummary.clear();
    s.payloadHash.reset();
    s.requestId.reset();
    s.routeVersion.reset();
    s.modelVersion.reset();
    s.fallbackReason.reset();
    s.generatedBy.reset();
    s.onlineProjectRecommendation.reset();
    return s;
}

const QStringList requiredKeys { "id", "createdAt", "expiresAt", "status", "source", "proposedTitle",
    "proposedDescription", "proposedLabel", "evidenceSummary" };

TEST(TimeBlockSuggestion, RoundTripsWithAndWithoutOptionalFields)
{
    for (const TimeBlockSuggestion& s : { onlineSuggestion(), bareSuggestion() })
        EXPECT_EQ(throughText(s), s);
    EXPECT_EQ(sortedKeys(onlineSuggestion().toJson()),
        sorted(requiredKeys
            + QStringList { "proposedThemeName", "payloadHash", "requestId", "routeVersion", "modelVersion",
                "fallbackReason", "generatedBy", "onlineProjectRecommendation" }));
    const QJsonObject bare = bareSuggestion().toJson();
    EXPECT_EQ(sortedKeys(bare), sorted(requiredKeys));
    EXPECT_EQ(bare.value("evidenceSummary"), QJsonValue(QJsonArray()));
    EXPECT_EQ(bare.value("proposedLabel"), QJsonValue(QStringLiteral("Writing")));
    EXPECT_EQ(bare.value("source"), QJsonValue(QStringLiteral("localRule")));
}

TEST(TimeBlockSuggestion, BrokenObjectsFailNamingTheKey)
{
    expectFailures<TimeBlockSuggestion>(onlineSuggestion().toJson(),
        {
            { "evidenceSummary", missing, K::keyNotFound },
            { "expiresAt", missing, K::keyNotFound },
            { "proposedDescription", missing, K::keyNotFound },
            { "status", QStringLiteral("expired"), K::unknownValue },
            { "source", QStringLiteral("onlineAi"), K::unknownValue },
            { "proposedLabel", QStringLiteral("writing"), K::unknownValue },
            { "onlineProjectRecommendation.confidence", QStringLiteral("certain"), K::unknownValue },
            { "onlineProjectRecommendation.projectName", missing, K::keyNotFound },
            { "evidenceSummary[1]", 7, K::typeMismatch },
            { "createdAt", QStringLiteral("2025-03-05 10:00:00"), K::dataCorrupted },
        });
}

TEST(TimeBlockSuggestion, EqualityCoversProvenanceAndOrder)
{
    TimeBlockSuggestion otherModel = onlineSuggestion();
    otherModel.modelVersion = QStringLiteral("model-2025-03");
    TimeBlockSuggestion reordered = onlineSuggestion();
    std::reverse(reordered.evidenceSummary.begin(), reordered.evidenceSummary.end());
    EXPECT_NE(otherModel, onlineSuggestion());
    EXPECT_NE(reordered, onlineSuggestion());
}

TEST(TimeBlockSuggestion, EffectiveStatusTurnsAutoAcceptedAtExpiry)
{
    const QDateTime expiry = onlineSuggestion().expiresAt;
    struct Case {
        Status stored;
        QDateTime now;
        Status effective;
    };
    const Case cases[] {
        { Status::pending, expiry.addSecs(-1), Status::pending },
        { Status::pending, expiry, Status::autoAccepted },
        { Status::pending, expiry.addDays(3), Status::autoAccepted },
        { Status::rejected, expiry.addDays(3), Status::rejected },
        { Status::accepted, expiry.addDays(3), Status::accepted },
        { Status::autoAccepted, expiry.addSecs(-3600), Status::autoAccepted },
    };
    for (const Case& c : cases) {
        TimeBlockSuggestion s = onlineSuggestion();
        s.status = c.stored;
        EXPECT_EQ(s.statusAt(c.now), c.effective) << Json::enumName(c.stored).toStdString() << " at "
                                                  << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(s.status, c.stored);
    }
}

TEST(TimeBlockSuggestion, EnumerationsStoredByCaseName)
{
    EXPECT_EQ(storedNames<TimeBlockSuggestionStatus>(),
        (QStringList { "pending", "accepted", "rejected", "autoAccepted" }));
    EXPECT_EQ(storedNames<TimeBlockSuggestionSource>(), (QStringList { "localRule", "onlineAI" }));
    EXPECT_EQ(storedNames<ProjectRecommendationConfidence>(), (QStringList { "low", "medium", "high" }));
}

TEST(TimeBlockSuggestion, ExpiryBeforeCreationIsAutoAcceptedFromTheStart)
{
    TimeBlockSuggestion s = onlineSuggestion();
    s.expiresAt = s.createdAt.addSecs(-60);
    EXPECT_EQ(s.statusAt(s.createdAt), Status::autoAccepted);
}

} // namespace
