#pragma once

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// How the pending suggestion editor offers the recommended project: filled in, as a hint,
// or not at all.
struct PendingProjectRecommendationPresentation {
    enum class Case { prefill, hint, none };

    Case kind = Case::none;
    QUuid projectID;
    QString projectName;

    static PendingProjectRecommendationPresentation prefill(const QUuid& id, const QString& name)
    {
        return { Case::prefill, id, name };
    }
    static PendingProjectRecommendationPresentation hint(const QUuid& id, const QString& name)
    {
        return { Case::hint, id, name };
    }
    static PendingProjectRecommendationPresentation none() { return {}; }

    // A block that has a project only ever gets that same project prefilled (matched by exact
    // name); otherwise the first prefill wins over any hint, and among one tier the first in
    // the list. Recommendations of archived or unknown projects are skipped.
    static PendingProjectRecommendationPresentation resolve(const std::optional<QString>& existingProjectName,
        const std::vector<ProjectAffinityRecommendation>& recommendations, const std::vector<Theme>& projects);

    friend bool operator==(const PendingProjectRecommendationPresentation&,
        const PendingProjectRecommendationPresentation&)
        = default;
};

// The presentation on screen and whether the user has since decided the primary project.
struct PendingProjectRecommendationState {
    PendingProjectRecommendationPresentation presentation;
    bool isHintVisible = false;
    bool hasExplicitPrimaryDecision = false;
    std::optional<QUuid> explicitPrimaryProjectID;

    explicit PendingProjectRecommendationState(
        PendingProjectRecommendationPresentation presentation = PendingProjectRecommendationPresentation::none());

    // The recommended project the user explicitly replaced (or cleared), else none; a
    // recommendation merely left alone does not count as rejected.
    std::optional<QUuid> rejectedCandidateID(const std::optional<QUuid>& finalPrimaryProjectID) const;

    // The user chose (or, with none, cleared) the primary project by hand.
    void recordExplicitPrimaryDecision(const std::optional<QUuid>& projectID);

    friend bool operator==(const PendingProjectRecommendationState&, const PendingProjectRecommendationState&)
        = default;
};
