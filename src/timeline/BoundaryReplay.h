#pragma once

#include "core/recognition/EventLabelBoundaryReplayRow.h"
#include "timeline/ClassifiedEvent.h"
#include "timeline/LabelDistribution.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <span>
#include <vector>

// The developer replay's explanation of the cuts, made by the same decision code as the
// generator: a selected row is exactly a position where the generator cuts the run.
namespace TimeBlockDraftGenerator {

// A label distribution as a belief (the ambiguous share becoming the unresolved part),
// with its coverage.
EventLabelBoundaryDistributionReplay replayDistribution(const LabelDistribution& distribution);

// One row per position 1 to n - 1 of one active run, in position order.
std::vector<EventLabelBoundaryReplayRow> boundaryReplay(
    std::span<const ClassifiedEvent> run, const TimeBlockSegmentationPolicy& policy);

// Two rows per gap row, at its start and then at its end, measured over all the day's
// classified events (time ordered, not overlapping).
std::vector<EventLabelBoundaryReplayRow> gapBoundaryReplay(std::span<const EventLabelGapReplayRow> gapRows,
    std::span<const ClassifiedEvent> allEvents, const TimeBlockSegmentationPolicy& policy);

} // namespace TimeBlockDraftGenerator
