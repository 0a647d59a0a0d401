#include "timeline/TimeBlockDraftSegmentation.h"

#include "timeline/BoundaryCandidates.h"
#include "timeline/BoundaryPruning.h"
#include "timeline/LabelDistribution.h"
#include "timeline/RunMeasureIndex.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

using namespace TimeBlockDraftGenerator;
using Decision = EventLabelBoundaryReplayDecision;
using Reason = EventLabelBoundaryReplayReason;

// A context must dominate both sides of an idle gap by this share to bridge it, whatever
// the profile.
constexpr double bridgeContextShare = 0.7;

bool isHardSystemGap(const std::optional<EventLabelSystemFact>& fact)
{
    return fact == EventLabelSystemFact::sleep || fact == EventLabelSystemFact::lockScreen
        || fact == EventLabelSystemFact::loginWindow;
}

TimeWindow windowBefore(const QDateTime& moment, double seconds)
{
    return { moment.addMSecs(-std::llround(seconds * 1000.0)), moment };
}

TimeWindow windowAfter(const QDateTime& moment, double seconds)
{
    return { moment, moment.addMSecs(std::llround(seconds * 1000.0)) };
}

// The events of the current run (positions into `events`) that can reach a window ending at
// `idleStart`: the bridge test over them equals the test over the whole run. Where they lie
// next to each other in `events` they are viewed there; only a tail with a skipped idle
// event inside is copied into `copy`.
std::span<const ClassifiedEvent> runTail(std::span<const ClassifiedEvent> events, std::span<const size_t> run,
    const QDateTime& idleStart, const TimeBlockSegmentationPolicy& policy, std::vector<ClassifiedEvent>& copy)
{
    const QDateTime reach = idleStart.addMSecs(
        -std::llround(std::max(policy.beforeWindow, policy.objectiveActivityWindow) * 1000.0));
    size_t first = run.size();
    while (first > 0 && events[run[first - 1]].endAt > reach)
        --first;
    if (first == run.size())
        return {};
    if (run.back() - run[first] == run.size() - 1 - first)
        return events.subspan(run[first], run.size() - first);
    copy.clear();
    copy.reserve(run.size() - first);
    for (size_t k = first; k < run.size(); ++k)
        copy.push_back(events[run[k]]);
    return copy;
}

// The active runs as positions into the day's events: run k holds
// positions[runEnds[k - 1] .. runEnds[k]) (from 0 for the first).
struct RunPositions {
    std::vector<size_t> positions;
    std::vector<size_t> runEnds;
    // Away stretches as positions [begin, end) into the day's events.
    struct Away {
        size_t begin = 0;
        size_t end = 0;
        bool userCameBack = false;
    };
    std::vector<Away> away;
};

// The non-idle events after position `at` up to the next idle one.
std::span<const ClassifiedEvent> followingActive(std::span<const ClassifiedEvent> events, size_t at)
{
    const size_t begin = std::min(at + 1, events.size());
    size_t end = begin;
    while (end < events.size() && !events[end].classification.isIdle)
        ++end;
    return events.subspan(begin, end - begin);
}

std::optional<SupportedIdleBridgeBasis> bridgeBasis(const ClassifiedEvent& idleEvent,
    std::span<const ClassifiedEvent> activeEvents, std::span<const ClassifiedEvent> following,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold);

// The day as one array in time order; a slot is the event's position in it.
struct WholeDay {
    std::span<const ClassifiedEvent> events;

    size_t size() const { return events.size(); }
    const ClassifiedEvent& operator[](size_t i) const { return events[i]; }
    size_t slot(size_t i) const { return i; }
    std::span<const ClassifiedEvent> tail(std::span<const size_t> run, const QDateTime& idleStart,
        const TimeBlockSegmentationPolicy& policy, std::vector<ClassifiedEvent>& copy) const
    {
        return runTail(events, run, idleStart, policy, copy);
    }
    std::span<const ClassifiedEvent> following(size_t i) const { return followingActive(events, i); }
};

// A ClassifiedDay read in time order; a slot is the event's position in its own array. Every
// active event belongs to a run, so a run is a stretch of the active array.
class SplitDay {
public:
    explicit SplitDay(const ClassifiedDay& day)
        : m_active(*day.active)
        , m_idle(*day.idle)
        , m_activeBefore(day.activeBefore)
    {
        m_order.reserve(m_active.size() + m_idle.size());
        m_slots.reserve(m_active.size() + m_idle.size());
        size_t a = 0;
        for (size_t j = 0; j < m_idle.size(); ++j) {
            for (; a < m_activeBefore[j]; ++a) {
                m_order.push_back(&m_active[a]);
                m_slots.push_back(a);
            }
            m_order.push_back(&m_idle[j]);
            m_slots.push_back(j);
        }
        for (; a < m_active.size(); ++a) {
            m_order.push_back(&m_active[a]);
            m_slots.push_back(a);
        }
    }

