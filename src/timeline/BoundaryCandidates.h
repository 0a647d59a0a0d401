#pragma once

#include "timeline/ClassifiedEvent.h"
#include "timeline/LabelDistribution.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Why a moment inside an active run is proposed as the start of a new block.
enum class BoundaryBasis {
    context, // the work context changed and stayed changed
    objectiveActivity, // the kind of tool changed clearly where the context cannot be judged
    synchronousInteraction, // same context, but a meeting started or stopped
};

// A proposed cut before event `index` of a run, with the evidence on both sides. Every
// measure is filled whatever the basis; the label measures only travel to the replay.
struct BoundaryCandidate {
    size_t index = 0;
    QDateTime at;
    LabelDistribution localBefore;
    LabelDistribution localAfter;
    LabelDistribution sustainedBefore;
    LabelDistribution sustainedAfter;
    double localScore = 0;
    double sustainedScore = 0;
    WorkContextDistribution localContextBefore;
    WorkContextDistribution localContextAfter;
    WorkContextDistribution sustainedContextBefore;
    WorkContextDistribution sustainedContextAfter;
    double localContextScore = 0;
    double sustainedContextScore = 0;
    double localMeetingScore = 0;
    double sustainedMeetingScore = 0;
    ObjectiveActivityDistribution objectiveActivityBefore;
    ObjectiveActivityDistribution objectiveActivityAfter;
    double objectiveActivityScore = 0;
    BoundaryBasis basis = BoundaryBasis::context;
};

// What the pruning reads of a candidate: its position, moment (ms since the epoch),
// basis and `boundaryStrength`.
struct PrunableCandidate {
    size_t index = 0;
    qint64 atMs = 0;
    BoundaryBasis basis = BoundaryBasis::context;
    double strength = 0;
};

namespace TimeBlockDraftGenerator {

class RunMeasureIndex;

// The candidate at the start of event `at` of one run (time ordered, intervals not
// overlapping), or none when the change there is not sustained and strong enough. Scans
// the whole run for every measure; `boundaryCandidates` gives the same answers faster.
std::optional<BoundaryCandidate> boundaryCandidate(
    size_t at, std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy);

// The candidates at positions 1 to n - 1 of a run, in position order, as asking
// `boundaryCandidate` at each position gives them, with the same measures. The windows
// slide along the run, so a day-long run costs about n rather than n * n. The decision
// sums exact milliseconds, where the direct form adds seconds event by event: off whole
// seconds the two can part only where a score or coverage meets its limit to the last
// rounding error, and then this one holds to the limit exactly.
std::vector<BoundaryCandidate> boundaryCandidates(
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy);

// The same candidates with only `index`, `at`, `basis` and the five scores filled, the
// distributions left empty: all that the pruning reads, at about half the cost. The
// segmentation cuts with these; the replay, which reports the distributions, does not.
std::vector<BoundaryCandidate> prunableBoundaryCandidates(
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy);

// The same candidates as their pruning facts alone, over a run already indexed: what the
// segmentation cuts with, without a full candidate per position.
std::vector<PrunableCandidate> prunableCandidates(const RunMeasureIndex& run, const TimeBlockSegmentationPolicy& policy);

} // namespace TimeBlockDraftGenerator
