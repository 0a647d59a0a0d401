#include "timeline/BoundaryCandidates.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

using namespace TimeBlockDraftGenerator;

qint64 msecs(double seconds) { return std::llround(seconds * 1000.0); }
qint64 msecs(const QDateTime& moment) { return moment.toMSecsSinceEpoch(); }
QDateTime moment(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// The windows judged around one moment, in milliseconds since the epoch, half-open.
struct CandidateWindows {
    qint64 at = 0;
    qint64 sustainedSpan = 0; // S
    qint64 localBeforeStart = 0, localAfterEnd = 0;
    qint64 sustainedBeforeStart = 0, sustainedAfterEnd = 0;
    qint64 objectiveBeforeStart = 0, objectiveAfterEnd = 0;
};

CandidateWindows windowsAt(qint64 at, qint64 runStart, qint64 runEnd, const TimeBlockSegmentationPolicy& policy)
{
    CandidateWindows w;
    w.at = at;
    w.sustainedSpan = std::min({ at - runStart, runEnd - at, msecs(policy.beforeWindow + policy.afterWindow) });
    w.localBeforeStart = at - msecs(policy.beforeWindow);
    w.localAfterEnd = at + msecs(policy.afterWindow);
    w.sustainedBeforeStart = at - w.sustainedSpan;
    w.sustainedAfterEnd = at + w.sustainedSpan;
    w.objectiveBeforeStart = at - msecs(policy.objectiveActivityWindow);
    w.objectiveAfterEnd = at + msecs(policy.objectiveActivityWindow);
    return w;
}

double seconds(qint64 ms) { return static_cast<double>(ms) / 1000.0; }

// Steps 9 and 10: the run reaches far enough on both sides for the context to decide.
bool contextReachHolds(const CandidateWindows& w, qint64 earliestStart, qint64 latestEnd,
    const TimeBlockSegmentationPolicy& policy)
{
    return seconds(w.sustainedSpan) >= std::max(policy.beforeWindow, policy.afterWindow)
        && earliestStart <= w.localBeforeStart && latestEnd >= w.localAfterEnd;
}

bool objectiveReachHolds(const CandidateWindows& w, qint64 earliestStart, qint64 latestEnd)
{
    return earliestStart <= w.objectiveBeforeStart && latestEnd >= w.objectiveAfterEnd;
}

// The decision of steps 11 to 13 from the measures it reads. `Measures` supplies them
// lazily, so the fast scan computes only what the decision needs.
template <typename Measures>
std::optional<BoundaryBasis> decide(const CandidateWindows& w, bool contextReach, bool objectiveReach,
    Measures& m, const TimeBlockSegmentationPolicy& policy)
{
    const double minimum = policy.minimumContextCoverage;
    const double span = seconds(w.sustainedSpan);
    const bool contextGate = contextReach && m.localContextCoverageBefore() >= minimum * policy.beforeWindow
        && m.localContextCoverageAfter() >= minimum * policy.afterWindow
        && m.sustainedContextCoverageBefore() >= minimum * span
        && m.sustainedContextCoverageAfter() >= minimum * span;
    const double threshold = policy.boundaryScoreThreshold;
    if (contextGate) {
        if (m.localContextScore() >= threshold && m.sustainedContextScore() >= threshold)
            return BoundaryBasis::context;
        if (m.localMeetingScore() >= threshold && m.sustainedMeetingScore() >= threshold)
            return BoundaryBasis::synchronousInteraction;
        return std::nullopt;
    }
    if (!objectiveReach)
        return std::nullopt;
    const double objectiveMinimum = policy.minimumObjectiveActivityCoverage * policy.objectiveActivityWindow;
    const ObjectiveActivityDistribution& before = m.objectiveBefore();
    const ObjectiveActivityDistribution& after = m.objectiveAfter();
    if (before.coverage >= objectiveMinimum && after.coverage >= objectiveMinimum
        && objectiveModesAreDistinctAndDominant(before, after, policy)
        && before.distance(after) >= policy.objectiveActivityScoreThreshold)
        return BoundaryBasis::objectiveActivity;
    return std::nullopt;
}

// Every measure of a candidate, from a source of the four measures over a window given
// in milliseconds: `labels`, `contexts`, `meeting` and `objective`.
template <typename Source>
BoundaryCandidate measuredCandidate(size_t index, const CandidateWindows& w, const Source& source)
{
    BoundaryCandidate c;
    c.index = index;
    c.at = moment(w.at);
    c.localBefore = source.labels(w.localBeforeStart, w.at);
    c.localAfter = source.labels(w.at, w.localAfterEnd);
    c.localScore = c.localBefore.distance(c.localAfter);
    c.sustainedBefore = source.labels(w.sustainedBeforeStart, w.at);
    c.sustainedAfter = source.labels(w.at, w.sustainedAfterEnd);
    c.sustainedScore = c.sustainedBefore.distance(c.sustainedAfter);
    c.localContextBefore = source.contexts(w.localBeforeStart, w.at);
    c.localContextAfter = source.contexts(w.at, w.localAfterEnd);
    c.localContextScore = c.localContextBefore.distance(c.localContextAfter);
    c.sustainedContextBefore = source.contexts(w.sustainedBeforeStart, w.at);
    c.sustainedContextAfter = source.contexts(w.at, w.sustainedAfterEnd);
    c.sustainedContextScore = c.sustainedContextBefore.distance(c.sustainedContextAfter);
    c.localMeetingScore = std::abs(source.meeting(w.localBeforeStart, w.at) - source.meeting(w.at, w.localAfterEnd));
    c.sustainedMeetingScore
        = std::abs(source.meeting(w.sustainedBeforeStart, w.at) - source.meeting(w.at, w.sustainedAfterEnd));
    c.objectiveActivityBefore = source.objective(w.objectiveBeforeStart, w.at);
    c.objectiveActivityAfter = source.objective(w.at, w.objectiveAfterEnd);
    c.objectiveActivityScore = c.objectiveActivityBefore.distance(c.objectiveActivityAfter);
    return c;
}

// The measures as written: every one scans the whole run.
struct WholeRunMeasures {
    std::span<const ClassifiedEvent> events;
    TimeWindow window(qint64 start, qint64 end) const { return { moment(start), moment(end) }; }
    LabelDistribution labels(qint64 s, qint64 e) const { return distribution(window(s, e), events); }
    WorkContextDistribution contexts(qint64 s, qint64 e) const { return contextDistribution(window(s, e), events); }
    double meeting(qint64 s, qint64 e) const { return meetingShare(window(s, e), events); }
    ObjectiveActivityDistribution objective(qint64 s, qint64 e) const
    {
        return objectiveActivityDistribution(window(s, e), events);
    }
};

// Reads the decision's measures off a finished candidate.
struct RecordMeasures {
    const BoundaryCandidate& c;
    double localContextCoverageBefore() const { return c.localContextBefore.coverage; }
    double localContextCoverageAfter() const { return c.localContextAfter.coverage; }
    double sustainedContextCoverageBefore() const { return c.sustainedContextBefore.coverage; }
    double sustainedContextCoverageAfter() const { return c.sustainedContextAfter.coverage; }
    double localContextScore() const { return c.localContextScore; }
    double sustainedContextScore() const { return c.sustainedContextScore; }
    double localMeetingScore() const { return c.localMeetingScore; }
    double sustainedMeetingScore() const { return c.sustainedMeetingScore; }
    const ObjectiveActivityDistribution& objectiveBefore() const { return c.objectiveActivityBefore; }
    const ObjectiveActivityDistribution& objectiveAfter() const { return c.objectiveActivityAfter; }
};

// The run flattened for the fast scan: times in milliseconds and work-context anchors as
// their rank in text order, so a distribution needs no map and its distance sums over
// the anchors in the same order as the map-based one.
class RunIndex {
public:
    explicit RunIndex(std::span<const ClassifiedEvent> events)
        : m_events(events)
    {
        const size_t n = events.size();
        m_start.resize(n);
        m_end.resize(n);
        m_anchor.assign(n, -1);
        m_tool.assign(n, -1);
        m_semantic.assign(n, 0);
        m_meeting.assign(n, 0);
        m_labelBegin.assign(n, 0);
        m_labelEnd.assign(n, 0);
        std::vector<QString> anchors; // distinct
        // Ranks in text order, found through a hash: runs hold few distinct anchors.
        QHash<QString, int> rank;
        for (size_t i = 0; i < n; ++i) {
            const ClassifiedEvent& e = events[i];
            m_start[i] = msecs(e.startAt);
            m_end[i] = msecs(e.endAt);
            if (e.contextAnchor && !rank.contains(*e.contextAnchor)) {
                rank.insert(*e.contextAnchor, 0);
                anchors.push_back(*e.contextAnchor);
            }
            m_semantic[i] = !e.excludesFromSemanticEvidence;
            m_meeting[i] = e.isMeetingEvidence;
            if (!e.excludesFromSemanticEvidence) {
                m_labelBegin[i] = static_cast<unsigned>(m_labelTerms.size());
                for (const auto& [label, probability] : e.belief.probabilities) {
                    if (probability > 0) {
                        const auto at = std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label);
                        if (at != selectableTimeBlockLabels.end())
                            m_labelTerms.push_back({ static_cast<int>(at - selectableTimeBlockLabels.begin()), probability });
                    }
                }
                if (e.belief.unresolvedProbability > 0)
                    m_labelTerms.push_back(
                        { static_cast<int>(LabelDistribution::ambiguousIndex), e.belief.unresolvedProbability });
            }
            m_labelEnd[i] = static_cast<unsigned>(m_labelTerms.size());
            // The events the objective distribution counts.
            if (!e.excludesFromSemanticEvidence && !e.classification.isIdle && e.objectiveToolType)
                m_tool[i] = static_cast<int>(*e.objectiveToolType);
        }
        std::sort(anchors.begin(), anchors.end());
        for (size_t k = 0; k < anchors.size(); ++k)
            rank[anchors[k]] = static_cast<int>(k);
        for (size_t i = 0; i < n; ++i) {
            if (events[i].contextAnchor)
                m_anchor[i] = rank.value(*events[i].contextAnchor);
        }
        m_anchors = std::move(anchors);
        m_seconds.assign(m_anchors.size(), 0.0);
        m_seen.assign(m_anchors.size(), 0);
        if (n > 0) {
            m_earliestStart = *std::min_element(m_start.begin(), m_start.end());
            m_latestEnd = *std::max_element(m_end.begin(), m_end.end());
        }
    }

    std::span<const ClassifiedEvent> events() const { return m_events; }
    qint64 start(size_t i) const { return m_start[i]; }
    qint64 earliestStart() const { return m_earliestStart; }
    qint64 latestEnd() const { return m_latestEnd; }
    qint64 runStart() const { return m_start.front(); }
    qint64 runEnd() const { return m_end.back(); }

    // The positions [first, last) of the events that can reach [start, end).
    std::pair<size_t, size_t> reaching(qint64 start, qint64 end) const
    {
        const size_t first = static_cast<size_t>(
            std::partition_point(m_end.begin(), m_end.end(), [&](qint64 e) { return e <= start; }) - m_end.begin());
        const size_t last = static_cast<size_t>(
            std::partition_point(m_start.begin() + static_cast<std::ptrdiff_t>(first), m_start.end(),
                [&](qint64 s) { return s < end; })
            - m_start.begin());
        return { first, last };
    }

    // Same arithmetic as the overlap of the distributions.
    double overlap(size_t i, qint64 start, qint64 end) const
    {
        const qint64 s = std::max(start, m_start[i]);
        const qint64 e = std::min(end, m_end[i]);
        return s < e ? static_cast<double>(e - s) / 1000.0 : 0.0;
    }

    // A work-context distribution by anchor rank, ascending.
    struct Contexts {
        std::vector<std::pair<int, double>> shares;
        double coverage = 0;

        double distance(const Contexts& other) const
        {
            double sum = 0;
            auto a = shares.begin();
            auto b = other.shares.begin();
            while (a != shares.end() || b != other.shares.end()) {
                if (b == other.shares.end() || (a != shares.end() && a->first < b->first)) {
                    sum += std::abs(a->second);
                    ++a;
                } else if (a == shares.end() || b->first < a->first) {
                    sum += std::abs(b->second);
                    ++b;
                } else {
                    sum += std::abs(a->second - b->second);
                    ++a;
                    ++b;
                }
            }
            return sum / 2;
        }
    };

    Contexts rankedContexts(qint64 start, qint64 end) const
    {
        Contexts result;
        double total = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            const int anchor = m_anchor[i];
            if (anchor < 0)
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            if (!m_seen[anchor]) {
                m_seen[anchor] = 1;
                m_touched.push_back(anchor);
            }
            m_seconds[anchor] += part;
            total += part;
        }
        std::sort(m_touched.begin(), m_touched.end());
        result.shares.reserve(m_touched.size());
        for (int anchor : m_touched) {
            result.shares.emplace_back(anchor, m_seconds[anchor] / total);
            m_seconds[anchor] = 0;
            m_seen[anchor] = 0;
        }
        m_touched.clear();
        result.coverage = total;
        return result;
    }

    // Same sums in the same order as distribution.
    LabelDistribution labels(qint64 start, qint64 end) const
    {
        LabelDistribution result;
        auto& seconds = result.shares;
        double total = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            if (!m_semantic[i])
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            for (unsigned t = m_labelBegin[i]; t < m_labelEnd[i]; ++t)
                seconds[static_cast<size_t>(m_labelTerms[t].index)] += part * m_labelTerms[t].probability;
            total += part;
        }
        if (total > 0) {
            for (double& share : seconds)
                share /= total;
            result.coverage = total;
        } else {
            seconds = {};
        }
        return result;
    }

    // The map form of `rankedContexts`, as contextDistribution gives it.
    WorkContextDistribution contexts(qint64 start, qint64 end) const
    {
        const Contexts ranked = rankedContexts(start, end);
        WorkContextDistribution result;
        for (const auto& [anchor, share] : ranked.shares)
            result.shares.emplace_hint(result.shares.end(), m_anchors[static_cast<size_t>(anchor)], share);
        result.coverage = ranked.coverage;
        return result;
    }

    // Same sums in the same order as objectiveActivityDistribution.
    ObjectiveActivityDistribution objective(qint64 start, qint64 end) const
    {
        ObjectiveActivityDistribution result;
        double total = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            if (m_tool[i] < 0)
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            result.shares[static_cast<size_t>(m_tool[i])] += part;
            total += part;
        }
        if (total > 0) {
            for (double& share : result.shares)
                share /= total;
            result.coverage = total;
        }
        return result;
    }

    // Same sums in the same order as meetingShare.
    double meeting(qint64 start, qint64 end) const
    {
        double total = 0;
        double meeting = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            if (!m_semantic[i])
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            total += part;
            if (m_meeting[i])
                meeting += part;
        }
        return total > 0 ? meeting / total : 0.0;
    }