    size_t size() const { return m_order.size(); }
    const ClassifiedEvent& operator[](size_t i) const { return *m_order[i]; }
    size_t slot(size_t i) const { return m_slots[i]; }
    // Over the active array, where the run's events lie next to each other: never a copy.
    std::span<const ClassifiedEvent> tail(std::span<const size_t> run, const QDateTime& idleStart,
        const TimeBlockSegmentationPolicy& policy, std::vector<ClassifiedEvent>& copy) const
    {
        return runTail(m_active, run, idleStart, policy, copy);
    }
    // `i` is an idle event's: the active events up to the next idle one.
    std::span<const ClassifiedEvent> following(size_t i) const
    {
        const size_t j = m_slots[i];
        const size_t begin = m_activeBefore[j];
        const size_t end = j + 1 < m_idle.size() ? m_activeBefore[j + 1] : m_active.size();
        return m_active.subspan(begin, end - begin);
    }

private:
    std::span<const ClassifiedEvent> m_active;
    std::span<const ClassifiedEvent> m_idle;
    std::span<const size_t> m_activeBefore;
    std::vector<const ClassifiedEvent*> m_order;
    std::vector<size_t> m_slots;
};

template <typename Day>
RunPositions runPositions(const Day& events, const TimeBlockSegmentationPolicy& policy,
    double idleGapThreshold, std::vector<EventLabelGapReplayRow>* gapRows)
{
    RunPositions result;
    result.positions.reserve(events.size());
    size_t runStart = 0;
    // Into `events`, which outlive the scan: no moment is copied per event.
    const ClassifiedEvent* lastActive = nullptr; // the event of the last active end

    // The last active end is only ever set while the run holds an event.
    auto closeRun = [&] {
        if (result.positions.size() == runStart)
            return;
        runStart = result.positions.size();
        result.runEnds.push_back(runStart);
        lastActive = nullptr;
    };
    auto gapRow = [&](const QDateTime& start, const QDateTime& end, Decision decision, Reason reason) {
        if (gapRows)
            gapRows->push_back({ start, end, decision, reason });
    };
    auto current = [&] { return std::span<const size_t>(result.positions).subspan(runStart); };
    std::vector<ClassifiedEvent> tailCopy;

    // The away stretch being read: consecutive idle events, joined while no gap of the
    // threshold lies between them; kept when it ended a run after some activity.
    struct OpenAway {
        size_t begin;
        size_t end;
        bool endsRun;
        bool activeBefore;
    };
    std::optional<OpenAway> away;
    auto finishAway = [&](bool userCameBack) {
        if (away && away->endsRun && away->activeBefore)
            result.away.push_back({ events.slot(away->begin), events.slot(away->end - 1) + 1,
                userCameBack || events[away->end - 1].returnFollows });
        away.reset();
    };

    for (size_t i = 0; i < events.size(); ++i) {
        const ClassifiedEvent& event = events[i];
        if (event.classification.isIdle) {
            if (away && secondsFromEndToStart(events[away->end - 1], event) < idleGapThreshold) {
                away->end = i + 1;
            } else {
                finishAway(false);
                away = OpenAway { i, i + 1, false, !result.positions.empty() };
            }
            if (isHardSystemGap(event.systemFact)) {
                gapRow(event.startAt, event.endAt, Decision::selected, Reason::systemHardGap);
                away->endsRun = true;
                closeRun();
                continue;
            }
            const double length = std::max(eventSeconds(event), 1.0);
            if (length < idleGapThreshold) {
                // The last active end stays, so this time still counts toward a missing-activity gap.
                gapRow(event.startAt, event.endAt, Decision::suppressed, Reason::belowThresholdBridgedIdleGap);
                continue;
            }
            const auto basis = bridgeBasis(event, events.tail(current(), event.startAt, policy, tailCopy),
                events.following(i), policy, idleGapThreshold);
            if (!basis) {
                gapRow(event.startAt, event.endAt, Decision::selected, Reason::sustainedIdleGap);
                away->endsRun = true;
                closeRun();
                continue;
            }
            gapRow(event.startAt, event.endAt, Decision::suppressed,
                *basis == SupportedIdleBridgeBasis::context ? Reason::sameContextBridgedIdleGap
                                                            : Reason::sameObjectiveActivityBridgedIdleGap);
            if (!lastActive || lastActive->endAt < event.endAt)
                lastActive = &event;
            continue;
        }
        if (lastActive && secondsFromEndToStart(*lastActive, event) >= idleGapThreshold) {
            gapRow(lastActive->endAt, event.startAt, Decision::selected, Reason::missingActivityGap);
            if (away)
                away->endsRun = true;
            closeRun();
        }
        finishAway(true);
        result.positions.push_back(events.slot(i));
        lastActive = &event;
    }
    finishAway(false);
    closeRun();
    return result;
}

