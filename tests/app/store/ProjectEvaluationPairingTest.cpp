#include "core/recommendation/ProjectEvaluationPairing.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime now(QDate(2026, 3, 5), QTime(16, 0), QTimeZone::utc());
const QUuid project = QUuid::fromString(QStringLiteral("0E8A7C9B-1D2E-4F30-8A41-5B6C7D8E9F01"));

ProjectRecommendationTrace trace(ProjectRecommendationTrace::Presentation presentation, std::optional<QUuid> shown)
{
    ProjectRecommendationTrace t;
    t.modelVersion = QStringLiteral("project-semantic-cases-3.0");
    t.evidenceVersion = 2;
    t.presentation = presentation;
    t.presentedProjectID = shown;
    return t;
}

ProjectSemanticLearningResult result(std::int64_t embedded, std::int64_t unavailable)
{
    ProjectSemanticLearningResult r;
    r.modelSpaces = { QStringLiteral("b"), QStringLiteral("a") };
    r.embeddedSourceCount = embedded;
    r.unavailableSourceCount = unavailable;
    return r;
}

TEST(ProjectEvaluationPairing, VersionPredictionsAndTheOpenBlocksEnd)
{
    const auto personal = trace(ProjectRecommendationTrace::Presentation::prefill, project);
    const auto without = trace(ProjectRecommendationTrace::Presentation::hint, project);
    const QDateTime start = now.addSecs(-1800);
    const auto pair = ProjectEvaluationPairing::make(personal, result(3, 0), without, {}, start, std::nullopt, now);
    EXPECT_EQ(pair.version, QStringLiteral("evaluation-1|project-semantic-cases-3.0|evidence-2|encoding-1|a,b"));
    EXPECT_EQ(pair.personal, (ProjectEvaluationPrediction { project, true }));
    EXPECT_EQ(pair.withoutHistory, (ProjectEvaluationPrediction { project, false }));
    EXPECT_EQ(pair.blockStart, start);
    EXPECT_EQ(pair.blockEnd, now) << "an open block ends at the assessment";
    EXPECT_EQ(pair.cutoff, now);
    EXPECT_EQ(ProjectEvaluationPairing::make(personal, result(3, 0), without, {}, start, now.addSecs(-60), now).blockEnd,
        now.addSecs(-60));
}

TEST(ProjectEvaluationPairing, AvailabilityFollowsTheEmbeddedAndUnavailableSources)
{
    struct Case {
        std::int64_t embedded;
        std::int64_t unavailable;
        const char* availability;
    };
    for (const Case c : { Case { 3, 0, "available" }, Case { 3, 1, "mixed" }, Case { 0, 0, "unavailable" },
             Case { 0, 4, "unavailable" } }) {
        const auto none = trace(ProjectRecommendationTrace::Presentation::none, std::nullopt);
        EXPECT_EQ(ProjectEvaluationPairing::make(none, result(c.embedded, c.unavailable), none, {}, now, now, now)
                      .availability,
            QLatin1String(c.availability))
            << c.embedded << " embedded, " << c.unavailable << " unavailable";
    }
}

TEST(ProjectEvaluationPairing, APriorRejectionAppliesFromAffinitySixTenthsUpToNow)
{
    struct Case {
        const char* name;
        std::optional<double> affinity;
        std::optional<QDateTime> updatedAt;
        bool rejectionCase;
        bool applies;
    };
    const Case cases[] = {
        { "0.6, updated now", 0.6, now, true, true },
        { "0.59", 0.59, now, true, false },
        { "updated after the assessment", 0.9, now.addMSecs(1), true, false },
        { "no update time", 0.9, std::nullopt, true, false },
        { "no rejection case", 0.9, now, false, false },
    };
    for (const Case& c : cases) {
        auto personal = trace(ProjectRecommendationTrace::Presentation::none, std::nullopt);
        ProjectEvidenceAssessment candidate;
        candidate.projectID = project;
        candidate.rejectionAffinity = c.affinity;
        candidate.rejectionCaseUpdatedAt = c.updatedAt;
        if (c.rejectionCase)
            candidate.nearestRejectionCaseID = project;
        personal.candidates = { candidate };
        EXPECT_EQ(
            ProjectEvaluationPairing::make(personal, result(1, 0), personal, {}, now, now, now).hasApplicablePriorRejection,
            c.applies)
            << c.name;
    }
}

} // namespace