private:
    std::span<const ClassifiedEvent> m_events;
    std::vector<qint64> m_start;
    std::vector<qint64> m_end;
    std::vector<int> m_anchor;
    std::vector<int> m_tool; // -1: not counted by the objective distribution
    struct LabelTerm {
        int index; // into LabelDistribution::shares
        double probability;
    };
    std::vector<LabelTerm> m_labelTerms; // per event, the belief's terms in the belief's order
    std::vector<unsigned> m_labelBegin, m_labelEnd;
    std::vector<QString> m_anchors; // by rank
    std::vector<char> m_semantic;
    std::vector<char> m_meeting;
    qint64 m_earliestStart = 0;
    qint64 m_latestEnd = 0;
    mutable std::vector<double> m_seconds;
    mutable std::vector<char> m_seen;
    mutable std::vector<int> m_touched;
};

// The decision's measures at one position, each computed on first use over the events
// reaching its window.
class LazyMeasures {
public:
    LazyMeasures(const RunIndex& run, const CandidateWindows& w)
        : m_run(run)
        , m_w(w)
    {
    }

    double localContextCoverageBefore() { return localBefore().coverage; }
    double localContextCoverageAfter() { return localAfter().coverage; }
    double sustainedContextCoverageBefore() { return sustainedBefore().coverage; }
    double sustainedContextCoverageAfter() { return sustainedAfter().coverage; }
    double localContextScore() { return localBefore().distance(localAfter()); }
    double sustainedContextScore() { return sustainedBefore().distance(sustainedAfter()); }
    double localMeetingScore()
    {
        return std::abs(meeting(m_w.localBeforeStart, m_w.at) - meeting(m_w.at, m_w.localAfterEnd));
    }
    double sustainedMeetingScore()
    {
        return std::abs(meeting(m_w.sustainedBeforeStart, m_w.at) - meeting(m_w.at, m_w.sustainedAfterEnd));
    }
    const ObjectiveActivityDistribution& objectiveBefore()
    {
        if (!m_objectiveBefore)
            m_objectiveBefore = objective(m_w.objectiveBeforeStart, m_w.at);
        return *m_objectiveBefore;
    }
    const ObjectiveActivityDistribution& objectiveAfter()
    {
        if (!m_objectiveAfter)
            m_objectiveAfter = objective(m_w.at, m_w.objectiveAfterEnd);
        return *m_objectiveAfter;
    }

private:
    const RunIndex::Contexts& localBefore() { return cached(m_localBefore, m_w.localBeforeStart, m_w.at); }
    const RunIndex::Contexts& localAfter() { return cached(m_localAfter, m_w.at, m_w.localAfterEnd); }
    const RunIndex::Contexts& sustainedBefore()
    {
        return cached(m_sustainedBefore, m_w.sustainedBeforeStart, m_w.at);
    }
    const RunIndex::Contexts& sustainedAfter() { return cached(m_sustainedAfter, m_w.at, m_w.sustainedAfterEnd); }