// Cuts the run at the given positions, handing each slice to `make` as [begin, end).
template <typename Make>
void cutAt(const std::vector<size_t>& positions, size_t n, Make make)
{
    size_t previous = 0;
    for (size_t p : positions) {
        if (p < previous || p > n)
            qFatal("segmentActiveEvents: boundary %zu out of order or outside a run of %zu events", p, n);
        if (previous < p)
            make(previous, p);
        previous = p;
    }
    if (previous < n)
        make(previous, n);
}

} // namespace

namespace TimeBlockDraftGenerator {

ActiveEventRunProjection activeEventRunProjection(std::span<const ClassifiedEvent> events,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold)
{
    ActiveEventRunProjection result;
    const RunPositions runs = runPositions(WholeDay { events }, policy, idleGapThreshold, &result.gapRows);
    size_t begin = 0;
    for (size_t end : runs.runEnds) {
        std::vector<ClassifiedEvent> run;
        run.reserve(end - begin);
        for (size_t k = begin; k < end; ++k)
            run.push_back(events[runs.positions[k]]);
        result.runs.push_back(std::move(run));
        begin = end;
    }
    return result;
}

std::vector<EventLabelGapReplayRow> gapReplayRows(std::span<const ClassifiedEvent> events,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold)
{
    std::vector<EventLabelGapReplayRow> rows;
    runPositions(WholeDay { events }, policy, idleGapThreshold, &rows);
    return rows;
}

std::optional<SupportedIdleBridgeBasis> supportedIdleBridgeBasis(const ClassifiedEvent& idleEvent,
    size_t at, std::span<const ClassifiedEvent> activeEvents, std::span<const ClassifiedEvent> allEvents,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold)
{
    return bridgeBasis(idleEvent, activeEvents, followingActive(allEvents, at), policy, idleGapThreshold);
}

} // namespace TimeBlockDraftGenerator

namespace {

std::optional<SupportedIdleBridgeBasis> bridgeBasis(const ClassifiedEvent& idleEvent,
    std::span<const ClassifiedEvent> activeEvents, std::span<const ClassifiedEvent> following,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold)
{
    if (activeEvents.empty())
        return std::nullopt;
    if (!policy.maximumBridgeableIdleGap || !(*policy.maximumBridgeableIdleGap > idleGapThreshold))
        return std::nullopt;
    const double length = std::max(eventSeconds(idleEvent), 1.0);
    if (length >= *policy.maximumBridgeableIdleGap)
        return std::nullopt;

    if (following.empty())
        return std::nullopt;

    const double window = policy.beforeWindow;
    const TimeWindow contextBefore = windowBefore(idleEvent.startAt, window);
    const TimeWindow contextAfter = windowAfter(idleEvent.endAt, window);
    const WorkContextDistribution before
        = contextDistribution(contextBefore, eventsReaching(contextBefore, activeEvents));
    const WorkContextDistribution after = contextDistribution(contextAfter, eventsReaching(contextAfter, following));
    const double minimum = window * policy.minimumContextCoverage;
    if (before.coverage >= minimum && after.coverage >= minimum) {
        const auto b = before.dominant();
        const auto a = after.dominant();
        if (b && a && b->first == a->first && b->second >= bridgeContextShare && a->second >= bridgeContextShare)
            return SupportedIdleBridgeBasis::context;
        return std::nullopt;
    }

    const double objectiveWindow = policy.objectiveActivityWindow;
    const TimeWindow objectiveBefore = windowBefore(idleEvent.startAt, objectiveWindow);
    const TimeWindow objectiveAfter = windowAfter(idleEvent.endAt, objectiveWindow);
    const ObjectiveActivityDistribution toolsBefore
        = objectiveActivityDistribution(objectiveBefore, eventsReaching(objectiveBefore, activeEvents));
    const ObjectiveActivityDistribution toolsAfter
        = objectiveActivityDistribution(objectiveAfter, eventsReaching(objectiveAfter, following));
    const double objectiveMinimum = objectiveWindow * policy.minimumObjectiveActivityCoverage;
    if (toolsBefore.coverage < objectiveMinimum || toolsAfter.coverage < objectiveMinimum)
        return std::nullopt;
    const auto b = toolsBefore.dominant();
    const auto a = toolsAfter.dominant();
    if (!b || !a || b->first != a->first)
        return std::nullopt;
    if (b->second >= policy.objectiveActivityDominantShare && a->second >= policy.objectiveActivityDominantShare)
        return SupportedIdleBridgeBasis::objectiveActivity;
    return std::nullopt;
}

} // namespace

