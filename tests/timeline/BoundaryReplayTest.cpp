#include "SegmentationFixtures.h"
#include "timeline/BoundaryReplay.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace Fixture;
using namespace TimeBlockDraftGenerator;
using Reason = EventLabelBoundaryReplayReason;
using Decision = EventLabelBoundaryReplayDecision;

namespace {

std::vector<ClassifiedEvent> minutes(const QString& prefix, const QDateTime& start, int count,
    std::optional<QString> anchor, TimeBlockLabel label = TimeBlockLabel::coding)
{
    return work(prefix, start, count, 60, label, anchor);
}

const EventLabelBoundaryReplayRow& rowAt(const std::vector<EventLabelBoundaryReplayRow>& rows, const QDateTime& at)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.at == at; });
    if (it == rows.end())
        throw std::runtime_error("no row at that moment");
    return *it;
}

} // namespace

TEST(BoundaryReplay, OneRowPerPositionWhateverTheCandidates)
{
    EXPECT_TRUE(boundaryReplay(minutes("a", at(10, 0), 1, QStringLiteral("title:alpha")), balanced).empty());
    const auto run = join(minutes("a", at(10, 0), 20, QStringLiteral("title:alpha")),
        minutes("b", at(10, 20), 20, QStringLiteral("title:beta")));
    const auto rows = boundaryReplay(run, balanced);
    ASSERT_EQ(rows.size(), run.size() - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].at, run[i + 1].startAt);
}

TEST(BoundaryReplay, TheStrongestOfAClusterIsSelected)
{
    const auto run = join(minutes("a", at(10, 0), 20, QStringLiteral("title:alpha")),
        minutes("b", at(10, 20), 20, QStringLiteral("title:beta")));
    const auto rows = boundaryReplay(run, balanced);

    const auto& cut = rowAt(rows, at(10, 20));
    EXPECT_EQ(cut.decision, Decision::selected);
    EXPECT_EQ(cut.reason, Reason::sustainedContextChange);
    EXPECT_EQ(cut.contextScore, 1.0);
    EXPECT_EQ(cut.contextCoverageBefore, 360.0);
    ASSERT_TRUE(cut.sustainedBefore && cut.sustainedScore);
    EXPECT_EQ(cut.sustainedBefore->coverage, 720.0);

    // A minute later the change is still seen, more weakly: a candidate, suppressed.
    const auto& near = rowAt(rows, at(10, 21));
    EXPECT_EQ(near.decision, Decision::suppressed);
    EXPECT_EQ(near.reason, Reason::nearbySuppressionOrShortIsland);
    EXPECT_TRUE(near.sustainedBefore && near.sustainedAfter && near.sustainedScore);

    // Far from the switch nothing changes: no candidate, no sustained measures.
    const auto& calm = rowAt(rows, at(10, 10));
    EXPECT_EQ(calm.decision, Decision::suppressed);
    EXPECT_EQ(calm.reason, Reason::insufficientContextCoverageOrThreshold);
    EXPECT_FALSE(calm.sustainedBefore || calm.sustainedAfter || calm.sustainedScore);
    EXPECT_EQ(calm.contextScore, 0.0);
    const QJsonObject json = calm.toJson();
    EXPECT_FALSE(json.contains("sustainedBefore"));
    EXPECT_FALSE(json.contains("sustainedScore"));
    EXPECT_TRUE(json.contains("contextScore"));
}

TEST(BoundaryReplay, ExplainsPositionsWithoutACandidate)
{
    struct Case {
        const char* name;
        std::vector<ClassifiedEvent> run;
        Reason reason;
    };
    const std::vector<Case> cases {
        { "labels change, the context does not",
            join(minutes("a", at(10, 0), 20, QStringLiteral("title:alpha"), TimeBlockLabel::coding),
                minutes("b", at(10, 20), 20, QStringLiteral("title:alpha"), TimeBlockLabel::writing)),
            Reason::sameContextSuppressedActivityChange },
        { "no work context at all",
            join(minutes("a", at(10, 0), 20, std::nullopt, TimeBlockLabel::coding),
                minutes("b", at(10, 20), 20, std::nullopt, TimeBlockLabel::writing)),
            Reason::insufficientObjectiveActivityEvidence },
        // The sustained span is too short here; the explanation does not repeat that test.
        { "a refusal by the run's reach reads as coverage or threshold",
            join(minutes("a", at(10, 0), 3, QStringLiteral("title:alpha")),
                minutes("b", at(10, 3), 20, QStringLiteral("title:beta"))),
            Reason::insufficientContextCoverageOrThreshold },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = boundaryReplay(c.run, finer);
        const auto& row = rowAt(rows, c.run[c.run.size() - 20].startAt);
        EXPECT_EQ(row.decision, Decision::suppressed);
        EXPECT_EQ(row.reason, c.reason);
        EXPECT_FALSE(row.sustainedScore);
        ASSERT_TRUE(row.objectiveActivityScore);
    }
    // Labels from coding to writing: local score 1, context score 0.
    const auto rows = boundaryReplay(cases[0].run, finer);
    const auto& row = rowAt(rows, at(10, 20));
    EXPECT_EQ(row.localScore, 1.0);
    EXPECT_EQ(row.contextScore, 0.0);
    EXPECT_EQ(row.localBefore.belief.probability(TimeBlockLabel::coding), 1.0);
    EXPECT_EQ(row.localAfter.belief.probability(TimeBlockLabel::writing), 1.0);
}

