#include "timeline/BoundaryPruning.h"

#include "timeline/RunMeasureIndex.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

using namespace TimeBlockDraftGenerator;

constexpr double nearTie = 0.000001;

// Stage 1: the strongest candidate of each cluster, by index ascending.
std::vector<size_t> nearbySuppressed(
    std::span<const PrunableCandidate> from, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<size_t> order(from.size());
    std::iota(order.begin(), order.end(), size_t { 0 });
    // Near-equal strengths are not a strict weak ordering, so sort by index first and then
    // stably by strength with the tolerance: the smaller index wins a near tie.
    // The scan gives its candidates in strictly rising positions, the order this sort
    // makes; only then is it left out, as with equal positions its order is its own.
    const bool rising = std::adjacent_find(from.begin(), from.end(),
                            [](const PrunableCandidate& a, const PrunableCandidate& b) { return a.index >= b.index; })
        == from.end();
    if (!rising)
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return from[a].index < from[b].index; });
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return from[a].strength > from[b].strength + nearTie; });

    const qint64 spacing = std::llround(std::min(policy.beforeWindow, policy.afterWindow) / 2 * 1000.0);
    const qint64 objectiveSpacing = std::max(spacing, std::llround(policy.objectiveActivityWindow * 1000.0));
    const qint64 widest = std::max(spacing, objectiveSpacing);

    // Accepted candidates by moment: only those within the widest spacing can drop one.
    std::multimap<qint64, size_t> accepted;
    std::vector<size_t> result;
    for (size_t c : order) {
        const qint64 at = from[c].atMs;
        bool dropped = false;
        for (auto it = accepted.lower_bound(at - widest); it != accepted.end() && it->first <= at + widest; ++it) {
            const bool bothObjective = from[c].basis == BoundaryBasis::objectiveActivity
                && from[it->second].basis == BoundaryBasis::objectiveActivity;
            const qint64 required = bothObjective ? objectiveSpacing : spacing;
            if (std::abs(at - it->first) <= required) {
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            accepted.emplace(at, c);
            result.push_back(from[c].index);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

namespace TimeBlockDraftGenerator {

double boundaryStrength(const BoundaryCandidate& candidate)
{
    switch (candidate.basis) {
    case BoundaryBasis::context:
        return std::min(candidate.localContextScore, candidate.sustainedContextScore);
    case BoundaryBasis::objectiveActivity:
        return candidate.objectiveActivityScore;
    case BoundaryBasis::synchronousInteraction:
        break;
    }
    return std::min(candidate.localMeetingScore, candidate.sustainedMeetingScore);
}

std::vector<size_t> prunedBoundaryIndexes(std::span<const BoundaryCandidate> from,
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<PrunableCandidate> facts;
    facts.reserve(from.size());
    for (const BoundaryCandidate& c : from)
        facts.push_back({ c.index, c.at.toMSecsSinceEpoch(), c.basis, boundaryStrength(c) });
    return prunedBoundaryIndexes(facts, RunMeasureIndex(events), policy);
}

std::vector<size_t> prunedBoundaryIndexes(std::span<const PrunableCandidate> from, const RunMeasureIndex& run,
    const TimeBlockSegmentationPolicy& policy)
{
    std::vector<size_t> positions = nearbySuppressed(from, policy);
    if (positions.size() < 2)
        return positions;

    const size_t n = run.size();
    // The basis at each position, the first candidate's where several name one.
    size_t highest = n;
    for (const PrunableCandidate& c : from)
        highest = std::max(highest, c.index);
    std::vector<signed char> basisAt(highest + 1, -1);
    for (const PrunableCandidate& c : from) {
        if (basisAt[c.index] < 0)
            basisAt[c.index] = static_cast<signed char>(c.basis);
    }
    auto isContextEdge = [&](size_t position) {
        return position < basisAt.size() && basisAt[position] == static_cast<signed char>(BoundaryBasis::context);
    };
    // The context shares of the events [begin, end) over their own span, by anchor rank:
    // the phase distribution, with ranks in the anchors' text order.
    RunMeasureIndex::Contexts previous, island, next;
    auto phase = [&](size_t begin, size_t end, RunMeasureIndex::Contexts& out) {
        if (begin < end)
            run.rankedContexts(run.start(begin), run.end(end - 1), out);
        else
            out = {};
    };

    // Stage 2. A removal only changes the segments touching the removed edges; the interior
    // segments before them keep their bounds and edges and were already found not to
    // dissolve, so the scan resumes at the segment before the island rather than at the
    // first one, with the same outcome as restarting from scratch.
    size_t resumeAt = 1;
    while (positions.size() >= 2) {
        const size_t m = positions.size();
        // bounds[j] for j = 0..m+1: 0, p1, ..., pm, n.
        auto bound = [&](size_t j) { return j == 0 ? size_t { 0 } : j == m + 1 ? n : positions[j - 1]; };
        bool removed = false;
        for (size_t j = std::max<size_t>(resumeAt, 1); j + 1 <= m; ++j) {
            const size_t begin = bound(j);
            const size_t end = bound(j + 1);
            Q_ASSERT(begin < end && end <= n);
            const double duration = static_cast<double>(run.end(end - 1) - run.start(begin)) / 1000.0;
            if (!(duration < policy.afterWindow))
                continue;
            if (!isContextEdge(begin) || !isContextEdge(end))
                continue;
            phase(bound(j - 1), begin, previous);
            phase(end, bound(j + 2), next);
            if (previous.distance(next) < policy.boundaryScoreThreshold) {
                positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(j - 1), positions.begin() + static_cast<std::ptrdiff_t>(j + 1));
            } else {
                phase(begin, end, island);
                if (island.distance(previous) > island.distance(next) + nearTie)
                    positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(j)); // joins next
                else
                    positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(j - 1)); // joins previous
            }
            resumeAt = j > 1 ? j - 1 : 1;
            removed = true;
            break;
        }
        if (!removed)
            break;
    }
    return positions;
}

} // namespace TimeBlockDraftGenerator
