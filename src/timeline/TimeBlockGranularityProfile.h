#pragma once

#include "core/Json.h"

#include <optional>

// How finely the user wants the day cut into blocks. The raw value is what the settings
// keep and what the replay command accepts after "--granularity".
enum class TimeBlockGranularityProfile {
    finer,
    balanced,
    moreContinuous,
};

template <> struct Json::EnumNames<TimeBlockGranularityProfile> {
    static constexpr std::array entries {
        std::pair { TimeBlockGranularityProfile::finer, "finer" },
        std::pair { TimeBlockGranularityProfile::balanced, "balanced" },
        std::pair { TimeBlockGranularityProfile::moreContinuous, "more-continuous" },
    };
};

// The constants a profile hands to every stage of one draft; built once per draft.
struct TimeBlockSegmentationPolicy {
    double beforeWindow = 0; // seconds
    double afterWindow = 0; // seconds
    double boundaryScoreThreshold = 0;
    double minimumContextCoverage = 0; // share of a window
    double objectiveActivityWindow = 0; // seconds
    double objectiveActivityScoreThreshold = 0;
    double objectiveActivityDominantShare = 0;
    double minimumObjectiveActivityCoverage = 0; // share of a window
    // Longest idle gap that the same work on both sides may bridge; none: never bridged.
    std::optional<double> maximumBridgeableIdleGap;

    static TimeBlockSegmentationPolicy of(TimeBlockGranularityProfile profile);

    // Groups shorter than this are not shown unless they end at the present.
    double minimumVisibleDuration() const;

    friend bool operator==(const TimeBlockSegmentationPolicy&, const TimeBlockSegmentationPolicy&) = default;
};

// The next finer profile, used when a split finds nothing at the chosen one; none for finer.
std::optional<TimeBlockGranularityProfile> nextFinerProfile(TimeBlockGranularityProfile profile);
