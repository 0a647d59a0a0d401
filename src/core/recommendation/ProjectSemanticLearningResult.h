#pragma once

#include "core/recommendation/ProjectAffinityAssessment.h"

#include <QStringList>

#include <cstdint>

// The answer of one semantic assessment of a block.
struct ProjectSemanticLearningResult {
    ProjectAffinityAssessment assessment;
    QStringList modelSpaces; // sorted
    std::int64_t embeddedSourceCount = 0;
    std::int64_t unavailableSourceCount = 0;
    std::int64_t eligibleCaseCount = 0;

    friend bool operator==(const ProjectSemanticLearningResult&, const ProjectSemanticLearningResult&)
        = default;
};
