#include "SegmentationFixtures.h"
#include "timeline/BoundaryPruning.h"
#include "timeline/BoundaryCandidates.h"
#include "timeline/RunMeasureIndex.h"
#include "timeline/TimeBlockDraftSegmentation.h"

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

namespace {

// The pruning exactly as written: every candidate against every accepted one, and a fresh
// scan from the first interior segment after every removal.
Positions referenceNearby(const std::vector<BoundaryCandidate>& from, const TimeBlockSegmentationPolicy& policy)
{
    std::vector<BoundaryCandidate> sorted = from;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return boundaryStrength(a) > boundaryStrength(b) + 0.000001; });
    std::vector<BoundaryCandidate> accepted;
    for (const auto& c : sorted) {
        bool dropped = false;
        for (const auto& a : accepted) {
            double spacing = std::min(policy.beforeWindow, policy.afterWindow) / 2;
            if (c.basis == BoundaryBasis::objectiveActivity && a.basis == BoundaryBasis::objectiveActivity)
                spacing = std::max(spacing, policy.objectiveActivityWindow);
            if (std::abs(secondsBetween(a.at, c.at)) <= spacing)
                dropped = true;
        }
        if (!dropped)
            accepted.push_back(c);
    }
    Positions p;
    for (const auto& a : accepted)
        p.push_back(a.index);
    std::sort(p.begin(), p.end());
    return p;
}

Positions referencePruning(const std::vector<BoundaryCandidate>& from, std::span<const ClassifiedEvent> events,
    const TimeBlockSegmentationPolicy& policy)
{
    Positions p = referenceNearby(from, policy);
    auto basisAt = [&](size_t index) {
        for (const auto& c : from)
            if (c.index == index)
                return c.basis;
        return BoundaryBasis::objectiveActivity;
    };
    auto slice = [&](size_t b, size_t e) { return events.subspan(b, e - b); };
    auto distance = [](const auto& a, const auto& b) {
        return WorkContextDistribution { a, 0 }.distance(WorkContextDistribution { b, 0 });
    };
    while (p.size() >= 2) {
        std::vector<size_t> bounds { 0 };
        bounds.insert(bounds.end(), p.begin(), p.end());
        bounds.push_back(events.size());
        bool removed = false;
        for (size_t j = 1; j + 1 < bounds.size() - 1 && !removed; ++j) {
            const size_t b = bounds[j], e = bounds[j + 1];
            if (!(secondsBetween(events[b].startAt, events[e - 1].endAt) < policy.afterWindow))
                continue;
            if (basisAt(b) != BoundaryBasis::context || basisAt(e) != BoundaryBasis::context)
                continue;
            const auto previous = phaseContextDistribution(slice(bounds[j - 1], b));
            const auto island = phaseContextDistribution(slice(b, e));
            const auto next = phaseContextDistribution(slice(e, bounds[j + 2]));
            if (distance(previous, next) < policy.boundaryScoreThreshold)
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(j - 1), p.begin() + static_cast<std::ptrdiff_t>(j + 1));
            else if (distance(island, previous) > distance(island, next) + 0.000001)
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(j));
            else
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(j - 1));
            removed = true;
        }
        if (!removed)
            break;
    }
    return p;
}

} // namespace

TEST(BoundaryPruning, EqualsThePlainFormOnRandomRuns)
{
    std::mt19937 random(5);
    int islands = 0;
    for (unsigned seed = 31; seed <= 50; ++seed) {
        const auto events = randomRun(seed, 600, 30);
        for (const auto& policy : { finer, balanced, moreContinuous }) {
            // The run's own candidates, and a denser made-up set with every basis.
            std::vector<BoundaryCandidate> found = boundaryCandidates(events, policy);
            const Positions reference = referencePruning(found, events, policy);
            EXPECT_EQ(prunedBoundaryIndexes(found, events, policy), reference);
            // The segmentation's own path: pruning facts scanned over one index of the run.
            EXPECT_EQ(segmentBoundaryIndexes(events, policy), reference) << "seed " << seed;
            std::vector<BoundaryCandidate> made;
            for (size_t i = 1; i < events.size(); ++i) {
                if (random() % 6 != 0)
                    continue;
                const auto basis = static_cast<BoundaryBasis>(random() % 5 == 0 ? 1 + random() % 2 : 0);
                made.push_back(candidate(i, events[i].startAt, basis, 0.4 + 0.1 * double(random() % 6)));
            }
            const Positions fast = prunedBoundaryIndexes(made, events, policy);
            const Positions plain = referencePruning(made, events, policy);
            EXPECT_EQ(fast, plain) << "seed " << seed;
            islands += static_cast<int>(referenceNearby(made, policy).size() - fast.size());
        }
    }
    EXPECT_GT(islands, 0); // some islands were dissolved
}

