#pragma once

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityAssessment.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectAffinitySignature.h"
#include "core/recommendation/ProjectSemanticLearningResult.h"
#include "timeline/recommendation/ProjectSemanticEmbedding.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <vector>

// Proposes a project for a block by comparing its title subjects, through sentence vectors,
// with those of earlier blocks whose project the user chose or rejected; without a close
// enough case it falls back to the block's direct evidence. Lives on the learning executor:
// `yieldPoint` lets other queued learning work run every 16 cases, and every step after it
// checks again that the configuration it started under is still current.
class ProjectSemanticLearner {
public:
    struct Source {
        QString sourceKey;
        double weight = 0;
        std::optional<ProjectSemanticVector> vector;

        friend bool operator==(const Source&, const Source&) = default;
    };

    static constexpr std::size_t maximumCases = 500;
    static constexpr std::size_t maximumSources = 16;
    static constexpr std::size_t maximumRepresentations = 512;

    explicit ProjectSemanticLearner(
        ProjectSemanticEmbedding& embedding, std::function<void()> yieldPoint = {});

    // Throws ProjectSemanticCacheFailure (staleGeneration) or the embedding's failure.
    void configure(const ProjectLearningConfiguration& configuration);
    // Embeds the sources of the newest eligible cases so later assessments find them ready.
    void prepare(const std::vector<ProjectAffinityObservation>& history, const std::vector<Theme>& projects,
        const ProjectLearningConfiguration& configuration, const QDateTime& now, std::stop_token stop = {});
    ProjectSemanticLearningResult assess(const ProjectAffinitySignature& signature, const QUuid& blockID,
        const std::vector<Theme>& projects, const std::vector<ProjectAffinityObservation>& history,
        const QDateTime& before, std::stop_token stop = {});

    // The whole-case affinity of two source lists: how much of each is covered by the other,
    // the smaller of the two.
    static double affinity(
        const std::vector<Source>& a, const std::vector<Source>& b, std::stop_token stop = {});

    const ProjectLearningConfiguration& configuration() const { return m_configuration; }
    std::int64_t generation() const { return m_generation; }
    std::size_t representationCount() const { return m_representations.size(); }

private:
    // Shared with the representation cache, so a case's sources are never copied.
    using SourceList = std::shared_ptr<const std::vector<Source>>;
    SourceList sources(
        const ProjectAffinitySignature& signature, std::int64_t generation, const std::stop_token& stop);
    std::vector<const ProjectAffinityObservation*> cases(
        const std::vector<ProjectAffinityObservation>& current, const std::vector<Theme>& eligible,
        const QDateTime& before, const std::optional<QUuid>& excludedBlock) const;
    void yield();

    ProjectSemanticEmbedding& m_embedding;
    std::function<void()> m_yieldPoint;
    struct Representation {
        ProjectAffinitySignature signature;
        SourceList sources;
    };
    // Oldest first; looked up by a hash of the signature, then compared field by field.
    std::list<Representation> m_representations;
    std::unordered_multimap<std::size_t, std::list<Representation>::iterator> m_representationIndex;
    std::int64_t m_generation = 0;
    ProjectLearningConfiguration m_configuration { true, 0, 0 };
};
