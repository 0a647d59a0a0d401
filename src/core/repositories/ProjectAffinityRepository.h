#pragma once

#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectLearningConfiguration.h"

#include <cstdint>
#include <vector>

// The user's remembered project decisions and the switch and generation of learning.
class ProjectAffinityRepository {
public:
    virtual ~ProjectAffinityRepository() = default;
    // Newest first, at most `limit` (none when it is 0 or below).
    virtual std::vector<ProjectAffinityObservation> loadProjectAffinityObservations(std::int64_t limit) = 0;
    // A stored configuration that is switched off is switched back on with the next
    // generation (which needs writable storage).
    virtual ProjectLearningConfiguration loadProjectLearningConfiguration() = 0;
    // Refused unless learning is on at `expectedGeneration`. Replaces what the observation
    // supersedes for its block and keeps the newest 500 observations.
    virtual void saveProjectAffinityObservation(const ProjectAffinityObservation& observation,
        std::int64_t expectedGeneration)
        = 0;
};
