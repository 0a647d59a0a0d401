#include "SegmentationFixtures.h"
#include "timeline/ActivityLane.h"

#include <gtest/gtest.h>

using namespace Fixture;
using namespace TimeBlockDraftGenerator;
using Reason = EventLabelBoundaryReplayReason;
using Decision = EventLabelBoundaryReplayDecision;

namespace {

constexpr double threshold = 300;

std::vector<ClassifiedEvent> coding(
    const QString& prefix, const QDateTime& start, int minutes, std::optional<QString> anchor = QStringLiteral("title:alpha"))
{
    return work(prefix, start, minutes, 60, TimeBlockLabel::coding, anchor, AppToolType::development);
}

std::vector<ClassifiedEvent> terminal(const QString& prefix, const QDateTime& start, int seconds)
{
    return work(prefix, start, seconds / 20, 20, TimeBlockLabel::coding, std::nullopt, AppToolType::commandLine);
}

std::vector<ClassifiedEvent> day(std::initializer_list<std::vector<ClassifiedEvent>> parts)
{
    std::vector<ClassifiedEvent> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<size_t> runSizes(const ActiveEventRunProjection& projection)
{
    std::vector<size_t> sizes;
    for (const auto& run : projection.runs)
        sizes.push_back(run.size());
    return sizes;
}

std::vector<Reason> reasons(const ActiveEventRunProjection& projection)
{
    std::vector<Reason> result;
    for (const auto& row : projection.gapRows)
        result.push_back(row.reason);
    return result;
}

struct RunCase {
    const char* name;
    std::vector<ClassifiedEvent> events;
    TimeBlockSegmentationPolicy policy;
    std::vector<size_t> runs;
    std::vector<Reason> gaps;
};

} // namespace

TEST(ActiveEventRunProjection, CutsAndBridgesGapsAsTheProfileAllows)
{
    const auto coffeeBreak = day({ coding("a", at(10, 0), 30), { idleEvent("i", at(10, 30), at(10, 36)) },
        coding("b", at(10, 36), 24) });
    auto otherContext = coffeeBreak;
    for (size_t i = 31; i < otherContext.size(); ++i)
        otherContext[i].contextAnchor = QStringLiteral("title:beta");
    // A short idle inside the stretch the bridge test looks back over: the run is not one
    // slice of the day's events there.
    const auto pauseBeforeBreak = day({ coding("a", at(10, 0), 20), { idleEvent("p", at(10, 20), at(10, 22)) },
        coding("c", at(10, 22), 8), { idleEvent("i", at(10, 30), at(10, 36)) }, coding("b", at(10, 36), 24) });
    const auto longBreak = day({ coding("a", at(10, 0), 30), { idleEvent("i", at(10, 30), at(10, 42)) },
        coding("b", at(10, 42), 20) });
    const auto almostLongBreak = day({ coding("a", at(10, 0), 30),
        { idleEvent("i", at(10, 30), at(10, 41, 59)) }, coding("b", at(10, 42), 20) });
    const auto shortIdleThenMissing = day({ coding("a", at(10, 0), 10), { idleEvent("i", at(10, 10), at(10, 14)) },
        coding("b", at(10, 16), 10) });
    const auto shortSleep = day({ coding("a", at(10, 0), 10),
        { idleEvent("s", at(10, 10), at(10, 10, 10), EventLabelSystemFact::sleep) }, coding("b", at(10, 10, 10), 10) });
    const auto lockedFirst = day({ { idleEvent("l", at(9, 0), at(9, 30), EventLabelSystemFact::lockScreen) },
        { idleEvent("i", at(9, 30), at(9, 40)) }, coding("a", at(10, 0), 10) });
    const auto terminals = day({ terminal("a", at(10, 0), 720), { idleEvent("i", at(10, 12), at(10, 18, 40)) },
        terminal("b", at(10, 18, 40), 720) });
    const auto shortTerminal = day({ terminal("a", at(10, 0), 400), { idleEvent("i", at(10, 6, 40), at(10, 13, 20)) },
        terminal("b", at(10, 13, 20), 720) });
    auto lockedButActive = day({ coding("a", at(10, 0), 10), coding("b", at(10, 10), 10) });
    lockedButActive[10].systemFact = EventLabelSystemFact::lockScreen; // not classified idle
    const auto unknownFact = day({ coding("a", at(10, 0), 10),
        { idleEvent("i", at(10, 10), at(10, 20), std::nullopt) }, coding("b", at(10, 20), 10) });

    const std::vector<RunCase> cases {
        { "finer never bridges", coffeeBreak, finer, { 30, 24 }, { Reason::sustainedIdleGap } },
        { "balanced never bridges", coffeeBreak, balanced, { 30, 24 }, { Reason::sustainedIdleGap } },
        { "more-continuous bridges the same context", coffeeBreak, moreContinuous, { 54 },
            { Reason::sameContextBridgedIdleGap } },
        { "a short pause before the break changes nothing", pauseBeforeBreak, moreContinuous, { 52 },
            { Reason::belowThresholdBridgedIdleGap, Reason::sameContextBridgedIdleGap } },
        { "different contexts are not bridged though the tool is the same", otherContext, moreContinuous,
            { 30, 24 }, { Reason::sustainedIdleGap } },
        { "720 seconds is never bridged", longBreak, moreContinuous, { 30, 20 }, { Reason::sustainedIdleGap } },
        { "719 seconds may be", almostLongBreak, moreContinuous, { 50 }, { Reason::sameContextBridgedIdleGap } },
        { "short idle time still counts toward missing activity", shortIdleThenMissing, moreContinuous, { 10, 10 },
            { Reason::belowThresholdBridgedIdleGap, Reason::missingActivityGap } },
        { "a short sleep ends the run", shortSleep, moreContinuous, { 10, 10 }, { Reason::systemHardGap } },
        { "gaps before any activity close nothing and are never bridged", lockedFirst, moreContinuous, { 10 },
            { Reason::systemHardGap, Reason::sustainedIdleGap } },
        { "the same tool bridges where no context is known", terminals, moreContinuous, { 72 },
            { Reason::sameObjectiveActivityBridgedIdleGap } },
        { "too little of the tool on one side", shortTerminal, moreContinuous, { 20, 36 },
            { Reason::sustainedIdleGap } },
        { "a system fact alone does not make an event idle", lockedButActive, finer, { 20 }, {} },
        { "idle without a system fact is plain idle", unknownFact, finer, { 10, 10 }, { Reason::sustainedIdleGap } },
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ActiveEventRunProjection projection = activeEventRunProjection(c.events, c.policy, threshold);
        EXPECT_EQ(runSizes(projection), c.runs);
        EXPECT_EQ(reasons(projection), c.gaps);
        for (const auto& run : projection.runs)
            for (const auto& event : run)
                EXPECT_FALSE(event.classification.isIdle);
    }
}

TEST(ActiveEventRunProjection, WritesEachGapRowWithItsIntervalAndDecision)
{
    const auto events = day({ coding("a", at(10, 0), 10), { idleEvent("i", at(10, 10), at(10, 14)) },
        coding("b", at(10, 16), 10), { idleEvent("s", at(10, 26), at(10, 40), EventLabelSystemFact::loginWindow) },
        coding("c", at(10, 40), 5), { idleEvent("j", at(10, 45), at(10, 51)) }, coding("d", at(10, 51), 10) });
    const ActiveEventRunProjection projection = activeEventRunProjection(events, finer, threshold);
    const std::vector<EventLabelGapReplayRow> expected {
        { at(10, 10), at(10, 14), Decision::suppressed, Reason::belowThresholdBridgedIdleGap },
        { at(10, 10), at(10, 16), Decision::selected, Reason::missingActivityGap },
        { at(10, 26), at(10, 40), Decision::selected, Reason::systemHardGap },
        { at(10, 45), at(10, 51), Decision::selected, Reason::sustainedIdleGap },
    };
    EXPECT_EQ(projection.gapRows, expected);
    EXPECT_EQ(runSizes(projection), (std::vector<size_t> { 10, 10, 5, 10 }));
}

TEST(ActiveEventRunProjection, BridgedIdleMovesTheLastActiveEnd)
{
    // After the bridged idle 10:30-10:36 the next activity starts at 10:40: measured from the
    // idle event's end the gap is 240 seconds, so the run goes on; from 10:30 it would be 600.
    const auto events = day({ coding("a", at(10, 0), 30), { idleEvent("i", at(10, 30), at(10, 36)) },
        coding("b", at(10, 40), 20) });
    const ActiveEventRunProjection projection = activeEventRunProjection(events, moreContinuous, threshold);
    EXPECT_EQ(runSizes(projection), (std::vector<size_t> { 50 }));
    EXPECT_EQ(reasons(projection), (std::vector<Reason> { Reason::sameContextBridgedIdleGap }));
}

TEST(ActiveEventRunProjection, MissingActivityAtExactlyTheThresholdCuts)
{
    const auto events = day({ coding("a", at(10, 0), 10), coding("b", at(10, 15), 10), coding("c", at(10, 29, 59), 1) });
    const ActiveEventRunProjection projection = activeEventRunProjection(events, finer, threshold);
    EXPECT_EQ(runSizes(projection), (std::vector<size_t> { 10, 11 }));
    ASSERT_EQ(projection.gapRows.size(), 1u);
    EXPECT_EQ(projection.gapRows[0].startAt, at(10, 10));
    EXPECT_EQ(projection.gapRows[0].endAt, at(10, 15));
}

TEST(SupportedIdleBridgeBasis, NeedsARunBeforeAndActivityAfter)
{
    const auto before = coding("a", at(10, 0), 30);
    const ClassifiedEvent idle = idleEvent("i", at(10, 30), at(10, 36));
    const auto events = day({ before, { idle } });
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, before, events, moreContinuous, threshold), std::nullopt);
    const auto withAfter = day({ before, { idle }, coding("b", at(10, 36), 20) });
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, {}, withAfter, moreContinuous, threshold), std::nullopt);
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, before, withAfter, moreContinuous, threshold),
        SupportedIdleBridgeBasis::context);
    // A limit not above the threshold bridges nothing.
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, before, withAfter, moreContinuous, 720), std::nullopt);
    // The events after end at the next idle event.
    const auto idleRightAfter = day({ before, { idle }, { idleEvent("j", at(10, 36), at(10, 37)) },
        coding("b", at(10, 37), 20) });
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, before, idleRightAfter, moreContinuous, threshold), std::nullopt);
}

