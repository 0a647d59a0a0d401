#include "SegmentationFixtures.h"
#include "timeline/BoundaryPruning.h"

#include <gtest/gtest.h>

using namespace Fixture;
using namespace TimeBlockDraftGenerator;

namespace {

BoundaryCandidate candidate(size_t index, const QDateTime& at, BoundaryBasis basis, double strength)
{
    BoundaryCandidate c;
    c.index = index;
    c.at = at;
    c.basis = basis;
    c.localContextScore = c.sustainedContextScore = strength;
    c.objectiveActivityScore = strength;
    c.localMeetingScore = c.sustainedMeetingScore = strength;
    return c;
}

// A run of one-minute events with the given anchors (one letter each), so positions and
// minutes coincide; `island` stretches replace the minutes between two positions.
std::vector<ClassifiedEvent> run(const std::string& anchors, qint64 seconds = 60)
{
    std::vector<ClassifiedEvent> events;
    for (size_t i = 0; i < anchors.size(); ++i)
        events.push_back(Classified(QStringLiteral("e%1").arg(i), at(10, 0).addSecs(seconds * qint64(i)),
            at(10, 0).addSecs(seconds * qint64(i + 1)))
                             .label(TimeBlockLabel::coding)
                             .anchor(QStringLiteral("title:") + QChar(anchors[i])));
    return events;
}

// Events 10 and 11 of `events` squeezed to 100 seconds each, the rest moved up, so the
// island [10, 12) lasts 200 seconds.
std::vector<ClassifiedEvent> withIsland(std::vector<ClassifiedEvent> events, qint64 islandSeconds = 200)
{
    const qint64 each = islandSeconds / 2;
    QDateTime moment = events[10].startAt;
    for (size_t i = 10; i < events.size(); ++i) {
        const qint64 length = i < 12 ? each : 60;
        events[i].startAt = moment;
        events[i].endAt = moment.addSecs(length);
        moment = events[i].endAt;
    }
    return events;
}

std::vector<BoundaryCandidate> edges(const std::vector<ClassifiedEvent>& events, BoundaryBasis left = BoundaryBasis::context)
{
    return { candidate(10, events[10].startAt, left, 0.9), candidate(12, events[12].startAt, BoundaryBasis::context, 0.9) };
}

using Positions = std::vector<size_t>;

} // namespace

TEST(BoundaryPruning, NothingOrOneCandidate)
{
    const auto events = run("aaaaaaaaaa");
    EXPECT_EQ(prunedBoundaryIndexes({}, events, finer), Positions {});
    const std::vector<BoundaryCandidate> one { candidate(4, events[4].startAt, BoundaryBasis::context, 0.5) };
    EXPECT_EQ(prunedBoundaryIndexes(one, events, finer), Positions { 4 });
}