TEST(BoundaryReplay, SelectedRowsAreExactlyWhereTheRunIsCut)
{
    for (unsigned seed = 21; seed <= 26; ++seed) {
        const auto run = randomRun(seed, 300);
        for (const auto& policy : { finer, balanced, moreContinuous }) {
            std::vector<size_t> selected;
            const auto rows = boundaryReplay(run, policy);
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].decision == Decision::selected)
                    selected.push_back(i + 1);
            EXPECT_EQ(selected, segmentBoundaryIndexes(run, policy)) << "seed " << seed;
        }
    }
}

TEST(GapBoundaryReplay, TwoRowsPerGapWithTheGapsDecision)
{
    const auto events = join(join(minutes("a", at(10, 0), 10, QStringLiteral("title:alpha")),
                                  { idleEvent("i", at(10, 10), at(10, 20)) }),
        minutes("b", at(10, 20), 10, QStringLiteral("title:alpha"), TimeBlockLabel::writing));
    const std::vector<EventLabelGapReplayRow> gaps {
        { at(10, 10), at(10, 20), Decision::selected, Reason::sustainedIdleGap },
        { at(10, 5), at(10, 6), Decision::suppressed, Reason::belowThresholdBridgedIdleGap },
    };
    const auto rows = gapBoundaryReplay(gaps, events, finer);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at, at(10, 10));
    EXPECT_EQ(rows[1].at, at(10, 20));
    EXPECT_EQ(rows[2].at, at(10, 5));
    EXPECT_EQ(rows[3].at, at(10, 6));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].decision, gaps[i / 2].decision);
        EXPECT_EQ(rows[i].reason, gaps[i / 2].reason);
        EXPECT_EQ(rows[i].contextCoverageBefore, 0.0);
        EXPECT_EQ(rows[i].objectiveActivityCoverageAfter, 0.0);
        EXPECT_FALSE(rows[i].contextScore || rows[i].objectiveActivityScore || rows[i].sustainedScore);
    }
    // At the gap's start: coding before, the idle event's unresolved belief after.
    EXPECT_EQ(rows[0].localBefore.belief.probability(TimeBlockLabel::coding), 1.0);
    EXPECT_EQ(rows[0].localAfter.belief.unresolvedProbability, 1.0);
    EXPECT_EQ(rows[0].localAfter.coverage, 300.0);
    EXPECT_EQ(rows[0].localScore, 1.0);
    // At its end: the idle event before, writing after.
    EXPECT_EQ(rows[1].localAfter.belief.probability(TimeBlockLabel::writing), 1.0);
    EXPECT_TRUE(gapBoundaryReplay({}, events, finer).empty());
}

TEST(ReplayDistribution, TheAmbiguousShareBecomesTheUnresolvedPart)
{
    const auto empty = replayDistribution(LabelDistribution {});
    EXPECT_TRUE(empty.belief.probabilities.empty());
    EXPECT_EQ(empty.belief.unresolvedProbability, 1.0);
    EXPECT_EQ(empty.coverage, 0.0);

    const auto events = std::vector<ClassifiedEvent> { Classified("e", at(10, 0), at(10, 5)).label(TimeBlockLabel::coding, 0.6) };
    const auto mixed = replayDistribution(distribution({ at(10, 0), at(10, 5) }, events));
    EXPECT_DOUBLE_EQ(mixed.belief.probability(TimeBlockLabel::coding), 0.6);
    EXPECT_DOUBLE_EQ(mixed.belief.unresolvedProbability, 0.4);
    EXPECT_EQ(mixed.coverage, 300.0);
    EXPECT_TRUE(mixed.belief.provenance.empty());
}
