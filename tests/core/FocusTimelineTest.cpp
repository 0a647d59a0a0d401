#include "core/FocusInferenceConfiguration.h"
#include "core/FocusInferenceEvidenceSnapshot.h"
#include "core/FocusTimelineSession.h"
#include "core/InferredFocusSession.h"
#include "core/ProjectedFocusSession.h"

#include "RecordTestSupport.h"

namespace {

using namespace RecordTest;
using K = Json::DecodingErrorKind;

const QUuid sharedID = QUuid::fromString(QStringLiteral("5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C1D"));
const QUuid codingLabel = QUuid::fromString(QStringLiteral("DA000000-0000-0000-0000-000000000001"));

FocusInferenceEvidenceSnapshot sampleEvidence()
{
    return { 1, { 15, 0.75 }, 1800, 0.8, 3, { { codingLabel, QStringLiteral("开发"), 1440, 0.8 } },
        { { QStringLiteral("Xcode"), 600 }, { QStringLiteral("Safari"), 300 } },
        { { QStringLiteral("github.com"), 200 } } };
}

InferredFocusSession inferredSession(std::optional<FocusInferenceEvidenceSnapshot> evidence = sampleEvidence())
{
    return { sharedID, utc(2025, 3, 5, 2, 0, 0), utc(2025, 3, 5, 2, 30, 0), std::move(evidence) };
}

FocusSession manualSession()
{
    return FocusSession(sharedID, utc(2025, 3, 5, 2, 0, 0), utc(2025, 3, 5, 2, 30, 0), FocusScene::develop,
        SoundMode::deep, FocusDuration::open, std::nullopt, 0, false, std::nullopt, std::nullopt);
}

TEST(FocusInferenceConfiguration, DefaultIsFifteenMinutesAndThreeQuarters)
{
    const FocusInferenceConfiguration standard;
    EXPECT_EQ(standard.minimumObservationMinutes, 15);
    EXPECT_EQ(standard.minimumEligibleShare, 0.75);
    // Stored as configured; only the inference clamps.
    const auto stored = Json::decodeText<FocusInferenceConfiguration>(
        QStringLiteral(R"({"minimumObservationMinutes":0,"minimumEligibleShare":1.5})"));
    EXPECT_EQ(stored, (FocusInferenceConfiguration { 0, 1.5 }));
    const FocusInferenceConfiguration tuned { 20, 0.6 };
    EXPECT_EQ(throughText(tuned), tuned);
}

TEST(FocusInferenceEvidenceSnapshot, RoundTripsAndKeepsListOrder)
{
    EXPECT_EQ(throughText(sampleEvidence()), sampleEvidence());
    const auto empty = Json::decodeText<FocusInferenceEvidenceSnapshot>(QStringLiteral(
        R"({"inferenceVersion":1,"configuration":{"minimumObservationMinutes":0,"minimumEligibleShare":0.75},)"
        R"("observationDuration":0,"eligibleShare":0,"switchCount":0,"labelDistribution":[],"apps":[],"domains":[]})"));
    EXPECT_EQ(empty.configuration.minimumObservationMinutes, 0);
    EXPECT_TRUE(empty.apps.empty());

    FocusInferenceEvidenceSnapshot swapped = sampleEvidence();
    std::swap(swapped.apps[0], swapped.apps[1]);
    EXPECT_NE(swapped, sampleEvidence());
}

TEST(FocusInferenceEvidenceSnapshot, EveryKeyIsRequired)
{
    std::vector<Breakage> breakages;
    for (const char* key : { "inferenceVersion", "configuration", "observationDuration", "eligibleShare",
             "switchCount", "labelDistribution", "apps", "domains" })
        breakages.push_back({ key, missing, K::keyNotFound });
    breakages.push_back({ "labelDistribution[0].labelID", 7, K::typeMismatch });
    breakages.push_back({ "labelDistribution[0].share", missing, K::keyNotFound });
    breakages.push_back({ "apps[1].name", missing, K::keyNotFound });
    breakages.push_back({ "configuration.minimumObservationMinutes", 1.5, K::dataCorrupted });
    breakages.push_back({ "configuration.minimumEligibleShare", missing, K::keyNotFound });
    breakages.push_back({ "switchCount", "3", K::typeMismatch });
    expectFailures<FocusInferenceEvidenceSnapshot>(sampleEvidence().toJson(), breakages);
}

TEST(InferredFocusSession, EvidenceIsOptional)
{
    const InferredFocusSession bare = inferredSession(std::nullopt);
    EXPECT_FALSE(bare.toJson().contains("evidence"));
    EXPECT_EQ(throughText(bare), bare);
    EXPECT_EQ(throughText(inferredSession()), inferredSession());
    const QJsonObject base = inferredSession().toJson();
    EXPECT_FALSE(InferredFocusSession::fromJson(Json::Reader(withValueAt(base, "evidence", QJsonValue::Null)))
                     .evidence.has_value());
    expectFailures<InferredFocusSession>(base,
        {
            { "endedAt", missing, K::keyNotFound },
            { "id", missing, K::keyNotFound },
            { "evidence.domains", missing, K::keyNotFound },
            { "evidence", "none", K::typeMismatch },
        });
}

TEST(FocusTimelineSession, KindIsPartOfEquality)
{
    const FocusTimelineSession manual = FocusTimelineSession::manual(manualSession());
    const FocusTimelineSession inferred = FocusTimelineSession::inferred(inferredSession());
    EXPECT_EQ(manual.id(), inferred.id());
    EXPECT_NE(manual, inferred);
    EXPECT_EQ(manual.source(), FocusSessionSource::manual);
    EXPECT_EQ(inferred.source(), FocusSessionSource::inferred);
    ASSERT_NE(inferred.inferredSession(), nullptr);
    EXPECT_EQ(inferred.manualSession(), nullptr);
    EXPECT_EQ(inferred.endedAt(), utc(2025, 3, 5, 2, 30, 0));

    FocusSession open = manualSession();
    open.endedAt.reset();
    EXPECT_EQ(FocusTimelineSession::manual(open).endedAt(), std::nullopt);

    EXPECT_EQ(Json::enumFromName<FocusSessionSource>(QStringLiteral("Manual")), std::nullopt);
    EXPECT_EQ(Json::enumFromName<FocusSessionSource>(QStringLiteral("inferred")), FocusSessionSource::inferred);
}

TEST(ProjectedFocusSession, InferredEvidenceExplainsTheSessionItemByItem)
{
    const auto projected = ProjectedFocusSession::fromInferenceEvidence(inferredSession());
    ASSERT_TRUE(projected.has_value());
    EXPECT_EQ(projected->id(), sharedID);
    EXPECT_EQ(projected->focusShare, 0.8);
    EXPECT_EQ(projected->switchCount, 3);
    ASSERT_EQ(projected->labelDistribution.size(), 1u);
    EXPECT_EQ(projected->labelDistribution[0].id(), codingLabel);
    EXPECT_EQ(projected->labelDistribution[0].name, QStringLiteral("开发"));
    EXPECT_EQ(projected->labelDistribution[0].duration, 1440);
    ASSERT_EQ(projected->apps.size(), 2u);
    EXPECT_EQ(projected->apps[0], (FocusEvidenceItem { QStringLiteral("Xcode"), QStringLiteral("Xcode"), 600 }));
    EXPECT_EQ(projected->apps[1].id, QStringLiteral("Safari"));
    ASSERT_EQ(projected->domains.size(), 1u);
    EXPECT_EQ(projected->domains[0].name, QStringLiteral("github.com"));

    EXPECT_FALSE(ProjectedFocusSession::fromInferenceEvidence(inferredSession(std::nullopt)));
    EXPECT_FALSE(ProjectedFocusSession::fromInferenceEvidence(FocusTimelineSession::manual(manualSession())));

    ProjectedFocusSession reordered = *projected;
    std::swap(reordered.apps[0], reordered.apps[1]);
    EXPECT_NE(reordered, *projected);
}

} // namespace
