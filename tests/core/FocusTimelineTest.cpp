#include "core/FocusInferenceConfiguration.h"
#include "core/FocusInferenceEvidenceSnapshot.h"
#include "core/FocusTimelineSession.h"
#include "core/InferredFocusSession.h"
#include "core/ProjectedFocusSession.h"

#include "core/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace JsonTestSupport;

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
    return { sharedID, utc(2025, 3, 5, 2, 0), utc(2025, 3, 5, 2, 30), std::move(evidence) };
}

FocusSession manualSession()
{
    return FocusSession(sharedID, utc(2025, 3, 5, 2, 0), utc(2025, 3, 5, 2, 30), FocusScene::develop,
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
    expectRoundTrip(FocusInferenceConfiguration { 20, 0.6 });
}

TEST(FocusInferenceEvidenceSnapshot, RoundTripsAndKeepsListOrder)
{
    expectRoundTrip(sampleEvidence());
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
    const QJsonObject base = sampleEvidence().toJson();
    std::vector<DecodingFailure> failures;
    for (const char* key : { "inferenceVersion", "configuration", "observationDuration", "eligibleShare",
             "switchCount", "labelDistribution", "apps", "domains" })
        failures.push_back({ key, withKey(base, key, {}), Json::DecodingErrorKind::keyNotFound, key });
    QJsonArray labels = base.value("labelDistribution").toArray();
    QJsonObject label = labels.at(0).toObject();
    label.insert("labelID", 7);
    labels.replace(0, label);
    failures.push_back({ "label id as number", withKey(base, "labelDistribution", labels),
        Json::DecodingErrorKind::typeMismatch, "labelDistribution[0].labelID" });
    QJsonObject configuration = base.value("configuration").toObject();
    configuration.insert("minimumObservationMinutes", 1.5);
    failures.push_back({ "fractional minutes", withKey(base, "configuration", configuration),
        Json::DecodingErrorKind::dataCorrupted, "configuration.minimumObservationMinutes" });
    configuration.remove("minimumObservationMinutes");
    failures.push_back({ "configuration without minutes", withKey(base, "configuration", configuration),
        Json::DecodingErrorKind::keyNotFound, "configuration.minimumObservationMinutes" });
    failures.push_back({ "switch count as text", withKey(base, "switchCount", "3"),
        Json::DecodingErrorKind::typeMismatch, "switchCount" });
    for (const auto& failure : failures)
        expectDecodingFailure<FocusInferenceEvidenceSnapshot>(failure);
}

TEST(InferredFocusSession, EvidenceIsOptional)
{
    const InferredFocusSession bare = inferredSession(std::nullopt);
    EXPECT_FALSE(bare.toJson().contains("evidence"));
    expectRoundTrip(bare);
    expectRoundTrip(inferredSession());
    const QJsonObject base = inferredSession().toJson();
    EXPECT_FALSE(Json::decodeText<InferredFocusSession>(withKey(base, "evidence", QJsonValue::Null)).evidence);
    expectDecodingFailure<InferredFocusSession>(
        { "missing end", withKey(base, "endedAt", {}), Json::DecodingErrorKind::keyNotFound, "endedAt" });
    QJsonObject evidence = base.value("evidence").toObject();
    evidence.remove("domains");
    expectDecodingFailure<InferredFocusSession>({ "evidence without domains", withKey(base, "evidence", evidence),
        Json::DecodingErrorKind::keyNotFound, "evidence.domains" });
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
    EXPECT_EQ(inferred.endedAt(), utc(2025, 3, 5, 2, 30));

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