TEST(SupportedIdleBridgeBasis, ContextMustDominateBothSidesBySeventyPercent)
{
    // After the gap, 30 % of the window (216 of 720 seconds) is in another context.
    auto after = coding("b", at(10, 36), 20);
    for (size_t i = 0; i < 4; ++i)
        after[i].contextAnchor = QStringLiteral("title:beta");
    const auto before = coding("a", at(10, 0), 30);
    const ClassifiedEvent idle = idleEvent("i", at(10, 30), at(10, 36));
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, before, day({ before, { idle }, after }), moreContinuous, threshold),
        std::nullopt); // 8 of 12 minutes: share 0.667
    after[3].contextAnchor = QStringLiteral("title:alpha");
    EXPECT_EQ(supportedIdleBridgeBasis(idle, 30, before, day({ before, { idle }, after }), moreContinuous, threshold),
        SupportedIdleBridgeBasis::context); // 9 of 12: share 0.75
}

TEST(SegmentActiveEvents, SmallRunsAndOneSwitch)
{
    const auto one = coding("a", at(10, 0), 1);
    EXPECT_EQ(groupSizes(segmentActiveEvents(one, firstEventClassification, balanced)), std::vector<size_t> { 1 });
    EXPECT_TRUE(segmentActiveEvents({}, firstEventClassification, balanced).empty());
    const auto two = coding("a", at(10, 0), 2);
    EXPECT_EQ(groupSizes(segmentActiveEvents(two, firstEventClassification, balanced)), std::vector<size_t> { 2 });

    // 20 minutes in one title, then 20 in another, writing.
    const auto run = day({ coding("a", at(10, 0), 20, QStringLiteral("title:alpha")),
        work("b", at(10, 20), 20, 60, TimeBlockLabel::writing, QStringLiteral("title:beta")) });
    const auto groups = segmentActiveEvents(run, firstEventClassification, balanced);
    ASSERT_EQ(groupSizes(groups), (std::vector<size_t> { 20, 20 }));
    EXPECT_EQ(groups[0].classification.label, TimeBlockLabel::coding);
    EXPECT_EQ(groups[1].classification.label, TimeBlockLabel::writing);
    EXPECT_EQ(groups[1].startAt(), at(10, 20));
}

