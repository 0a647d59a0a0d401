#include "core/RecordTestSupport.h"

#include "core/recommendation/ProjectAffinityAssessment.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectLearningConfiguration.h"

using namespace RecordTest;

namespace {

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

template <typename T>
T decoded(const char* text)
{
    return Json::decode<T>(object(text));
}

ProjectAffinitySignature signature()
{
    ProjectAffinitySignature s;
    s.titleSubjects = { { QStringLiteral("code | pallamo"), 0.75 }, { QStringLiteral("notes"), 0.25 } };
    s.labelProbabilities = { { TimeBlockLabel::writing, 0.5 } };
    s.evidenceVersion = 2;
    s.observedDuration = 1800;
    s.blockDuration = 2400;
    return s;
}

TEST(ProjectAffinityRecordsTest, SignatureRequiresItsListsAndLeavesAbsentOptionalsOut)
{
    const auto full = signature();
    EXPECT_EQ(Json::decode<ProjectAffinitySignature>(full.toJson()), full);
    EXPECT_EQ(sortedKeys(full.toJson()),
        sorted({ "apps", "titleSubjects", "labelProbabilities", "evidenceVersion", "observedDuration", "blockDuration" }));
    EXPECT_EQ(full.toJson()["labelProbabilities"].toArray().first().toObject()["label"].toString(), "Writing");

    const auto bare = decoded<ProjectAffinitySignature>(
        R"({"apps":[],"titleSubjects":[{"value":"a","weight":1}],"labelProbabilities":[],"blockDuration":null})");
    EXPECT_FALSE(bare.evidenceVersion.has_value());
    EXPECT_FALSE(bare.observedDuration.has_value());
    EXPECT_FALSE(bare.blockDuration.has_value());
    EXPECT_EQ(sortedKeys(bare.toJson()), sorted({ "apps", "titleSubjects", "labelProbabilities" }));

    for (const char* missing : { R"({"titleSubjects":[],"labelProbabilities":[]})",
             R"({"apps":[],"labelProbabilities":[]})", R"({"apps":[],"titleSubjects":[]})",
             R"({"apps":[{"value":"a"}],"titleSubjects":[],"labelProbabilities":[]})",
             R"({"apps":[],"titleSubjects":[],"labelProbabilities":[{"label":"Knitting","probability":1}]})" })
        EXPECT_THROW(decoded<ProjectAffinitySignature>(missing), Json::DecodingError) << missing;
}

TEST(ProjectAffinityRecordsTest, SignaturesDifferingOnlyInSubjectOrderAreDifferent)
{
    const auto a = signature();
    auto b = a;
    std::swap(b.titleSubjects[0], b.titleSubjects[1]);
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a), qHash(signature()));
    auto c = a;
    c.blockDuration.reset();
    EXPECT_NE(a, c);
}

TEST(ProjectAffinityRecordsTest, ObservationAndRecommendationRefuseUnknownStoredValues)
{
    ProjectAffinityObservation observation { uuid("{00000000-0000-0000-0000-000000000001}"),
        uuid("{00000000-0000-0000-0000-000000000002}"), uuid("{00000000-0000-0000-0000-000000000003}"),
        ProjectAffinityObservationSource::recommendationRejection, signature(), utc(2025, 3, 1, 8, 0, 0) };
    const QJsonObject json = observation.toJson();
    EXPECT_EQ(json["source"].toString(), "recommendationRejection");
    EXPECT_EQ(json["projectID"].toString(), "00000000-0000-0000-0000-000000000002");
    EXPECT_EQ(Json::decode<ProjectAffinityObservation>(json), observation);
    QJsonObject unknownSource = json;
    unknownSource["source"] = "autoSelection";
    EXPECT_THROW(Json::decode<ProjectAffinityObservation>(unknownSource), Json::DecodingError);
    QJsonObject withoutDate = json;
    withoutDate.remove("createdAt");
    EXPECT_THROW(Json::decode<ProjectAffinityObservation>(withoutDate), Json::DecodingError);

    const ProjectAffinityRecommendation recommendation { observation.projectID, 0.8,
        ProjectAffinityRecommendationTier::prefill, 3 };
    EXPECT_EQ(Json::decode<ProjectAffinityRecommendation>(recommendation.toJson()), recommendation);
    QJsonObject unknownTier = recommendation.toJson();
    unknownTier["tier"] = "strong";
    EXPECT_THROW(Json::decode<ProjectAffinityRecommendation>(unknownTier), Json::DecodingError);
}

TEST(ProjectAffinityRecordsTest, LocalEvidenceAssessmentHasExactlyTheSevenRequiredKeys)
{
    ProjectEvidenceAssessment local { uuid("{00000000-0000-0000-0000-000000000001}"), 0.6, 0.2, 0.2, 1.5, 0.6,
        "representative-evidence" };
    EXPECT_EQ(sortedKeys(local.toJson()),
        sorted({ "projectID", "support", "unknown", "competing", "completeness", "score", "reason" }));
    EXPECT_EQ(local.toJson()["completeness"].toDouble(), 1.5); // kept as given
    EXPECT_EQ(Json::decode<ProjectEvidenceAssessment>(local.toJson()), local);

    ProjectEvidenceAssessment semantic = local;
    semantic.metricSemantics = QStringLiteral("semantic");
    semantic.nearestPositiveCaseID = uuid("{00000000-0000-0000-0000-000000000009}");
    semantic.positiveCaseUpdatedAt = utc(2025, 3, 1, 8, 0, 0);
    semantic.voteShare = 0.5;
    EXPECT_EQ(semantic.toJson().size(), 11);
    EXPECT_EQ(Json::decode<ProjectEvidenceAssessment>(semantic.toJson()), semantic);
}

TEST(ProjectAffinityRecordsTest, LearningConfigurationNeedsAllThreeKeysAndIgnoresOthers)
{
    EXPECT_EQ(decoded<ProjectLearningConfiguration>(
                  R"({"enabled":false,"generation":4,"resetGeneration":2,"extra":true})"),
        (ProjectLearningConfiguration { false, 4, 2 }));
    EXPECT_THROW(decoded<ProjectLearningConfiguration>(R"({"enabled":true,"generation":4})"), Json::DecodingError);
    EXPECT_NE((ProjectLearningConfiguration { true, 1, 0 }), (ProjectLearningConfiguration { true, 1, 1 }));
    EXPECT_EQ(ProjectLearningConfiguration::unloaded(), (ProjectLearningConfiguration { false, -1, 0 }));
}

} // namespace
