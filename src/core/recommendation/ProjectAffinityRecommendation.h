#pragma once

#include "core/Json.h"

#include <QUuid>

#include <cstdint>

// How strongly a project is proposed: filled into the project field in advance, or only
// shown as a hint. Stored by case name.
enum class ProjectAffinityRecommendationTier { prefill, hint };

template <> struct Json::EnumNames<ProjectAffinityRecommendationTier> {
    static constexpr std::array entries {
        std::pair { ProjectAffinityRecommendationTier::prefill, "prefill" },
        std::pair { ProjectAffinityRecommendationTier::hint, "hint" },
    };
};

// One proposed project; identified by its project.
struct ProjectAffinityRecommendation {
    QUuid projectID;
    double confidence = 0; // 0...1, the score of the project's evidence assessment
    ProjectAffinityRecommendationTier tier = ProjectAffinityRecommendationTier::hint;
    std::int64_t supportCount = 0; // earlier cases that support the project

    const QUuid& id() const { return projectID; }

    friend bool operator==(const ProjectAffinityRecommendation&, const ProjectAffinityRecommendation&)
        = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("projectID", projectID)
            .set("confidence", confidence)
            .set("tier", tier)
            .set("supportCount", supportCount);
    }
    static ProjectAffinityRecommendation fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("projectID"), r.required<double>("confidence"),
            r.required<ProjectAffinityRecommendationTier>("tier"), r.required<std::int64_t>("supportCount") };
    }
};