    const RunIndex::Contexts& cached(std::optional<RunIndex::Contexts>& slot, qint64 start, qint64 end)
    {
        if (!slot)
            slot = m_run.rankedContexts(start, end);
        return *slot;
    }

    double meeting(qint64 start, qint64 end) const { return m_run.meeting(start, end); }
    ObjectiveActivityDistribution objective(qint64 start, qint64 end) const { return m_run.objective(start, end); }

    const RunIndex& m_run;
    const CandidateWindows& m_w;
    std::optional<RunIndex::Contexts> m_localBefore, m_localAfter, m_sustainedBefore, m_sustainedAfter;
    std::optional<ObjectiveActivityDistribution> m_objectiveBefore, m_objectiveAfter;
};

} // namespace

namespace TimeBlockDraftGenerator {

std::optional<BoundaryCandidate> boundaryCandidate(
    size_t at, std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy)
{
    if (at >= events.size())
        qFatal("boundaryCandidate: position %zu outside a run of %zu events", at, events.size());
    qint64 earliestStart = msecs(events.front().startAt);
    qint64 latestEnd = msecs(events.front().endAt);
    for (const ClassifiedEvent& event : events) {
        earliestStart = std::min(earliestStart, msecs(event.startAt));
        latestEnd = std::max(latestEnd, msecs(event.endAt));
    }
    const CandidateWindows w
        = windowsAt(msecs(events[at].startAt), msecs(events.front().startAt), msecs(events.back().endAt), policy);
    BoundaryCandidate candidate = measuredCandidate(at, w, WholeRunMeasures { events });
    RecordMeasures measures { candidate };
    const std::optional<BoundaryBasis> basis = decide(w, contextReachHolds(w, earliestStart, latestEnd, policy),
        objectiveReachHolds(w, earliestStart, latestEnd), measures, policy);
    if (!basis)
        return std::nullopt;
    candidate.basis = *basis;
    return candidate;
}

std::vector<BoundaryCandidate> boundaryCandidates(
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<BoundaryCandidate> result;
    if (events.size() < 2)
        return result;
    const RunIndex run(events);
    for (size_t i = 1; i < events.size(); ++i) {
        const CandidateWindows w = windowsAt(run.start(i), run.runStart(), run.runEnd(), policy);
        LazyMeasures measures(run, w);
        const std::optional<BoundaryBasis> basis
            = decide(w, contextReachHolds(w, run.earliestStart(), run.latestEnd(), policy),
                objectiveReachHolds(w, run.earliestStart(), run.latestEnd()), measures, policy);
        if (!basis)
            continue;
        BoundaryCandidate candidate = measuredCandidate(i, w, run);
        candidate.basis = *basis;
        result.push_back(std::move(candidate));
    }
    return result;
}

} // namespace TimeBlockDraftGenerator