TEST(Segment, ConcatenatesTheGroupsOfEveryRun)
{
    const auto events = day({ coding("a", at(9, 0), 20, QStringLiteral("title:alpha")),
        coding("b", at(9, 20), 20, QStringLiteral("title:beta")), { idleEvent("i", at(9, 40), at(10, 0)) },
        coding("c", at(10, 0), 15) });
    int calls = 0;
    const auto groups = segment(
        events,
        [&](std::span<const ClassifiedEvent> slice) {
            ++calls;
            return firstEventClassification(slice);
        },
        finer, threshold);
    EXPECT_EQ(groupSizes(groups), (std::vector<size_t> { 20, 20, 15 }));
    EXPECT_EQ(calls, 3);
    for (size_t i = 1; i < groups.size(); ++i)
        EXPECT_LE(groups[i - 1].endAt(), groups[i].startAt());
    // Same answer as cutting the projected runs one by one.
    std::vector<size_t> again;
    for (const auto& run : activeEventRunProjection(events, finer, threshold).runs)
        for (const auto& g : segmentActiveEvents(run, firstEventClassification, finer))
            again.push_back(g.events.size());
    EXPECT_EQ(groupSizes(groups), again);
}

// The weights a group carries are the weights of its own events, through every way of
// cutting: segment, segmentActiveEvents and the lane's contiguous parts.
TEST(Segment, GroupWeightsAreTheWeightsOfTheirEvents)
{
    auto events = day({ coding("a", at(9, 0), 20, QStringLiteral("title:alpha")),
        coding("b", at(9, 20), 20, QStringLiteral("title:beta")), { idleEvent("i", at(9, 40), at(10, 0)) },
        coding("c", at(10, 0), 15) });
    events[3].endAt = events[3].startAt.addMSecs(400); // counts as one second
    events[45].startAt = events[45].startAt.addMSecs(250);
    auto expectOwnWeights = [](const ActivityGroup& g) {
        ASSERT_EQ(g.weights.size(), g.events.size());
        for (size_t i = 0; i < g.events.size(); ++i)
            EXPECT_EQ(g.weight(i), eventWeight(g.events[i])) << i;
    };
    const auto groups = segment(std::vector<ClassifiedEvent>(events), firstEventClassification, finer, threshold);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].weight(3), 1.0);
    for (const ActivityGroup& g : groups) {
        expectOwnWeights(g);
        for (const ActivityGroup& part : contiguousActivityGroups(g, 30))
            expectOwnWeights(part);
    }
    for (const auto& run : activeEventRunProjection(events, finer, threshold).runs)
        for (const auto& g : segmentActiveEvents(run, firstEventClassification, finer))
            expectOwnWeights(g);
    // A group made without weights works them out.
    const ActivityGroup own { { events[3] }, groups[0].classification };
    EXPECT_TRUE(own.weights.empty());
    EXPECT_EQ(own.weight(0), 1.0);
}

