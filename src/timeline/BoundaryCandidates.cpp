#include "timeline/BoundaryCandidates.h"

#include "timeline/AdjacentWindows.h"
#include "timeline/CumulativeRunTime.h"
#include "timeline/RunMeasureIndex.h"
#include "timeline/SlidingWindowMeasures.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

// The policy's window lengths in milliseconds, rounded once per scan rather than at every position.
struct WindowLengths {
    explicit WindowLengths(const TimeBlockSegmentationPolicy& policy)
        : before(msecs(policy.beforeWindow))
        , after(msecs(policy.afterWindow))
        , sustainedLimit(msecs(policy.beforeWindow + policy.afterWindow))
        , objective(msecs(policy.objectiveActivityWindow))
    {
    }
    qint64 before, after, sustainedLimit, objective;
};

CandidateWindows windowsAt(qint64 at, qint64 runStart, qint64 runEnd, const WindowLengths& lengths)
{
    CandidateWindows w;
    w.at = at;
    w.sustainedSpan = std::min({ at - runStart, runEnd - at, lengths.sustainedLimit });
    w.localBeforeStart = at - lengths.before;
    w.localAfterEnd = at + lengths.after;
    w.sustainedBeforeStart = at - w.sustainedSpan;
    w.sustainedAfterEnd = at + w.sustainedSpan;
    w.objectiveBeforeStart = at - lengths.objective;
    w.objectiveAfterEnd = at + lengths.objective;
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
        if (m.contextScoresReach(threshold))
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
    bool contextScoresReach(double threshold) const
    {
        return c.localContextScore >= threshold && c.sustainedContextScore >= threshold;
    }
    double localMeetingScore() const { return c.localMeetingScore; }
    double sustainedMeetingScore() const { return c.sustainedMeetingScore; }
    const ObjectiveActivityDistribution& objectiveBefore() const { return c.objectiveActivityBefore; }
    const ObjectiveActivityDistribution& objectiveAfter() const { return c.objectiveActivityAfter; }
};


// The work-context distance of the windows [start, at) and [at, end) at each position,
// worked out only where a comparison with a threshold needs it. Between two positions the
// distance moves by no more than the distributions on each side do, and a distribution
// whose window gains `s` and loses `r` of anchored time moves by at most
// max(r, s) / max(A0, A1), A0 and A1 its anchored time before and after, in total
// variation. The exact anchored times bound the step from the last distance worked out,
// so a distance that cannot have reached the threshold is not summed.
class ContextDistance {
public:
    explicit ContextDistance(const RunMeasureIndex& run)
        : m_windows(run)
    {
    }

    // `anchored` is the run's anchored time before each of the three moments.
    void aim(qint64 start, qint64 at, qint64 end, const std::array<qint64, 3>& anchored)
    {
        m_target = { start, at, end };
        m_anchored = anchored;
        m_value.reset();
    }

    // Whether the distance cannot reach the threshold, as far as the step bound shows;
    // false says nothing.
    bool surelyBelow(double threshold) const
    {
        if (m_value || !m_known)
            return false;
        const double bound = m_lastValue + shiftBound(m_lastAnchored[0], m_lastAnchored[1], m_anchored[0], m_anchored[1])
            + shiftBound(m_lastAnchored[1], m_lastAnchored[2], m_anchored[1], m_anchored[2]);
        return bound < threshold - roundingMargin;
    }

    bool reaches(double threshold) { return !surelyBelow(threshold) && value() >= threshold; }

    double value()
    {
        if (!m_value) {
            // The windows move only when read: where they stand depends on their last move alone.
            m_windows.moveTo(m_target[0], m_target[1], m_target[2]);
            m_value = m_windows.contextDistance();
            m_known = true;
            m_lastValue = *m_value;
            m_lastAnchored = m_anchored;
        }
        return *m_value;
    }

private:
    // Far above what summing a few thousand shares can round away, far below any step of
    // a threshold.
    static constexpr double roundingMargin = 1e-9;

    // The most a window's context distribution moves, in total variation, from the window
    // with anchored time `start0`, `end0` before its ends to the one with `start1`, `end1`
    // (both ends moved forward); infinite when either holds no anchored time.
    static double shiftBound(qint64 start0, qint64 end0, qint64 start1, qint64 end1)
    {
        const qint64 a0 = end0 - start0;
        const qint64 a1 = end1 - start1;
        if (a0 <= 0 || a1 <= 0)
            return std::numeric_limits<double>::infinity();
        return static_cast<double>(std::max(start1 - start0, end1 - end0)) / static_cast<double>(std::max(a0, a1));
    }

