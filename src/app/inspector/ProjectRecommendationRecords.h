#pragma once

// The project-recommendation records the inspector exchanges with the store. Project
// recommendation itself is a later piece of work; these are its records only.

#include "core/Json.h"
#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"
#include "core/recommendation/ProjectAffinitySignature.h"
#include "core/recommendation/ProjectLearningConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// What the recommendation proposes for a block.
struct ProjectRecommendationDecision {
    std::optional<QString> proposedThemeName;
    std::vector<ProjectAffinityRecommendation> recommendations;

    friend bool operator==(const ProjectRecommendationDecision&, const ProjectRecommendationDecision&) = default;

    QJsonObject toJson() const;
    static ProjectRecommendationDecision fromJson(const Json::Reader& r);
};

// The diagnostic record of one recommendation and what the user did with it.
struct ProjectRecommendationTrace {
    enum class Action { pending, explicitSelection, explicitClear, untouchedConfirmation, skipped, saveFailed };

    QUuid id;
    QUuid blockID;
    Action action = Action::pending;
    std::optional<QUuid> finalProjectID;
    std::optional<QDateTime> actionAt;
    std::optional<QDateTime> evaluationPresentedAt;
    bool committed = false;
    // The evaluation pair: the project presented and, once the user explicitly confirmed, the label.
    std::optional<QUuid> evaluationPresentedProjectID;
    std::optional<QUuid> evaluationLabelProjectID;
    std::optional<QDateTime> evaluationLabeledAt;

    // A copy recording the user's confirmation: saveFailed when not committed, else an explicit
    // selection or clearing, or an untouched confirmation; an explicit committed choice made
    // no earlier than the presentation also labels the evaluation pair.
    ProjectRecommendationTrace recordingConfirmation(
        const std::optional<QUuid>& projectID, bool wasExplicit, bool committed, const QDateTime& at) const;

    friend bool operator==(const ProjectRecommendationTrace&, const ProjectRecommendationTrace&) = default;

    QJsonObject toJson() const;
    static ProjectRecommendationTrace fromJson(const Json::Reader& r);
};

template <>
struct Json::EnumNames<ProjectRecommendationTrace::Action> {
    static constexpr std::array entries {
        std::pair { ProjectRecommendationTrace::Action::pending, "pending" },
        std::pair { ProjectRecommendationTrace::Action::explicitSelection, "explicitSelection" },
        std::pair { ProjectRecommendationTrace::Action::explicitClear, "explicitClear" },
        std::pair { ProjectRecommendationTrace::Action::untouchedConfirmation, "untouchedConfirmation" },
        std::pair { ProjectRecommendationTrace::Action::skipped, "skipped" },
        std::pair { ProjectRecommendationTrace::Action::saveFailed, "saveFailed" },
    };
};

struct ProjectRecommendationObservation {
    ProjectRecommendationDecision decision;
    ProjectRecommendationTrace trace;

    friend bool operator==(const ProjectRecommendationObservation&, const ProjectRecommendationObservation&)
        = default;

    QJsonObject toJson() const;
    static ProjectRecommendationObservation fromJson(const Json::Reader& r);
};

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
