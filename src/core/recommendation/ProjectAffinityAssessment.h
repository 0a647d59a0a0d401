#pragma once

#include "core/recommendation/ProjectAffinityRecommendation.h"
#include "core/recommendation/ProjectEvidenceAssessment.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What the affinity model found for a block: its recommendations (best first), evidence
// counted against projects, and one diagnostic per eligible project in the order of the
// project list it was given. Has no stored form.
struct ProjectAffinityAssessment {
    std::vector<ProjectAffinityRecommendation> recommendations;
    std::map<QUuid, std::int64_t> oppositionByProjectID;
    std::vector<ProjectEvidenceAssessment> diagnostics;

    friend bool operator==(const ProjectAffinityAssessment&, const ProjectAffinityAssessment&) = default;
};

// What the recommendation policy decided for a block: the project name to fill in, if
// any, and the recommendations to show, best first. Has no stored form.
struct ProjectRecommendationDecision {
    std::optional<QString> proposedThemeName;
    std::vector<ProjectAffinityRecommendation> recommendations;

    friend bool operator==(const ProjectRecommendationDecision&, const ProjectRecommendationDecision&)
        = default;
};
