#pragma once

#include "core/OnlineProjectRecommendation.h"
#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityAssessment.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What a block's project control shows: the block's own active project wins and suppresses
// every recommendation; otherwise the first recommendation whose project is active, not
// excluded and not opposed, its name filled in only for a prefill.
namespace ProjectRecommendationPolicy {

// `online` is accepted and not consulted.
ProjectRecommendationDecision decide(const std::optional<Theme>& currentTheme,
    const std::optional<OnlineProjectRecommendation>& online,
    const std::vector<ProjectAffinityRecommendation>& localRecommendations,
    const std::map<QUuid, std::int64_t>& localOpposition, const std::vector<Theme>& projects);

} // namespace ProjectRecommendationPolicy
