#include "core/ProjectedFocusSession.h"

namespace {

std::vector<FocusEvidenceItem> evidenceItems(const std::vector<FocusInferenceNamedEvidence>& named)
{
    std::vector<FocusEvidenceItem> items;
    items.reserve(named.size());
    for (const auto& entry : named)
        items.push_back({ entry.name, entry.name, entry.duration });
    return items;
}

} // namespace

std::optional<ProjectedFocusSession> ProjectedFocusSession::fromInferenceEvidence(const FocusTimelineSession& session)
{
    const InferredFocusSession* inferred = session.inferredSession();
    if (!inferred || !inferred->evidence)
        return std::nullopt;
    const FocusInferenceEvidenceSnapshot& evidence = *inferred->evidence;
    std::vector<FocusLabelDistributionItem> labels;
    labels.reserve(evidence.labelDistribution.size());
    for (const auto& entry : evidence.labelDistribution)
        labels.push_back({ entry.labelID, entry.labelName, entry.duration, entry.share });
    return ProjectedFocusSession { session, evidence.eligibleShare, evidence.switchCount, std::move(labels),
        evidenceItems(evidence.apps), evidenceItems(evidence.domains) };
}
