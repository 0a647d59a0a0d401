#include "app/inspector/PendingProjectRecommendation.h"

#include <QHash>

PendingProjectRecommendationPresentation PendingProjectRecommendationPresentation::resolve(
    const std::optional<QString>& existingProjectName,
    const std::vector<ProjectAffinityRecommendation>& recommendations, const std::vector<Theme>& projects)
{
    // Of a repeated identifier the first project counts.
    QHash<QUuid, const Theme*> active;
    for (const Theme& project : projects) {
        if (!project.isArchived && !active.contains(project.id))
            active.insert(project.id, &project);
    }
    auto projectOf = [&](const ProjectAffinityRecommendation& r) -> const Theme* {
        return active.value(r.projectID, nullptr);
    };

    if (existingProjectName && !existingProjectName->isEmpty()) {
        for (const auto& r : recommendations) {
            if (r.tier != ProjectAffinityRecommendationTier::prefill)
                continue;
            if (const Theme* project = projectOf(r); project && project->name == *existingProjectName)
                return prefill(project->id, project->name);
        }
        return none();
    }
    for (const auto& r : recommendations) {
        if (r.tier == ProjectAffinityRecommendationTier::prefill) {
            if (const Theme* project = projectOf(r))
                return prefill(project->id, project->name);
        }
    }
    for (const auto& r : recommendations) {
        if (r.tier == ProjectAffinityRecommendationTier::hint) {
            if (const Theme* project = projectOf(r))
                return hint(project->id, project->name);
        }
    }
    return none();
}

PendingProjectRecommendationState::PendingProjectRecommendationState(
    PendingProjectRecommendationPresentation presentation)
    : presentation(std::move(presentation))
    , isHintVisible(this->presentation.kind == PendingProjectRecommendationPresentation::Case::hint)
{
}

std::optional<QUuid> PendingProjectRecommendationState::rejectedCandidateID(
    const std::optional<QUuid>& finalPrimaryProjectID) const
{
    if (presentation.kind == PendingProjectRecommendationPresentation::Case::none)
        return std::nullopt;
    const QUuid candidate = presentation.projectID;
    if (finalPrimaryProjectID == candidate)
        return std::nullopt;
    if (!hasExplicitPrimaryDecision)
        return std::nullopt;
    return candidate;
}

void PendingProjectRecommendationState::recordExplicitPrimaryDecision(const std::optional<QUuid>& projectID)
{
    hasExplicitPrimaryDecision = true;
    explicitPrimaryProjectID = projectID;
    isHintVisible = false;
}
