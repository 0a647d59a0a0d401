#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/ConfidenceLevel.h"
#include "core/Theme.h"
#include "core/TimeBlockLabel.h"
#include "core/recognition/AppToolType.h"
#include "core/recognition/EventLabelRecognition.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

// The working records the stages of the block draft generator hand to each other. They
// live for one draft and are never stored.

// Project, title, label, confidence and idle flag of one event or one group of events.
struct ActivityClassification {
    Theme theme;
    QString title;
    TimeBlockLabel label = TimeBlockLabel::unclear;
    ConfidenceLevel confidence = ConfidenceLevel::low;
    bool isIdle = false;

    friend bool operator==(const ActivityClassification&, const ActivityClassification&) = default;
};

// A captured event kept for the draft, with the interval it counts for: clipped to the
// evidence range and after the previous kept event, at least one second long.
struct RecognizedEvent {
    CapturedActivityEvent event;
    QDateTime startAt;
    QDateTime endAt;
    EventLabelRecognition recognition;
    // Idle: the user came back at its end, seen by a sample too short to be kept.
    bool returnFollows = false;
};

// What every later stage works on. Stages use startAt/endAt, never the captured times.
struct ClassifiedEvent {
    CapturedActivityEvent event;
    QDateTime startAt;
    QDateTime endAt;
    ActivityClassification classification;
    EventLabelBelief belief;
    std::optional<EventLabelSystemFact> systemFact;
    std::optional<QString> contextAnchor;
    std::optional<AppToolType> objectiveToolType;
    // Set for time trackers: their events are no evidence of what the user worked on.
    bool excludesFromSemanticEvidence = false;
    // Whether the captured event shows a meeting; a function of `event`, worked out once.
    bool isMeetingEvidence = false;
    // startAt and endAt in milliseconds since 1970, noted once both are set and valid
    // (noteMilliseconds): the stages measure every event again and again, and each
    // measure through QDateTime costs two conversions. Unnoted, the moments are read.
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool millisecondsNoted = false;
    bool returnFollows = false; // as RecognizedEvent's
};

struct GroupDrafts;

// Where segmentation cut each run of a day's active events under one policy: a run's cuts
// are a function of its events and the policy alone.
struct RunCuts {
    struct Run {
        size_t begin = 0; // the run's stretch of the active array
        size_t end = 0;
        std::vector<size_t> boundaries; // as segmentBoundaryIndexes gives them
    };
    std::optional<TimeBlockSegmentationPolicy> policy;
    std::vector<Run> runs; // ascending
};

// A day's classified events as segmentation takes them apart: the active ones (not idle) in
// time order in one array the activity groups share, and the idle ones in time order, each
// after `activeBefore` of the active ones.
struct ClassifiedDay {
    std::shared_ptr<const std::vector<ClassifiedEvent>> active;
    std::shared_ptr<const std::vector<ClassifiedEvent>> idle;
    std::vector<size_t> activeBefore; // one per idle event, ascending
    // Where segmentation leaves the cuts of this day's runs, when given.
    std::shared_ptr<RunCuts> cuts;
    // The cuts of the day this one was edited from, whose first `unchangedActive` active
    // events this day holds unchanged: a run of those alone is cut where it was then.
    std::shared_ptr<const RunCuts> previousCuts;
    size_t unchangedActive = 0;
    // The same for the blocks and rows drafted of the groups.
    std::shared_ptr<GroupDrafts> groupDrafts;
    std::shared_ptr<GroupDrafts> previousGroupDrafts;

    bool empty() const { return active->empty() && idle->empty(); }

    // The events in time order, copied.
    std::vector<ClassifiedEvent> merged() const
    {
        std::vector<ClassifiedEvent> all;
        all.reserve(active->size() + idle->size());
        size_t a = 0;
        for (size_t j = 0; j < idle->size(); ++j) {
            for (; a < activeBefore[j]; ++a)
                all.push_back((*active)[a]);
            all.push_back((*idle)[j]);
        }
        for (; a < active->size(); ++a)
            all.push_back((*active)[a]);
        return all;
    }
};

namespace TimeBlockDraftGenerator {

// Seconds from one moment to another, at millisecond precision.
inline double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// Whoever sets an event's startAt and endAt notes them here, once both are set.
inline void noteMilliseconds(ClassifiedEvent& event)
{
    event.millisecondsNoted = event.startAt.isValid() && event.endAt.isValid();
    event.startMs = event.millisecondsNoted ? event.startAt.toMSecsSinceEpoch() : 0;
    event.endMs = event.millisecondsNoted ? event.endAt.toMSecsSinceEpoch() : 0;
}

// The event's moments in milliseconds, as QDateTime::toMSecsSinceEpoch gives them.
inline qint64 startMilliseconds(const ClassifiedEvent& event)
{
    return event.millisecondsNoted ? event.startMs : event.startAt.toMSecsSinceEpoch();
}
inline qint64 endMilliseconds(const ClassifiedEvent& event)
{
    return event.millisecondsNoted ? event.endMs : event.endAt.toMSecsSinceEpoch();
}

// secondsBetween(event.startAt, event.endAt). QDateTime::msecsTo is the difference of both
// moments' milliseconds when both are valid, which noted ones are.
inline double eventSeconds(const ClassifiedEvent& event)
{
    if (event.millisecondsNoted)
        return static_cast<double>(event.endMs - event.startMs) / 1000.0;
    return secondsBetween(event.startAt, event.endAt);
}

// secondsBetween(before.endAt, after.startAt).
inline double secondsFromEndToStart(const ClassifiedEvent& before, const ClassifiedEvent& after)
{
    if (before.millisecondsNoted && after.millisecondsNoted)
        return static_cast<double>(after.startMs - before.endMs) / 1000.0;
    return secondsBetween(before.endAt, after.startAt);
}

// How much an event counts wherever time is summed: its length, at least one second.
inline double eventWeight(const ClassifiedEvent& event)
{
    const double length = eventSeconds(event);
    return length > 1.0 ? length : 1.0;
}

} // namespace TimeBlockDraftGenerator
