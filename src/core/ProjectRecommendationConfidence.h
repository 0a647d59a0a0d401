#pragma once

#include "core/Json.h"

// How sure a project recommendation is; stored by case name.
enum class ProjectRecommendationConfidence { low, medium, high };

template <>
struct Json::EnumNames<ProjectRecommendationConfidence> {
    static constexpr std::array entries {
        std::pair { ProjectRecommendationConfidence::low, "low" },
        std::pair { ProjectRecommendationConfidence::medium, "medium" },
        std::pair { ProjectRecommendationConfidence::high, "high" },
    };
};
