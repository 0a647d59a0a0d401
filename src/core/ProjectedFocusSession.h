#pragma once

#include "core/FocusTimelineSession.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// The time one direction label held within a session.
struct FocusLabelDistributionItem {
    QUuid labelID;
    QString name;
    double duration = 0; // seconds, more than 0 in a projection
    double share = 0; // of the session's measured time

    QUuid id() const { return labelID; }
    friend bool operator==(const FocusLabelDistributionItem&, const FocusLabelDistributionItem&) = default;
};

// The time one application or web domain held within a session.
struct FocusEvidenceItem {
    QString id; // the application name or the domain
    QString name; // the same text wherever the system builds one
    double duration = 0;

    friend bool operator==(const FocusEvidenceItem&, const FocusEvidenceItem&) = default;
};

// A focus session with the figures that say how focused it was. Lists compare in order.
struct ProjectedFocusSession {
    FocusTimelineSession session;
    double focusShare = 0;
    std::int64_t switchCount = 0;
    std::vector<FocusLabelDistributionItem> labelDistribution;
    std::vector<FocusEvidenceItem> apps;
    std::vector<FocusEvidenceItem> domains;

    QUuid id() const { return session.id(); }

    // An inferred session that carries evidence is explained by that evidence as it was
    // stored, item by item; absent for every other session, whose figures come from the
    // day's activity.
    static std::optional<ProjectedFocusSession> fromInferenceEvidence(const FocusTimelineSession& session);

    friend bool operator==(const ProjectedFocusSession&, const ProjectedFocusSession&) = default;
};
