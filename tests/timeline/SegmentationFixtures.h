#pragma once

#include "ClassifiedFixtures.h"
#include "timeline/BoundaryCandidates.h"
#include "timeline/TimeBlockDraftSegmentation.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <random>

// Runs of classified events for the segmentation stages.
namespace Fixture {

inline TimeBlockSegmentationPolicy policy(TimeBlockGranularityProfile profile)
{
    return TimeBlockSegmentationPolicy::of(profile);
}

inline const TimeBlockSegmentationPolicy finer = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::finer);
inline const TimeBlockSegmentationPolicy balanced
    = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::balanced);
inline const TimeBlockSegmentationPolicy moreContinuous
    = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::moreContinuous);

// `count` back-to-back events of `seconds` each from `start`, of one label and anchor.
inline std::vector<ClassifiedEvent> work(const QString& prefix, const QDateTime& start, int count, int seconds,
    TimeBlockLabel label, std::optional<QString> anchor,
    std::optional<AppToolType> tool = std::nullopt)
{
    return stretch(prefix, start, count, seconds, [&](Classified& e) {
        e.label(label);
        if (anchor)
            e.anchor(*anchor);
        if (tool)
            e.tool(*tool);
    });
}

inline ClassifiedEvent idleEvent(const QString& name, const QDateTime& start, const QDateTime& end,
    std::optional<EventLabelSystemFact> fact = EventLabelSystemFact::idle)
{
    return Classified(name, start, end).idle(fact);
}

// Any of these stands for the generator's compatibility classification: the label of the
// first event is enough to tell groups apart.
inline ActivityClassification firstEventClassification(std::span<const ClassifiedEvent> events)
{
    return events.empty() ? ActivityClassification {} : events.front().classification;
}

inline std::vector<size_t> groupSizes(const std::vector<ActivityGroup>& groups)
{
    std::vector<size_t> sizes;
    for (const ActivityGroup& g : groups)
        sizes.push_back(g.events.size());
    return sizes;
}

// A pseudo-random run, the same for the same seed: back-to-back or slightly spaced events
// of 2 to `longest` seconds, switching between a few anchors, tools, labels and meetings
// in stretches, so that candidates of every basis appear.
inline std::vector<ClassifiedEvent> randomRun(unsigned seed, int count, int longest = 40,
    const QDateTime& start = at(8, 0))
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const TimeBlockLabel labels[]
        = { TimeBlockLabel::coding, TimeBlockLabel::writing, TimeBlockLabel::research, TimeBlockLabel::meeting };
    static const AppToolType tools[]
        = { AppToolType::development, AppToolType::media, AppToolType::meeting, AppToolType::browser };
    std::vector<ClassifiedEvent> events;
    QDateTime moment = start;
    int anchor = 0, tool = 0, label = 0;
    bool meeting = false;
    bool anchored = true;
    for (int i = 0; i < count; ++i) {
        if (pick(12) == 0)
            anchor = pick(4);
        if (pick(15) == 0)
            tool = pick(4);
        if (pick(10) == 0)
            label = pick(4);
        if (pick(25) == 0)
            meeting = !meeting;
        if (pick(20) == 0)
            anchored = !anchored;
        const int seconds = 2 + pick(longest - 1);
        if (pick(8) == 0)
            moment = moment.addSecs(pick(30));
        Classified e(QStringLiteral("r%1-%2").arg(seed).arg(i), moment, moment.addSecs(seconds));
        e.label(labels[label], pick(3) == 0 ? 0.6 : 1.0);
        if (anchored && pick(10) != 0)
            e.anchor(QStringLiteral("title:ctx%1").arg(anchor));
        if (pick(10) != 0)
            e.tool(tools[tool]);
        if (meeting)
            e.meeting();
        if (pick(40) == 0)
            e.excluded();
        events.push_back(e);
        moment = moment.addSecs(seconds);
    }
    return events;
}

} // namespace Fixture
