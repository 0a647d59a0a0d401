#pragma once

#include "core/recommendation/ProjectLearningConfiguration.h"
#include "core/recommendation/ProjectSemanticVector.h"

#include <QString>

#include <exception>
#include <optional>

// The failures of the learning workers that follow the learning configuration.
enum class ProjectSemanticCacheError { staleGeneration, invalidEntry, resetIncomplete };

struct ProjectSemanticCacheFailure : std::exception {
    explicit ProjectSemanticCacheFailure(ProjectSemanticCacheError error)
        : error(error)
    {
    }
    const char* what() const noexcept override { return "project semantic cache failure"; }
    ProjectSemanticCacheError error;
};

// Turns one short text into a unit-length sentence vector. Runs on the learning executor; a
// call may let other queued learning work run before it returns.
class ProjectSemanticEmbedding {
public:
    virtual ~ProjectSemanticEmbedding() = default;
    // Throws ProjectSemanticCacheFailure.
    virtual void configure(const ProjectLearningConfiguration& configuration) = 0;
    // None for any failure; never throws.
    virtual std::optional<ProjectSemanticVector> vector(
        const QString& text, const ProjectLearningConfiguration& configuration)
        = 0;
};
