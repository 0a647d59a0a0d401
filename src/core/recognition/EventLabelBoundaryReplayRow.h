#pragma once

#include "core/recognition/EventLabelBelief.h"

#include <QDateTime>

#include <optional>

// The developer replay's explanation of where the generator cut a day and why.

// Whether a candidate boundary, or a gap, became a block boundary.
enum class EventLabelBoundaryReplayDecision { selected, suppressed };

enum class EventLabelBoundaryReplayReason {
    sustainedContextChange,
    activityFallbackInsufficientContext,
    sustainedObjectiveActivityChange,
    sustainedSynchronousInteraction,
    sameContextSuppressedActivityChange,
    nearbySuppressionOrShortIsland,
    insufficientObjectiveActivityEvidence,
    insufficientContextCoverageOrThreshold,
    systemHardGap,
    sustainedIdleGap,
    belowThresholdBridgedIdleGap,
    missingActivityGap,
    sameContextBridgedIdleGap,
    sameObjectiveActivityBridgedIdleGap,
};

template <> struct Json::EnumNames<EventLabelBoundaryReplayDecision> {
    static constexpr std::array entries {
        std::pair { EventLabelBoundaryReplayDecision::selected, "selected" },
        std::pair { EventLabelBoundaryReplayDecision::suppressed, "suppressed" },
    };
};

template <> struct Json::EnumNames<EventLabelBoundaryReplayReason> {
    using R = EventLabelBoundaryReplayReason;
    static constexpr std::array entries {
        std::pair { R::sustainedContextChange, "sustainedContextChange" },
        std::pair { R::activityFallbackInsufficientContext, "activityFallbackInsufficientContext" },
        std::pair { R::sustainedObjectiveActivityChange, "sustainedObjectiveActivityChange" },
        std::pair { R::sustainedSynchronousInteraction, "sustainedSynchronousInteraction" },
        std::pair { R::sameContextSuppressedActivityChange, "sameContextSuppressedActivityChange" },
        std::pair { R::nearbySuppressionOrShortIsland, "nearbySuppressionOrShortIsland" },
        std::pair { R::insufficientObjectiveActivityEvidence, "insufficientObjectiveActivityEvidence" },
        std::pair { R::insufficientContextCoverageOrThreshold, "insufficientContextCoverageOrThreshold" },
        std::pair { R::systemHardGap, "systemHardGap" },
        std::pair { R::sustainedIdleGap, "sustainedIdleGap" },
        std::pair { R::belowThresholdBridgedIdleGap, "belowThresholdBridgedIdleGap" },
        std::pair { R::missingActivityGap, "missingActivityGap" },
        std::pair { R::sameContextBridgedIdleGap, "sameContextBridgedIdleGap" },
        std::pair { R::sameObjectiveActivityBridgedIdleGap, "sameObjectiveActivityBridgedIdleGap" },
    };
};

// The labels of a window on one side of a boundary, as a belief, with the seconds covered.
struct EventLabelBoundaryDistributionReplay {
    EventLabelBelief belief;
    double coverage = 0;

    friend bool operator==(
        const EventLabelBoundaryDistributionReplay&, const EventLabelBoundaryDistributionReplay&)
        = default;
    QJsonObject toJson() const;
    static EventLabelBoundaryDistributionReplay fromJson(const Json::Reader& r);
};

// One candidate boundary inside an active run, or one edge of a gap.
struct EventLabelBoundaryReplayRow {
    QDateTime at;
    EventLabelBoundaryDistributionReplay localBefore;
    EventLabelBoundaryDistributionReplay localAfter;
    std::optional<EventLabelBoundaryDistributionReplay> sustainedBefore;
    std::optional<EventLabelBoundaryDistributionReplay> sustainedAfter;
    double localScore = 0;
    std::optional<double> sustainedScore;
    double contextCoverageBefore = 0;
    double contextCoverageAfter = 0;
    std::optional<double> contextScore;
    double objectiveActivityCoverageBefore = 0;
    double objectiveActivityCoverageAfter = 0;
    std::optional<double> objectiveActivityScore;
    EventLabelBoundaryReplayDecision decision = EventLabelBoundaryReplayDecision::suppressed;
    EventLabelBoundaryReplayReason reason
        = EventLabelBoundaryReplayReason::insufficientObjectiveActivityEvidence;

    friend bool operator==(const EventLabelBoundaryReplayRow&, const EventLabelBoundaryReplayRow&) = default;
    QJsonObject toJson() const;
    static EventLabelBoundaryReplayRow fromJson(const Json::Reader& r);
};

// One gap between events that the run projection judged.
struct EventLabelGapReplayRow {
    QDateTime startAt;
    QDateTime endAt;
    EventLabelBoundaryReplayDecision decision = EventLabelBoundaryReplayDecision::selected;
    EventLabelBoundaryReplayReason reason = EventLabelBoundaryReplayReason::sustainedIdleGap;

    friend bool operator==(const EventLabelGapReplayRow&, const EventLabelGapReplayRow&) = default;
    QJsonObject toJson() const;
    static EventLabelGapReplayRow fromJson(const Json::Reader& r);
};