    AdjacentWindows m_windows;
    std::array<qint64, 3> m_target {};
    std::array<qint64, 3> m_anchored {};
    std::optional<double> m_value;
    bool m_known = false;
    double m_lastValue = 0;
    std::array<qint64, 3> m_lastAnchored {};
};

// The decision's measures at one position: coverages and meeting shares from the run's
// cumulative time, context distances from windows sliding along the run; windows move and
// distributions are worked out on first use.
class LazyMeasures {
public:
    LazyMeasures(const RunMeasureIndex& run, const CumulativeRunTime& time)
        : m_local(run)
        , m_sustained(run)
        , m_objectiveBeforeWindow(run)
        , m_objectiveAfterWindow(run)
        , m_localBeforeStart(time)
        , m_at(time)
        , m_localAfterEnd(time)
        , m_sustainedBeforeStart(time)
        , m_sustainedAfterEnd(time)
    {
    }

    // Positions are visited in order, so every window and every moment read only moves
    // forward.
    void moveTo(const CandidateWindows& w)
    {
        m_localBeforeTotals = m_localBeforeStart.before(w.localBeforeStart);
        m_atTotals = m_at.before(w.at);
        m_localAfterTotals = m_localAfterEnd.before(w.localAfterEnd);
        m_sustainedBeforeTotals = m_sustainedBeforeStart.before(w.sustainedBeforeStart);
        m_sustainedAfterTotals = m_sustainedAfterEnd.before(w.sustainedAfterEnd);
        m_local.aim(w.localBeforeStart, w.at, w.localAfterEnd,
            { m_localBeforeTotals.anchored, m_atTotals.anchored, m_localAfterTotals.anchored });
        m_sustained.aim(w.sustainedBeforeStart, w.at, w.sustainedAfterEnd,
            { m_sustainedBeforeTotals.anchored, m_atTotals.anchored, m_sustainedAfterTotals.anchored });
        // The objective windows are read only where the context cannot decide: they move
        // when read.
        m_objectiveBeforeTarget = { w.objectiveBeforeStart, w.at };
        m_objectiveAfterTarget = { w.at, w.objectiveAfterEnd };
        m_objectiveBefore.reset();
        m_objectiveAfter.reset();
    }

    double localContextCoverageBefore() const { return coverage(m_localBeforeTotals, m_atTotals); }
    double localContextCoverageAfter() const { return coverage(m_atTotals, m_localAfterTotals); }
    double sustainedContextCoverageBefore() const { return coverage(m_sustainedBeforeTotals, m_atTotals); }
    double sustainedContextCoverageAfter() const { return coverage(m_atTotals, m_sustainedAfterTotals); }
    // Whether both context scores reach the threshold. Either bound can settle it before
    // any distance is summed.
    bool contextScoresReach(double threshold)
    {
        if (m_local.surelyBelow(threshold) || m_sustained.surelyBelow(threshold))
            return false;
        return m_local.reaches(threshold) && m_sustained.reaches(threshold);
    }
    // Kept once worked out: a candidate reads again the scores its decision read.
    double localContextScore() { return m_local.value(); }
    double sustainedContextScore() { return m_sustained.value(); }
    double localMeetingScore() const
    {
        return std::abs(meetingShare(m_localBeforeTotals, m_atTotals) - meetingShare(m_atTotals, m_localAfterTotals));
    }
    double sustainedMeetingScore() const
    {
        return std::abs(
            meetingShare(m_sustainedBeforeTotals, m_atTotals) - meetingShare(m_atTotals, m_sustainedAfterTotals));
    }
    const ObjectiveActivityDistribution& objectiveBefore()
    {
        if (!m_objectiveBefore) {
            m_objectiveBeforeWindow.moveTo(m_objectiveBeforeTarget.first, m_objectiveBeforeTarget.second);
            m_objectiveBefore = m_objectiveBeforeWindow.objective();
        }
        return *m_objectiveBefore;
    }
    const ObjectiveActivityDistribution& objectiveAfter()
    {
        if (!m_objectiveAfter) {
            m_objectiveAfterWindow.moveTo(m_objectiveAfterTarget.first, m_objectiveAfterTarget.second);
            m_objectiveAfter = m_objectiveAfterWindow.objective();
        }
        return *m_objectiveAfter;
    }

private:
    // As the sliding window gives them, from the same exact sums.
    static double coverage(const RunTimeTotals& start, const RunTimeTotals& end)
    {
        return seconds(end.anchored - start.anchored);
    }
    static double meetingShare(const RunTimeTotals& start, const RunTimeTotals& end)
    {
        const RunTimeTotals window = end - start;
        return window.semantic > 0 ? static_cast<double>(window.meeting) / static_cast<double>(window.semantic) : 0.0;
    }

