#include "timeline/BoundaryReplay.h"

#include "timeline/BoundaryCandidates.h"
#include "timeline/BoundaryPruning.h"
#include "timeline/RunMeasureIndex.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace TimeBlockDraftGenerator;
using Decision = EventLabelBoundaryReplayDecision;
using Reason = EventLabelBoundaryReplayReason;

TimeWindow before(const QDateTime& moment, double seconds)
{
    return { moment.addMSecs(-std::llround(seconds * 1000.0)), moment };
}

TimeWindow after(const QDateTime& moment, double seconds)
{
    return { moment, moment.addMSecs(std::llround(seconds * 1000.0)) };
}

// Measures over the events reaching the window: the same as over the whole list.
LabelDistribution labelsIn(const TimeWindow& window, std::span<const ClassifiedEvent> events)
{
    return distribution(window, eventsReaching(window, events));
}

Reason selectedReason(BoundaryBasis basis)
{
    switch (basis) {
    case BoundaryBasis::context:
        return Reason::sustainedContextChange;
    case BoundaryBasis::objectiveActivity:
        return Reason::sustainedObjectiveActivityChange;
    case BoundaryBasis::synchronousInteraction:
        break;
    }
    return Reason::sustainedSynchronousInteraction;
}

EventLabelBoundaryReplayRow candidateRow(const BoundaryCandidate& c, bool selected)
{
    EventLabelBoundaryReplayRow row;
    row.at = c.at;
    row.localBefore = replayDistribution(c.localBefore);
    row.localAfter = replayDistribution(c.localAfter);
    row.sustainedBefore = replayDistribution(c.sustainedBefore);
    row.sustainedAfter = replayDistribution(c.sustainedAfter);
    row.localScore = c.localScore;
    row.sustainedScore = c.sustainedScore;
    row.contextCoverageBefore = c.localContextBefore.coverage;
    row.contextCoverageAfter = c.localContextAfter.coverage;
    row.contextScore = c.localContextScore;
    row.objectiveActivityCoverageBefore = c.objectiveActivityBefore.coverage;
    row.objectiveActivityCoverageAfter = c.objectiveActivityAfter.coverage;
    row.objectiveActivityScore = c.objectiveActivityScore;
    row.decision = selected ? Decision::selected : Decision::suppressed;
    row.reason = selected ? selectedReason(c.basis) : Reason::nearbySuppressionOrShortIsland;
    return row;
}

// Why a position without a candidate made none, from its local windows alone.
EventLabelBoundaryReplayRow refusalRow(
    const QDateTime& at, const RunMeasureIndex& run, const TimeBlockSegmentationPolicy& policy)
{
    const qint64 a = at.toMSecsSinceEpoch();
    auto ms = [](double seconds) { return std::llround(seconds * 1000.0); };
    const LabelDistribution labelsBefore = run.labels(a - ms(policy.beforeWindow), a);
    const LabelDistribution labelsAfter = run.labels(a, a + ms(policy.afterWindow));
    const RunMeasureIndex::Contexts contextBefore = run.rankedContexts(a - ms(policy.beforeWindow), a);
    const RunMeasureIndex::Contexts contextAfter = run.rankedContexts(a, a + ms(policy.afterWindow));
    const ObjectiveActivityDistribution toolsBefore = run.objective(a - ms(policy.objectiveActivityWindow), a);
    const ObjectiveActivityDistribution toolsAfter = run.objective(a, a + ms(policy.objectiveActivityWindow));

    EventLabelBoundaryReplayRow row;
    row.at = at;
    row.localBefore = replayDistribution(labelsBefore);
    row.localAfter = replayDistribution(labelsAfter);
    row.localScore = labelsBefore.distance(labelsAfter);
    row.contextCoverageBefore = contextBefore.coverage;
    row.contextCoverageAfter = contextAfter.coverage;
    row.contextScore = contextBefore.distance(contextAfter);
    row.objectiveActivityCoverageBefore = toolsBefore.coverage;
    row.objectiveActivityCoverageAfter = toolsAfter.coverage;
    row.objectiveActivityScore = toolsBefore.distance(toolsAfter);
    row.decision = Decision::suppressed;

    const double m = policy.minimumContextCoverage;
    const double t = policy.boundaryScoreThreshold;
    if (contextBefore.coverage >= m * policy.beforeWindow && contextAfter.coverage >= m * policy.afterWindow) {
        row.reason = row.localScore >= t && *row.contextScore < t ? Reason::sameContextSuppressedActivityChange
                                                                   : Reason::insufficientContextCoverageOrThreshold;
    } else {
        row.reason = Reason::insufficientObjectiveActivityEvidence;
    }
    return row;
}

} // namespace

namespace TimeBlockDraftGenerator {

EventLabelBoundaryDistributionReplay replayDistribution(const LabelDistribution& distribution)
{
    LabelProbabilities probabilities;
    for (size_t i = 0; i < selectableTimeBlockLabels.size(); ++i) {
        if (distribution.shares[i] > 0)
            probabilities.emplace(selectableTimeBlockLabels[i], distribution.shares[i]);
    }
    const double unresolved = distribution.shares[LabelDistribution::ambiguousIndex];
    return { EventLabelBelief::make(probabilities, unresolved, {}), distribution.coverage };
}

std::vector<EventLabelBoundaryReplayRow> boundaryReplay(
    std::span<const ClassifiedEvent> run, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<EventLabelBoundaryReplayRow> rows;
    if (run.size() < 2)
        return rows;
    const std::vector<BoundaryCandidate> candidates = boundaryCandidates(run, policy);
    const std::vector<size_t> selected = prunedBoundaryIndexes(candidates, run, policy);
    rows.reserve(run.size() - 1);
    const RunMeasureIndex index(run);
    auto candidate = candidates.begin(); // in position order
    for (size_t i = 1; i < run.size(); ++i) {
        if (candidate != candidates.end() && candidate->index == i) {
            rows.push_back(candidateRow(*candidate, std::binary_search(selected.begin(), selected.end(), i)));
            ++candidate;
        } else {
            rows.push_back(refusalRow(run[i].startAt, index, policy));
        }
    }
    return rows;
}

std::vector<EventLabelBoundaryReplayRow> gapBoundaryReplay(std::span<const EventLabelGapReplayRow> gapRows,
    std::span<const ClassifiedEvent> allEvents, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<EventLabelBoundaryReplayRow> rows;
    rows.reserve(gapRows.size() * 2);
    for (const EventLabelGapReplayRow& gap : gapRows) {
        for (const QDateTime& at : { gap.startAt, gap.endAt }) {
            const LabelDistribution labelsBefore = labelsIn(before(at, policy.beforeWindow), allEvents);
            const LabelDistribution labelsAfter = labelsIn(after(at, policy.afterWindow), allEvents);
            EventLabelBoundaryReplayRow row;
            row.at = at;
            row.localBefore = replayDistribution(labelsBefore);
            row.localAfter = replayDistribution(labelsAfter);
            row.localScore = labelsBefore.distance(labelsAfter);
            row.decision = gap.decision;
            row.reason = gap.reason;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace TimeBlockDraftGenerator