TEST(BoundaryPruning, NearbySuppressionKeepsTheStrongerWhateverTheOrder)
{
    // Ten-minute events, so that no segment between the candidates is a short island.
    const auto events = run(std::string(40, 'a'), 600);
    const QDateTime t = at(10, 10);
    struct Case {
        const char* name;
        std::vector<BoundaryCandidate> candidates;
        Positions expected;
    };
    using B = BoundaryBasis;
    const std::vector<Case> cases {
        { "later is stronger", { candidate(3, t, B::context, 0.5), candidate(5, t.addSecs(100), B::context, 0.8) }, { 5 } },
        { "earlier is stronger", { candidate(5, t.addSecs(100), B::context, 0.5), candidate(3, t, B::context, 0.8) }, { 3 } },
        { "near tie goes to the smaller position",
            { candidate(5, t.addSecs(100), B::context, 0.6000004), candidate(3, t, B::context, 0.6) }, { 3 } },
        { "two objective boundaries need a whole objective window",
            { candidate(3, t, B::objectiveActivity, 0.9), candidate(8, t.addSecs(300), B::objectiveActivity, 0.95) },
            { 8 } },
        { "objective next to context needs half a window",
            { candidate(3, t, B::objectiveActivity, 0.9), candidate(8, t.addSecs(300), B::context, 0.95) }, { 3, 8 } },
        { "exactly the spacing suppresses",
            { candidate(3, t, B::context, 0.9), candidate(6, t.addSecs(180), B::context, 0.8) }, { 3 } },
        { "just over the spacing keeps both",
            { candidate(3, t, B::context, 0.9), candidate(6, t.addSecs(180).addMSecs(1), B::context, 0.8) }, { 3, 6 } },
        { "a dropped candidate drops nothing",
            { candidate(3, t, B::context, 0.9), candidate(5, t.addSecs(150), B::context, 0.8),
                candidate(8, t.addSecs(300), B::context, 0.7) },
            { 3, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prunedBoundaryIndexes(c.candidates, events, balanced), c.expected);
    }
}

TEST(BoundaryPruning, StrengthFollowsTheBasis)
{
    BoundaryCandidate c;
    c.localContextScore = 0.9;
    c.sustainedContextScore = 0.6;
    c.objectiveActivityScore = 0.7;
    c.localMeetingScore = 0.4;
    c.sustainedMeetingScore = 0.8;
    c.basis = BoundaryBasis::context;
    EXPECT_EQ(boundaryStrength(c), 0.6);
    c.basis = BoundaryBasis::objectiveActivity;
    EXPECT_EQ(boundaryStrength(c), 0.7);
    c.basis = BoundaryBasis::synchronousInteraction;
    EXPECT_EQ(boundaryStrength(c), 0.4);
}

TEST(BoundaryPruning, ShortIslandsDissolve)
{
    struct Case {
        const char* name;
        std::string anchors; // 10 before the island, 2 in it, the rest after
        Positions expected;
    };
    const std::vector<Case> cases {
        { "an interruption of one context disappears", "aaaaaaaaaabbaaaaaaaaaa", {} },
        { "the island like the previous joins it", "aaaaaaaaaaaacccccccccc", { 12 } },
        { "the island like the next joins it", "aaaaaaaaaacccccccccccc", { 10 } },
        { "equally far from both sides it joins the previous", "aaaaaaaaaabbcccccccccc", { 12 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto events = withIsland(run(c.anchors));
        EXPECT_EQ(prunedBoundaryIndexes(edges(events), events, finer), c.expected);
    }
}

TEST(BoundaryPruning, IslandsThatStay)
{
    const auto events = withIsland(run("aaaaaaaaaabbaaaaaaaaaa"));
    EXPECT_EQ(prunedBoundaryIndexes(edges(events, BoundaryBasis::synchronousInteraction), events, finer),
        (Positions { 10, 12 }));
    EXPECT_EQ(prunedBoundaryIndexes(edges(events, BoundaryBasis::objectiveActivity), events, finer),
        (Positions { 10, 12 }));
    const auto exactly = withIsland(run("aaaaaaaaaabbaaaaaaaaaa"), 300);
    EXPECT_EQ(prunedBoundaryIndexes(edges(exactly), exactly, finer), (Positions { 10, 12 }));
}

TEST(BoundaryPruning, RescansAfterEveryRemoval)
{
    // Finer, one-minute events: two three-minute interruptions of alpha, [10, 13) and
    // [17, 20), then a real switch to gamma at 25. The first island dissolves, then the
    // second (alpha still dominates what lies before it), and the switch stays.
    const auto events = run("aaaaaaaaaabbbaaaabbbaaaaacccccccccccc");
    std::vector<BoundaryCandidate> candidates;
    for (size_t p : { 10, 13, 17, 20, 25 })
        candidates.push_back(candidate(p, events[p].startAt, BoundaryBasis::context, 0.9));
    EXPECT_EQ(prunedBoundaryIndexes(candidates, events, finer), Positions { 25 });
    // An island right after the run's start has the run's first events as its previous segment.
    const auto atStart = run("aabbbaaaaaaaaa");
    const std::vector<BoundaryCandidate> early {
        candidate(2, atStart[2].startAt, BoundaryBasis::context, 0.9),
        candidate(5, atStart[5].startAt, BoundaryBasis::context, 0.9),
    };
    EXPECT_EQ(prunedBoundaryIndexes(early, atStart, finer), Positions {});
}