namespace TimeBlockDraftGenerator {

namespace {

// A run's boundaries are a function of its measures and the policy alone, and a day's
// redraft meets again every run that did not change: the boundaries of the last runs are
// kept, one store per thread, so drafts on a worker never share it.
class KeptRunBoundaries {
public:
    const std::vector<size_t>* find(const RunMeasureIndex& index, const TimeBlockSegmentationPolicy& policy) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.index.size() == index.size() && entry.policy == policy && entry.index.sameMeasures(index))
                return &entry.boundaries;
        }
        return nullptr;
    }

    // Past the limit the oldest entry takes the new run, in the storage it holds.
    void keep(const RunMeasureIndex& index, const TimeBlockSegmentationPolicy& policy, std::vector<size_t> boundaries)
    {
        if (m_entries.size() < limit) {
            m_entries.push_back({ RunMeasureIndex::empty(), policy, {} });
        } else {
            std::rotate(m_entries.begin(), m_entries.begin() + 1, m_entries.end());
        }
        Entry& entry = m_entries.back();
        entry.index.assignMeasures(index);
        entry.policy = policy;
        entry.boundaries = std::move(boundaries);
    }

private:
    // A day holds a few runs; past this many the oldest goes.
    static constexpr size_t limit = 16;
    struct Entry {
        RunMeasureIndex index;
        TimeBlockSegmentationPolicy policy;
        std::vector<size_t> boundaries;
    };
    std::vector<Entry> m_entries;
};

KeptRunBoundaries& keptRunBoundaries()
{
    thread_local KeptRunBoundaries kept;
    return kept;
}

} // namespace

void forgetKeptRunBoundaries()
{
    keptRunBoundaries() = KeptRunBoundaries();
}

std::vector<size_t> segmentBoundaryIndexes(
    std::span<const ClassifiedEvent> run, const TimeBlockSegmentationPolicy& policy)
{
    if (run.size() < 2)
        return {};
    const RunMeasureIndex index(run, RunMeasureIndex::Labels::leftOut);
    KeptRunBoundaries& kept = keptRunBoundaries();
    if (const std::vector<size_t>* boundaries = kept.find(index, policy))
        return *boundaries;
    std::vector<size_t> boundaries = prunedBoundaryIndexes(prunableCandidates(index, policy), index, policy);
    kept.keep(index, policy, boundaries);
    return boundaries;
}

namespace {

std::shared_ptr<const std::vector<double>> weightsOf(std::span<const ClassifiedEvent> events)
{
    auto weights = std::make_shared<std::vector<double>>();
    weights->reserve(events.size());
    for (const ClassifiedEvent& event : events)
        weights->push_back(eventWeight(event));
    return weights;
}

} // namespace

std::vector<ActivityGroup> segmentActiveEvents(std::span<const ClassifiedEvent> run,
    const GroupClassifier& classify, const TimeBlockSegmentationPolicy& policy)
{
    const auto owner = std::make_shared<const std::vector<ClassifiedEvent>>(run.begin(), run.end());
    const std::span<const ClassifiedEvent> events(*owner);
    const auto weightOwner = weightsOf(events);
    const std::span<const double> weights(*weightOwner);
    std::vector<ActivityGroup> groups;
    cutAt(segmentBoundaryIndexes(events, policy), events.size(), [&](size_t begin, size_t end) {
        const auto slice = events.subspan(begin, end - begin);
        groups.emplace_back(owner, slice, weightOwner, weights.subspan(begin, end - begin), classify(slice));
    });
    return groups;
}

