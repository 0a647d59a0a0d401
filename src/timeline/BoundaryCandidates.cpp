#include "timeline/BoundaryCandidates.h"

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

// Every measure of a candidate. `over` gives the events to measure a window with: the
// whole run, or just the events reaching the window (the same result, faster).
template <typename Over>
BoundaryCandidate measuredCandidate(size_t index, const CandidateWindows& w, Over over)
{
    auto measure = [&](auto&& function, qint64 start, qint64 end) {
        const TimeWindow window { moment(start), moment(end) };
        return function(window, over(start, end));
    };
    auto labels = [](const TimeWindow& window, std::span<const ClassifiedEvent> events) {
        return distribution(window, events);
    };
    auto contexts = [](const TimeWindow& window, std::span<const ClassifiedEvent> events) {
        return contextDistribution(window, events);
    };
    auto objective = [](const TimeWindow& window, std::span<const ClassifiedEvent> events) {
        return objectiveActivityDistribution(window, events);
    };
    auto meetings = [](const TimeWindow& window, std::span<const ClassifiedEvent> events) {
        return meetingShare(window, events);
    };

    BoundaryCandidate c;
    c.index = index;
    c.at = moment(w.at);
    c.localBefore = measure(labels, w.localBeforeStart, w.at);
    c.localAfter = measure(labels, w.at, w.localAfterEnd);
    c.localScore = c.localBefore.distance(c.localAfter);
    c.sustainedBefore = measure(labels, w.sustainedBeforeStart, w.at);
    c.sustainedAfter = measure(labels, w.at, w.sustainedAfterEnd);
    c.sustainedScore = c.sustainedBefore.distance(c.sustainedAfter);
    c.localContextBefore = measure(contexts, w.localBeforeStart, w.at);
    c.localContextAfter = measure(contexts, w.at, w.localAfterEnd);
    c.localContextScore = c.localContextBefore.distance(c.localContextAfter);
    c.sustainedContextBefore = measure(contexts, w.sustainedBeforeStart, w.at);
    c.sustainedContextAfter = measure(contexts, w.at, w.sustainedAfterEnd);
    c.sustainedContextScore = c.sustainedContextBefore.distance(c.sustainedContextAfter);
    c.localMeetingScore
        = std::abs(measure(meetings, w.localBeforeStart, w.at) - measure(meetings, w.at, w.localAfterEnd));
    c.sustainedMeetingScore = std::abs(
        measure(meetings, w.sustainedBeforeStart, w.at) - measure(meetings, w.at, w.sustainedAfterEnd));
    c.objectiveActivityBefore = measure(objective, w.objectiveBeforeStart, w.at);
    c.objectiveActivityAfter = measure(objective, w.at, w.objectiveAfterEnd);
    c.objectiveActivityScore = c.objectiveActivityBefore.distance(c.objectiveActivityAfter);
    return c;
}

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
        std::vector<QString> anchors;
        for (size_t i = 0; i < n; ++i) {
            m_start[i] = msecs(events[i].startAt);
            m_end[i] = msecs(events[i].endAt);
            if (events[i].contextAnchor)
                anchors.push_back(*events[i].contextAnchor);
        }
        std::sort(anchors.begin(), anchors.end());
        anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
        for (size_t i = 0; i < n; ++i) {
            if (events[i].contextAnchor) {
                m_anchor[i] = static_cast<int>(
                    std::lower_bound(anchors.begin(), anchors.end(), *events[i].contextAnchor) - anchors.begin());
            }
        }
        m_seconds.assign(anchors.size(), 0.0);
        m_seen.assign(anchors.size(), 0);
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

    std::span<const ClassifiedEvent> reachingEvents(qint64 start, qint64 end) const
    {
        const auto [first, last] = reaching(start, end);
        return m_events.subspan(first, last - first);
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

    Contexts contexts(qint64 start, qint64 end) const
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

private:
    std::span<const ClassifiedEvent> m_events;
    std::vector<qint64> m_start;
    std::vector<qint64> m_end;
    std::vector<int> m_anchor;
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
            slot = m_run.contexts(start, end);
        return *slot;
    }

    double meeting(qint64 start, qint64 end) const
    {
        return meetingShare({ moment(start), moment(end) }, m_run.reachingEvents(start, end));
    }

    ObjectiveActivityDistribution objective(qint64 start, qint64 end) const
    {
        return objectiveActivityDistribution({ moment(start), moment(end) }, m_run.reachingEvents(start, end));
    }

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
    BoundaryCandidate candidate = measuredCandidate(at, w, [&](qint64, qint64) { return events; });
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
        BoundaryCandidate candidate
            = measuredCandidate(i, w, [&](qint64 start, qint64 end) { return run.reachingEvents(start, end); });
        candidate.basis = *basis;
        result.push_back(std::move(candidate));
    }
    return result;
}

} // namespace TimeBlockDraftGenerator