    ContextDistance m_local, m_sustained;
    SlidingWindow m_objectiveBeforeWindow, m_objectiveAfterWindow;
    std::pair<qint64, qint64> m_objectiveBeforeTarget, m_objectiveAfterTarget;
    std::optional<ObjectiveActivityDistribution> m_objectiveBefore, m_objectiveAfter;
    CumulativeRunTime::Cursor m_localBeforeStart, m_at, m_localAfterEnd, m_sustainedBeforeStart, m_sustainedAfterEnd;
    RunTimeTotals m_localBeforeTotals, m_atTotals, m_localAfterTotals, m_sustainedBeforeTotals, m_sustainedAfterTotals;
};

// Every position 1 to n - 1 of the indexed run judged; `emit(i, windows, basis, measures)`
// for each candidate, in position order.
template <typename Emit>
void scan(const RunMeasureIndex& run, const TimeBlockSegmentationPolicy& policy, Emit emit)
{
    if (run.size() < 2)
        return;
    const CumulativeRunTime time(run);
    LazyMeasures measures(run, time);
    const WindowLengths lengths(policy);
    for (size_t i = 1; i < run.size(); ++i) {
        const CandidateWindows w = windowsAt(run.start(i), run.runStart(), run.runEnd(), lengths);
        measures.moveTo(w);
        const std::optional<BoundaryBasis> basis
            = decide(w, contextReachHolds(w, run.earliestStart(), run.latestEnd(), policy),
                objectiveReachHolds(w, run.earliestStart(), run.latestEnd()), measures, policy);
        if (basis)
            emit(i, w, *basis, measures);
    }
}

// Every position 1 to n - 1 judged over the flat run. Without `full`, a candidate carries
// only its position, moment, basis and five scores: what the pruning reads.
std::vector<BoundaryCandidate> scanCandidates(
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy, bool full)
{
    std::vector<BoundaryCandidate> result;
    if (events.size() < 2)
        return result;
    const RunMeasureIndex run(events);
    scan(run, policy, [&](size_t i, const CandidateWindows& w, BoundaryBasis basis, LazyMeasures& measures) {
        BoundaryCandidate candidate;
        if (full) {
            candidate = measuredCandidate(i, w, run);
        } else {
            candidate.index = i;
            candidate.at = moment(w.at);
            candidate.localContextScore = measures.localContextScore();
            candidate.sustainedContextScore = measures.sustainedContextScore();
            candidate.localMeetingScore = measures.localMeetingScore();
            candidate.sustainedMeetingScore = measures.sustainedMeetingScore();
            candidate.objectiveActivityScore = measures.objectiveBefore().distance(measures.objectiveAfter());
        }
        candidate.basis = basis;
        result.push_back(std::move(candidate));
    });
    return result;
}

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
    const CandidateWindows w = windowsAt(msecs(events[at].startAt), msecs(events.front().startAt),
        msecs(events.back().endAt), WindowLengths(policy));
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
    return scanCandidates(events, policy, true);
}

std::vector<BoundaryCandidate> prunableBoundaryCandidates(
    std::span<const ClassifiedEvent> events, const TimeBlockSegmentationPolicy& policy)
{
    return scanCandidates(events, policy, false);
}

std::vector<PrunableCandidate> prunableCandidates(const RunMeasureIndex& run, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<PrunableCandidate> result;
    scan(run, policy, [&](size_t i, const CandidateWindows& w, BoundaryBasis basis, LazyMeasures& measures) {
        // The strength of the basis, as boundaryStrength reads it off a candidate: only its
        // own scores are worked out.
        double strength = 0;
        switch (basis) {
        case BoundaryBasis::context:
            strength = std::min(measures.localContextScore(), measures.sustainedContextScore());
            break;
        case BoundaryBasis::objectiveActivity:
            strength = measures.objectiveBefore().distance(measures.objectiveAfter());
            break;
        case BoundaryBasis::synchronousInteraction:
            strength = std::min(measures.localMeetingScore(), measures.sustainedMeetingScore());
            break;
        }
        result.push_back({ i, w.at, basis, strength });
    });
    return result;
}

} // namespace TimeBlockDraftGenerator
