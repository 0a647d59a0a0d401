#pragma once

#include "timeline/BoundaryCandidates.h"

#include <cstddef>
#include <span>
#include <vector>

namespace TimeBlockDraftGenerator {

class RunMeasureIndex;

// The positions where a run is actually cut, ascending: the strongest candidate of each
// cluster survives, then short islands between two context boundaries are dissolved into
// their neighbours. `from` is in any order with at most one candidate per position;
// `events` is the run the candidates' indexes point into.
std::vector<size_t> prunedBoundaryIndexes(std::span<const BoundaryCandidate> from,
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy);

// The same from the candidates' pruning facts over the run `run` indexes (built once by
// the caller, which also scanned the candidates over it).
std::vector<size_t> prunedBoundaryIndexes(std::span<const PrunableCandidate> from, const RunMeasureIndex& run,
    const TimeBlockSegmentationPolicy& policy);

// How strongly a candidate argues for its cut, by its basis.
double boundaryStrength(const BoundaryCandidate& candidate);

} // namespace TimeBlockDraftGenerator
