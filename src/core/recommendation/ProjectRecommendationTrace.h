#pragma once

#include "core/Json.h"
#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityAssessment.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectAffinitySignature.h"
#include "core/recommendation/ProjectEvaluationRecords.h"
#include "core/recommendation/ProjectSemanticLearningResult.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// The diagnostic record of one recommendation and of what the user did with it. Stored as one
// JSON file whose dates are milliseconds since 1970; it names subjects only by counts and
// fingerprints, never by their text.
struct ProjectRecommendationTrace {
    enum class Presentation { none, hint, prefill, explicitAssignment };
    enum class Action {
        pending,
        explicitSelection,
        explicitClear,
        untouchedConfirmation,
        skipped,
        saveFailed
    };

    QUuid id;
    QUuid blockID;
    QDateTime recordedAt;
    QString modelVersion;
    std::optional<std::int64_t> evidenceVersion;
    double observedSeconds = 0;
    double blockSeconds = 0;
    std::int64_t titleSourceCount = 0;
    std::int64_t visualTopicSourceCount = 0;
    std::vector<ProjectEvidenceAssessment> candidates;
    Presentation presentation = Presentation::none;
    std::optional<QUuid> presentedProjectID;
    Action action = Action::pending;
    std::optional<QUuid> finalProjectID;
    std::optional<QDateTime> actionAt;
    std::optional<QStringList> modelSpaces;
    std::optional<std::int64_t> embeddedSourceCount;
    std::optional<std::int64_t> unavailableSourceCount;
    std::optional<std::int64_t> eligibleCaseCount;
    std::optional<std::int64_t> truncatedSourceCount;
    std::optional<bool> committed;
    std::optional<std::int64_t> learningGeneration;
    std::optional<ProjectEvaluationPair> evaluationPair;
    std::optional<ProjectEvaluationLabel> evaluationLabel;
    std::optional<QDateTime> evaluationPresentedAt;

    // A copy recording the user's confirmation of the block: saveFailed when not committed, an
    // explicit selection or clearing, or an untouched confirmation; an explicit committed choice
    // made no earlier than the presentation of a trace with an evaluation pair labels it.
    ProjectRecommendationTrace recordingConfirmation(
        const std::optional<QUuid>& projectID, bool wasExplicit, bool committed, const QDateTime& at) const;

    friend bool operator==(const ProjectRecommendationTrace&, const ProjectRecommendationTrace&) = default;

    // The stored form; decoding throws Json::DecodingError.
    QJsonObject toJson() const;
    static ProjectRecommendationTrace fromJson(const QJsonObject& object);
};

template <> struct Json::EnumNames<ProjectRecommendationTrace::Presentation> {
    static constexpr std::array entries {
        std::pair { ProjectRecommendationTrace::Presentation::none, "none" },
        std::pair { ProjectRecommendationTrace::Presentation::hint, "hint" },
        std::pair { ProjectRecommendationTrace::Presentation::prefill, "prefill" },
        std::pair { ProjectRecommendationTrace::Presentation::explicitAssignment, "explicitAssignment" },
    };
};

template <> struct Json::EnumNames<ProjectRecommendationTrace::Action> {
    static constexpr std::array entries {
        std::pair { ProjectRecommendationTrace::Action::pending, "pending" },
        std::pair { ProjectRecommendationTrace::Action::explicitSelection, "explicitSelection" },
        std::pair { ProjectRecommendationTrace::Action::explicitClear, "explicitClear" },
        std::pair { ProjectRecommendationTrace::Action::untouchedConfirmation, "untouchedConfirmation" },
        std::pair { ProjectRecommendationTrace::Action::skipped, "skipped" },
        std::pair { ProjectRecommendationTrace::Action::saveFailed, "saveFailed" },
    };
};

// A recommendation decision with its trace.
struct ProjectRecommendationObservation {
    ProjectRecommendationDecision decision;
    ProjectRecommendationTrace trace;

    friend bool operator==(const ProjectRecommendationObservation&, const ProjectRecommendationObservation&)
        = default;

    // The semantic result's assessment when given, else the block's direct evidence, decided by
    // the recommendation policy. `history` is not consulted; `traceID` names the new trace.
    static ProjectRecommendationObservation make(const QUuid& blockID,
        const std::optional<Theme>& currentTheme, const ProjectAffinitySignature& signature,
        const std::vector<Theme>& projects, const std::vector<ProjectAffinityObservation>& history,
        const QDateTime& now, const std::optional<ProjectSemanticLearningResult>& semanticResult,
        std::int64_t learningGeneration, const QUuid& traceID);
};