// The day apart (active events in one array, idle ones in another) is cut as the same day in
// one array: the same groups of the same events, the same away stretches.
TEST(Segment, ADayApartIsCutAsTheDayInOneArray)
{
    const auto apart = [](const std::vector<ClassifiedEvent>& events) {
        auto active = std::make_shared<std::vector<ClassifiedEvent>>();
        auto idle = std::make_shared<std::vector<ClassifiedEvent>>();
        std::vector<size_t> activeBefore;
        for (const ClassifiedEvent& e : events) {
            if (e.classification.isIdle) {
                activeBefore.push_back(active->size());
                idle->push_back(e);
            } else {
                active->push_back(e);
            }
        }
        return ClassifiedDay { std::move(active), std::move(idle), std::move(activeBefore) };
    };
    const auto ids = [](const ActivityGroup& g) {
        std::vector<QUuid> result;
        for (const ClassifiedEvent& e : g.events)
            result.push_back(e.event.id);
        return result;
    };
    struct Case {
        const char* name;
        std::vector<ClassifiedEvent> events;
    };
    const std::vector<Case> cases {
        { "a coffee break",
            day({ coding("a", at(10, 0), 30), { idleEvent("i", at(10, 30), at(10, 36)) }, coding("b", at(10, 36), 24) }) },
        { "a short pause inside the stretch looked back over",
            day({ coding("a", at(10, 0), 20), { idleEvent("p", at(10, 20), at(10, 22)) }, coding("c", at(10, 22), 8),
                { idleEvent("i", at(10, 30), at(10, 36)) }, coding("b", at(10, 36), 24) }) },
        // What follows the break is looked at only up to the next idle event.
        { "a brief return between two breaks",
            day({ coding("a", at(10, 0), 30), { idleEvent("i", at(10, 30), at(10, 36)) }, coding("b", at(10, 36), 1),
                { idleEvent("p", at(10, 37), at(10, 39)) }, coding("c", at(10, 39), 20) }) },
        { "idle first, locked then idle",
            day({ { idleEvent("l", at(9, 0), at(9, 30), EventLabelSystemFact::lockScreen) },
                { idleEvent("i", at(9, 30), at(9, 40)) }, coding("a", at(10, 0), 10) }) },
        { "terminals on both sides",
            day({ terminal("a", at(10, 0), 720), { idleEvent("i", at(10, 12), at(10, 18, 40)) },
                terminal("b", at(10, 18, 40), 720) }) },
        { "two breaks in a row, then the end of the day",
            day({ coding("a", at(10, 0), 10), { idleEvent("i", at(10, 10), at(10, 20)) },
                { idleEvent("j", at(10, 20), at(10, 40)) }, coding("b", at(10, 40), 10),
                { idleEvent("k", at(10, 50), at(11, 30)) } }) },
        { "no idle event", coding("a", at(10, 0), 30) },
        { "idle only", { idleEvent("i", at(10, 0), at(10, 20)) } },
    };
    for (const Case& c : cases) {
        for (const TimeBlockSegmentationPolicy& policy : { finer, balanced, moreContinuous }) {
            SCOPED_TRACE(c.name);
            std::vector<AwayStretch> awayApart;
            std::vector<AwayStretch> awayWhole;
            const auto groups = segment(apart(c.events), firstEventClassification, policy, threshold, &awayApart);
            const auto whole = segment(std::vector(c.events), firstEventClassification, policy, threshold, &awayWhole);
            ASSERT_EQ(groups.size(), whole.size());
            for (size_t g = 0; g < groups.size(); ++g) {
                EXPECT_EQ(ids(groups[g]), ids(whole[g]));
                EXPECT_EQ(groups[g].classification, whole[g].classification);
            }
            ASSERT_EQ(awayApart.size(), awayWhole.size());
            for (size_t g = 0; g < awayApart.size(); ++g) {
                EXPECT_EQ(ids(awayApart[g].group), ids(awayWhole[g].group));
                EXPECT_EQ(awayApart[g].userCameBack, awayWhole[g].userCameBack);
            }
        }
    }
}