namespace {

// The groups of the runs, whose events lie one run after another in `owner`. A run of the
// first `unchanged` events is cut where `previous` says, when it cut one of the same stretch
// under the same policy; `record`, when given, receives every run's cuts.
std::vector<ActivityGroup> cutRuns(const std::shared_ptr<const std::vector<ClassifiedEvent>>& owner,
    const std::vector<size_t>& runEnds, const GroupClassifier& classify, const TimeBlockSegmentationPolicy& policy,
    const RunCuts* previous = nullptr, size_t unchanged = 0, RunCuts* record = nullptr)
{
    const std::span<const ClassifiedEvent> all(*owner);
    const auto weightOwner = weightsOf(all);
    const std::span<const double> allWeights(*weightOwner);
    std::vector<ActivityGroup> groups;
    if (previous && previous->policy != policy)
        previous = nullptr;
    if (record) {
        record->policy = policy;
        record->runs.clear();
        record->runs.reserve(runEnds.size());
    }
    size_t before = 0; // the previous runs that end before this one begins
    size_t runBegin = 0;
    for (size_t runEnd : runEnds) {
        const auto run = all.subspan(runBegin, runEnd - runBegin);
        const auto runWeights = allWeights.subspan(runBegin, runEnd - runBegin);
        const std::vector<size_t>* kept = nullptr;
        if (previous && runEnd <= unchanged) {
            while (before < previous->runs.size() && previous->runs[before].begin < runBegin)
                ++before;
            if (before < previous->runs.size() && previous->runs[before].begin == runBegin
                && previous->runs[before].end == runEnd)
                kept = &previous->runs[before].boundaries;
        }
        std::vector<size_t> boundaries = kept ? *kept : segmentBoundaryIndexes(run, policy);
        cutAt(boundaries, run.size(), [&](size_t begin, size_t end) {
            const auto slice = run.subspan(begin, end - begin);
            groups.emplace_back(owner, slice, weightOwner, runWeights.subspan(begin, end - begin), classify(slice));
        });
        if (record)
            record->runs.push_back({ runBegin, runEnd, std::move(boundaries) });
        runBegin = runEnd;
    }
    return groups;
}

} // namespace

std::vector<ActivityGroup> segment(std::span<const ClassifiedEvent> events, const GroupClassifier& classify,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold)
{
    const RunPositions runs = runPositions(WholeDay { events }, policy, idleGapThreshold, nullptr);
    auto owner = std::make_shared<std::vector<ClassifiedEvent>>();
    owner->reserve(runs.positions.size());
    for (size_t position : runs.positions)
        owner->push_back(events[position]);
    return cutRuns(std::move(owner), runs.runEnds, classify, policy);
}

std::vector<ActivityGroup> segment(std::vector<ClassifiedEvent>&& events, const GroupClassifier& classify,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold, std::vector<AwayStretch>* away)
{
    const RunPositions runs = runPositions(WholeDay { events }, policy, idleGapThreshold, nullptr);
    if (away) {
        for (const RunPositions::Away& stretch : runs.away) {
            std::vector<ClassifiedEvent> own(events.begin() + static_cast<std::ptrdiff_t>(stretch.begin),
                events.begin() + static_cast<std::ptrdiff_t>(stretch.end));
            ActivityClassification classification = own.front().classification;
            away->push_back({ ActivityGroup(std::move(own), std::move(classification)), stretch.userCameBack });
        }
    }
    // The kept events move down in place (positions ascend), so the day is never held twice.
    size_t kept = 0;
    for (size_t position : runs.positions) {
        if (position != kept)
            events[kept] = std::move(events[position]);
        ++kept;
    }
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
    return cutRuns(std::make_shared<const std::vector<ClassifiedEvent>>(std::move(events)), runs.runEnds, classify,
        policy);
}

std::vector<ActivityGroup> segment(const ClassifiedDay& day, const GroupClassifier& classify,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold, std::vector<AwayStretch>* away)
{
    const RunPositions runs = runPositions(SplitDay(day), policy, idleGapThreshold, nullptr);
    if (away) {
        const std::span<const ClassifiedEvent> idle(*day.idle);
        for (const RunPositions::Away& stretch : runs.away) {
            const auto slice = idle.subspan(stretch.begin, stretch.end - stretch.begin);
            away->push_back({ ActivityGroup(day.idle, slice, slice.front().classification), stretch.userCameBack });
        }
    }
    return cutRuns(day.active, runs.runEnds, classify, policy, day.previousCuts.get(), day.unchangedActive,
        day.cuts.get());
}

} // namespace TimeBlockDraftGenerator
