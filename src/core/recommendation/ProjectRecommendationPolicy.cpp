#include "core/recommendation/ProjectRecommendationPolicy.h"

#include "core/recommendation/ProjectAffinityResolver.h"

namespace ProjectRecommendationPolicy {

ProjectRecommendationDecision decide(const std::optional<Theme>& currentTheme,
    const std::optional<OnlineProjectRecommendation>&,
    const std::vector<ProjectAffinityRecommendation>& localRecommendations,
    const std::map<QUuid, std::int64_t>& localOpposition, const std::vector<Theme>& projects)
{
    const auto active = [&](const QUuid& id) -> const Theme* {
        for (const Theme& project : projects) {
            if (!project.isArchived && project.id == id)
                return &project;
        }
        return nullptr;
    };
    if (currentTheme && active(currentTheme->id))
        return { currentTheme->name, {} };
    for (const auto& recommendation : localRecommendations) {
        const auto opposed = localOpposition.find(recommendation.projectID);
        if (opposed != localOpposition.end() && opposed->second != 0)
            continue;
        const Theme* project = active(recommendation.projectID);
        if (!project || ProjectAffinityResolver::isExcludedProject(project->name))
            continue;
        ProjectRecommendationDecision decision;
        if (recommendation.tier == ProjectAffinityRecommendationTier::prefill)
            decision.proposedThemeName = project->name;
        decision.recommendations.push_back(recommendation);
        return decision;
    }
    return {};
}

} // namespace ProjectRecommendationPolicy
