#pragma once

#include "core/Json.h"

#include <QHashFunctions>

#include <cstdint>

// Whether project learning is on and which body of learning data is current. Work made
// under another generation is stale; a larger reset generation tells the file-keeping
// workers to delete their files.
struct ProjectLearningConfiguration {
    bool enabled = true;
    std::int64_t generation = 0; // negative: nothing loaded yet
    std::int64_t resetGeneration = 0;

    // Storage without a row for the profile.
    static ProjectLearningConfiguration withoutStoredRow() { return { true, 0, 0 }; }
    // Before loading, and after a failed load.
    static ProjectLearningConfiguration unloaded() { return { false, -1, 0 }; }

    friend bool operator==(const ProjectLearningConfiguration&, const ProjectLearningConfiguration&)
        = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("enabled", enabled)
            .set("generation", generation)
            .set("resetGeneration", resetGeneration);
    }
    static ProjectLearningConfiguration fromJson(const Json::Reader& r)
    {
        return { r.required<bool>("enabled"), r.required<std::int64_t>("generation"),
            r.required<std::int64_t>("resetGeneration") };
    }
};

inline size_t qHash(const ProjectLearningConfiguration& configuration, size_t seed = 0)
{
    return qHashMulti(seed, configuration.enabled, configuration.generation, configuration.resetGeneration);
}
