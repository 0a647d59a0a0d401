#pragma once

#include "core/recommendation/ProjectAffinitySignature.h"
#include "core/recommendation/ProjectEvaluationRecords.h"
#include "core/recommendation/ProjectRecommendationTrace.h"
#include "core/recommendation/ProjectSemanticLearningResult.h"

#include <QDateTime>

#include <optional>

// The pair that sets a block's personal proposal beside the one made without the user's
// history, for offline evaluation. Pure.
namespace ProjectEvaluationPairing {

// A rejection case this close or closer counts against the personal proposal.
constexpr double applicableRejectionAffinity = 0.6;

// `blockEnd` absent: the block is still open and ends at `now`.
ProjectEvaluationPair make(const ProjectRecommendationTrace& personal,
    const ProjectSemanticLearningResult& personalResult, const ProjectRecommendationTrace& withoutHistory,
    const ProjectAffinitySignature& signature, const QDateTime& blockStart,
    const std::optional<QDateTime>& blockEnd, const QDateTime& now);

} // namespace ProjectEvaluationPairing
