#include "timeline/TimeBlockGranularityProfile.h"

#include <algorithm>

TimeBlockSegmentationPolicy TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile profile)
{
    switch (profile) {
    case TimeBlockGranularityProfile::finer:
        return { 300, 300, 0.38, 0.5, 300, 0.75, 0.7, 0.45, std::nullopt };
    case TimeBlockGranularityProfile::balanced:
        return { 360, 360, 0.45, 0.5, 360, 0.85, 0.8, 0.5, std::nullopt };
    case TimeBlockGranularityProfile::moreContinuous:
        break;
    }
    return { 720, 720, 0.55, 0.6, 720, 0.7, 0.7, 0.6, 720.0 };
}

double TimeBlockSegmentationPolicy::minimumVisibleDuration() const { return std::min(beforeWindow, 360.0); }

std::optional<TimeBlockGranularityProfile> nextFinerProfile(TimeBlockGranularityProfile profile)
{
    switch (profile) {
    case TimeBlockGranularityProfile::moreContinuous:
        return TimeBlockGranularityProfile::balanced;
    case TimeBlockGranularityProfile::balanced:
        return TimeBlockGranularityProfile::finer;
    case TimeBlockGranularityProfile::finer:
        break;
    }
    return std::nullopt;
}
