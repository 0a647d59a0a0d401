#include "core/recommendation/ProjectEvaluationPairing.h"

#include <algorithm>

namespace {

ProjectEvaluationPrediction predictionOf(const ProjectRecommendationTrace& trace)
{
    return { trace.presentedProjectID, trace.presentation == ProjectRecommendationTrace::Presentation::prefill };
}

} // namespace

ProjectEvaluationPair ProjectEvaluationPairing::make(const ProjectRecommendationTrace& personal,
    const ProjectSemanticLearningResult& personalResult, const ProjectRecommendationTrace& withoutHistory,
    const ProjectAffinitySignature& signature, const QDateTime& blockStart,
    const std::optional<QDateTime>& blockEnd, const QDateTime& now)
{
    QStringList spaces = personalResult.modelSpaces;
    std::sort(spaces.begin(), spaces.end());
    ProjectEvaluationPair pair;
    pair.version = QStringLiteral("evaluation-1|") + personal.modelVersion + QStringLiteral("|evidence-")
        + QString::number(personal.evidenceVersion.value_or(0)) + QStringLiteral("|encoding-1|")
        + spaces.join(QLatin1Char(','));
    pair.personal = predictionOf(personal);
    pair.withoutHistory = predictionOf(withoutHistory);
    pair.sourceFingerprint = ProjectEvaluationPair::fingerprint(signature);
    pair.blockStart = blockStart;
    pair.blockEnd = blockEnd.value_or(now);
    pair.cutoff = now;
    // A rejection case without an update time counts as updated in the distant future.
    pair.hasApplicablePriorRejection = std::any_of(
        personal.candidates.begin(), personal.candidates.end(), [&](const ProjectEvidenceAssessment& c) {
            return c.nearestRejectionCaseID && c.rejectionAffinity
                && *c.rejectionAffinity >= applicableRejectionAffinity && c.rejectionCaseUpdatedAt
                && *c.rejectionCaseUpdatedAt <= now;
        });
    if (personalResult.embeddedSourceCount == 0)
        pair.availability = QStringLiteral("unavailable");
    else if (personalResult.unavailableSourceCount < 1)
        pair.availability = QStringLiteral("available");
    else
        pair.availability = QStringLiteral("mixed");
    return pair;
}