namespace {

// The boundaries as worked out afresh, past what segmentBoundaryIndexes keeps.
Positions freshBoundaries(const std::vector<ClassifiedEvent>& events, const TimeBlockSegmentationPolicy& policy)
{
    if (events.size() < 2)
        return {};
    const RunMeasureIndex index(events);
    return prunedBoundaryIndexes(prunableCandidates(index, policy), index, policy);
}

} // namespace

// Kept boundaries are given again only for a run of the same measures under the same
// policy. Every change below reaches a stretch of the run and moves its boundaries (the
// labels, which the scan does not read, move none and are left out); each
// run is asked for between askings of the one it came from, so a look-up that ignored the
// change would give the earlier run's boundaries.
TEST(BoundaryPruning, KeptBoundariesFollowEveryChangeOfTheRunAndThePolicy)
{
    forgetKeptRunBoundaries();
    const auto base = randomRun(61, 400, 30);
    const auto stretch = [&](auto change) {
        auto run = base;
        for (size_t i = 120; i < 260; ++i)
            change(run[i], i);
        return run;
    };
    const auto later = [](const QDateTime& t, qint64 ms) { return t.addMSecs(ms); };
    const struct {
        const char* name;
        std::vector<ClassifiedEvent> run;
    } changes[] = {
        { "anchors", stretch([](ClassifiedEvent& e, size_t i) { e.contextAnchor = QStringLiteral("title:other%1").arg(i / 40); }) },
        { "no anchors", stretch([](ClassifiedEvent& e, size_t) { e.contextAnchor.reset(); }) },
        { "tools", stretch([](ClassifiedEvent& e, size_t i) {
              e.objectiveToolType = i % 60 < 30 ? AppToolType::media : AppToolType::development;
          }) },
        { "meetings", stretch([](ClassifiedEvent& e, size_t) { e.isMeetingEvidence = !e.isMeetingEvidence; }) },
        { "excluded", stretch([](ClassifiedEvent& e, size_t i) { e.excludesFromSemanticEvidence = i % 50 < 25; }) },
        { "times", [&] {
              // The stretch's events last three times as long; later ones follow on.
              auto run = base;
              qint64 shift = 0;
              for (size_t i = 0; i < run.size(); ++i) {
                  const qint64 length = run[i].startAt.msecsTo(run[i].endAt);
                  run[i].startAt = later(run[i].startAt, shift);
                  if (i >= 120 && i < 260)
                      shift += 2 * length;
                  run[i].endAt = later(run[i].startAt, i >= 120 && i < 260 ? 3 * length : length);
              }
              return run;
          }() },
        { "starts", stretch([&](ClassifiedEvent& e, size_t i) {
              if (i % 3 == 0)
                  e.startAt = later(e.startAt, e.startAt.msecsTo(e.endAt) * 9 / 10);
          }) },
        { "shorter", std::vector<ClassifiedEvent>(base.begin(), base.begin() + 250) },
    };
    const TimeBlockSegmentationPolicy policies[] = { finer, balanced, moreContinuous };
    for (const auto& policy : policies)
        EXPECT_EQ(segmentBoundaryIndexes(base, policy), freshBoundaries(base, policy));
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        bool moved = false;
        for (const auto& policy : policies) {
            const Positions fresh = freshBoundaries(c.run, policy);
            moved = moved || fresh != freshBoundaries(base, policy);
            EXPECT_EQ(segmentBoundaryIndexes(c.run, policy), fresh);
            EXPECT_EQ(segmentBoundaryIndexes(base, policy), freshBoundaries(base, policy));
        }
        EXPECT_TRUE(moved) << "the change must move some boundaries for the test to mean anything";
    }
    // The same run held in other storage is the same run; a policy changed in one value is not.
    const auto copy = base;
    EXPECT_EQ(segmentBoundaryIndexes(copy, balanced), freshBoundaries(base, balanced));
    auto stricter = balanced;
    stricter.boundaryScoreThreshold += 0.2;
    EXPECT_EQ(segmentBoundaryIndexes(base, stricter), freshBoundaries(base, stricter));
    EXPECT_NE(freshBoundaries(base, stricter), freshBoundaries(base, balanced));
    // Past the runs kept, the oldest go and come back as they were.
    for (unsigned seed = 70; seed < 110; ++seed) {
        const auto run = randomRun(seed, 120, 30);
        EXPECT_EQ(segmentBoundaryIndexes(run, finer), freshBoundaries(run, finer)) << "seed " << seed;
    }
    for (const auto& policy : policies)
        EXPECT_EQ(segmentBoundaryIndexes(base, policy), freshBoundaries(base, policy));
}
