#pragma once

// The project-recommendation records the inspector exchanges with the store.

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectAffinitySignature.h"
#include "core/recommendation/ProjectLearningConfiguration.h"
#include "core/recommendation/ProjectRecommendationTrace.h"

#include <QUuid>

#include <optional>
#include <vector>

// The input of one recommendation, compared field by field; never stored.
struct ProjectSemanticRequest {
    QUuid blockID;
    std::optional<Theme> currentTheme;
    ProjectAffinitySignature signature;
    std::vector<Theme> projects;
    std::vector<ProjectAffinityObservation> history;
    ProjectLearningConfiguration configuration;
    bool learningAvailable = false;

    friend bool operator==(const ProjectSemanticRequest&, const ProjectSemanticRequest&) = default;
};
