#pragma once

#include "core/recognition/EventLabelBoundaryReplayRow.h"
#include "timeline/ActivityGroup.h"
#include "timeline/ClassifiedEvent.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The day's classified events cut into active runs, with every gap decision written down.
struct ActiveEventRunProjection {
    // In time order; each run is non-empty, holds no idle event and keeps the events' order.
    std::vector<std::vector<ClassifiedEvent>> runs;
    // One row per gap decision, in the order the gaps were met.
    std::vector<EventLabelGapReplayRow> gapRows;
};

// A stretch of consecutive idle, lock-screen or sleep events that ended an active run after
// some activity of the day.
struct AwayStretch {
    ActivityGroup group; // the away events, owning a copy of them or sharing the day's
    bool userCameBack = false; // activity follows the stretch
};

// Why a long idle gap may be bridged: the same work dominates both sides.
enum class SupportedIdleBridgeBasis {
    context,
    objectiveActivity,
};

namespace TimeBlockDraftGenerator {

// Classifies the events of one cut group. The generator passes the block composition's
// compatibility classification bound to its projects (and to the identifier source of the
// unclassified project); segmentation itself knows nothing of projects.
using GroupClassifier = std::function<ActivityClassification(std::span<const ClassifiedEvent>)>;

// The activity groups of the day, in time order: the active runs of
// `activeEventRunProjection`, each cut by `segmentActiveEvents`. The gap rows are dropped.
// `events` are the recognition stage's classified events: time ordered, not overlapping.
std::vector<ActivityGroup> segment(std::span<const ClassifiedEvent> events,
    const GroupClassifier& classify, const TimeBlockSegmentationPolicy& policy,
    double idleGapThreshold);
// The same, taking the events over instead of copying them; `away`, when given, receives
// the away stretches of the day in time order.
std::vector<ActivityGroup> segment(std::vector<ClassifiedEvent>&& events,
    const GroupClassifier& classify, const TimeBlockSegmentationPolicy& policy,
    double idleGapThreshold, std::vector<AwayStretch>* away = nullptr);

// The same over a day apart: the groups view its active array, the away stretches its idle one.
std::vector<ActivityGroup> segment(const ClassifiedDay& day, const GroupClassifier& classify,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold, std::vector<AwayStretch>* away = nullptr);

// Cuts the events into runs at sleep, lock-screen and login-window periods, at idle
// periods of at least `idleGapThreshold` seconds that may not be bridged, and at
// stretches without any event of at least that long.
ActiveEventRunProjection activeEventRunProjection(std::span<const ClassifiedEvent> events,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold);

// The gap rows of `activeEventRunProjection` alone, without a copy of the runs.
std::vector<EventLabelGapReplayRow> gapReplayRows(std::span<const ClassifiedEvent> events,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold);

// Whether the idle event `idleEvent`, at position `at` of `allEvents`, sits between two
// stretches of the same work: the current run `activeEvents` before it and the events
// after it up to the next idle event.
std::optional<SupportedIdleBridgeBasis> supportedIdleBridgeBasis(const ClassifiedEvent& idleEvent,
    size_t at, std::span<const ClassifiedEvent> activeEvents,
    std::span<const ClassifiedEvent> allEvents, const TimeBlockSegmentationPolicy& policy,
    double idleGapThreshold);

// One run cut at its pruned boundary positions into groups, each classified by `classify`.
std::vector<ActivityGroup> segmentActiveEvents(std::span<const ClassifiedEvent> run,
    const GroupClassifier& classify, const TimeBlockSegmentationPolicy& policy);

// The positions where `segmentActiveEvents` cuts the run, ascending. The boundaries of the
// last runs met are kept per thread and given again for a run of the same measures.
std::vector<size_t> segmentBoundaryIndexes(
    std::span<const ClassifiedEvent> run, const TimeBlockSegmentationPolicy& policy);

// Forgets the kept boundaries of this thread, as for a first draft.
void forgetKeptRunBoundaries();

} // namespace TimeBlockDraftGenerator
