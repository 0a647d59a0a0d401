#pragma once

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityAssessment.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectAffinitySignature.h"

#include <QString>

#include <map>
#include <vector>

// The direct evidence a block gives for each project: how much of its observed time carried
// a subject that names the project. Reads only the block's signature and the project list;
// pure, callable from any thread.
class ProjectAffinityResolver {
public:
    static constexpr std::int64_t requiredEvidenceVersion = 2;
    static constexpr double minimumObservedSeconds = 60;
    static constexpr double minimumRepresentativeEvidence = 0.6;
    static constexpr double prefillScore = 0.8;

    // One diagnostic per eligible project, in the list's order, and at most one
    // recommendation. `observations` is not consulted.
    ProjectAffinityAssessment assessment(const ProjectAffinitySignature& signature,
        const std::vector<Theme>& projects,
        const std::vector<ProjectAffinityObservation>& observations = {}) const;

    // Subject key to weight: each key's heaviest finite positive weight capped at 1, scaled
    // down to sum 1 when the sum exceeds it.
    static std::map<QString, double> weights(const ProjectAffinitySignature& signature);
    // Per block, its latest choice (unless rejected after it) followed by its rejections in
    // force. The blocks' order is not defined.
    static std::vector<ProjectAffinityObservation> currentObservations(
        const std::vector<ProjectAffinityObservation>& observations);
    // Case- and accent-blind, split at every character that is neither letter nor number,
    // joined by one space.
    static QString normalizedProjectName(const QString& name);
    // "未归类", "杂项" and "分心" are never assessed or recommended.
    static bool isExcludedProject(const QString& name);
    // Whether a normalised subject names a normalised project name: a compact ideographic
    // name as a substring of a component, any other name word for word.
    static bool subject(const QString& subject, const QString& containsProjectName);
};
