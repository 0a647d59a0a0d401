#include "SegmentationFixtures.h"

#include <gtest/gtest.h>

using namespace Fixture;
using namespace TimeBlockDraftGenerator;

namespace {

std::vector<ClassifiedEvent> minutes(const QString& prefix, const QDateTime& start, int count,
    const QString& anchor, TimeBlockLabel label = TimeBlockLabel::coding)
{
    return work(prefix, start, count, 60, label, anchor);
}

std::vector<ClassifiedEvent> tools(const QString& prefix, const QDateTime& start, int count, AppToolType tool)
{
    return work(prefix, start, count, 60, TimeBlockLabel::coding, std::nullopt, tool);
}

// Field by field, exactly: the fast scan must give the very same numbers.
void expectSame(const BoundaryCandidate& a, const BoundaryCandidate& b)
{
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.at, b.at);
    auto labels = [](const LabelDistribution& x, const LabelDistribution& y) {
        EXPECT_EQ(x.shares, y.shares);
        EXPECT_EQ(x.coverage, y.coverage);
    };
    auto contexts = [](const WorkContextDistribution& x, const WorkContextDistribution& y) {
        EXPECT_EQ(x.shares, y.shares);
        EXPECT_EQ(x.coverage, y.coverage);
    };
    auto objective = [](const ObjectiveActivityDistribution& x, const ObjectiveActivityDistribution& y) {
        EXPECT_EQ(x.shares, y.shares);
        EXPECT_EQ(x.coverage, y.coverage);
    };
    labels(a.localBefore, b.localBefore);
    labels(a.localAfter, b.localAfter);
    labels(a.sustainedBefore, b.sustainedBefore);
    labels(a.sustainedAfter, b.sustainedAfter);
    EXPECT_EQ(a.localScore, b.localScore);
    EXPECT_EQ(a.sustainedScore, b.sustainedScore);
    contexts(a.localContextBefore, b.localContextBefore);
    contexts(a.localContextAfter, b.localContextAfter);
    contexts(a.sustainedContextBefore, b.sustainedContextBefore);
    contexts(a.sustainedContextAfter, b.sustainedContextAfter);
    EXPECT_EQ(a.localContextScore, b.localContextScore);
    EXPECT_EQ(a.sustainedContextScore, b.sustainedContextScore);
    EXPECT_EQ(a.localMeetingScore, b.localMeetingScore);
    EXPECT_EQ(a.sustainedMeetingScore, b.sustainedMeetingScore);
    objective(a.objectiveActivityBefore, b.objectiveActivityBefore);
    objective(a.objectiveActivityAfter, b.objectiveActivityAfter);
    EXPECT_EQ(a.objectiveActivityScore, b.objectiveActivityScore);
    EXPECT_EQ(a.basis, b.basis);
}

} // namespace

TEST(BoundaryCandidate, SustainedContextSwitch)
{
    const auto run = join(minutes("a", at(10, 0), 20, "title:alpha"), minutes("b", at(10, 20), 20, "title:beta"));
    const auto c = boundaryCandidate(20, run, balanced);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->basis, BoundaryBasis::context);
    EXPECT_EQ(c->index, 20u);
    EXPECT_EQ(c->at, at(10, 20));
    EXPECT_EQ(c->localContextScore, 1.0);
    EXPECT_EQ(c->sustainedContextScore, 1.0);
    EXPECT_EQ(c->sustainedContextBefore.coverage, 720.0); // both local windows together
    EXPECT_EQ(c->localContextBefore.coverage, 360.0);
    EXPECT_EQ(c->objectiveActivityScore, 0.0);
}

TEST(BoundaryCandidate, ShortSideKeepsTheContextFromDeciding)
{
    // The switch lies 5 minutes into the run: S = 300 < 360, and the objective windows
    // reach past the run's start, so there is no candidate at all.
    const auto run = join(minutes("a", at(10, 0), 5, "title:alpha"), minutes("b", at(10, 5), 20, "title:beta"));
    EXPECT_FALSE(boundaryCandidate(5, run, balanced));
    // Position 0: a sustained span of 0, and nothing before it.
    const auto toolSwitch = join(tools("a", at(10, 0), 10, AppToolType::development),
        tools("b", at(10, 10), 10, AppToolType::media));
    EXPECT_FALSE(boundaryCandidate(0, toolSwitch, finer));
}

TEST(BoundaryCandidate, MeetingStartingInTheSameContext)
{
    auto run = join(minutes("a", at(10, 0), 20, "title:alpha"), minutes("b", at(10, 20), 20, "title:alpha"));
    for (size_t i = 20; i < run.size(); ++i)
        run[i].isMeetingEvidence = true;
    const auto c = boundaryCandidate(20, run, balanced);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->basis, BoundaryBasis::synchronousInteraction);
    EXPECT_EQ(c->localContextScore, 0.0);
    EXPECT_EQ(c->localMeetingScore, 1.0);
    EXPECT_EQ(c->sustainedMeetingScore, 1.0);
}

TEST(BoundaryCandidate, BothContextScoresMustReachTheThreshold)
{
    // Finer: 600 s of alpha before; after, in 30-second events: 150 s beta, 150 s alpha,
    // 30 s beta, 270 s alpha. Local context score 0.5, sustained 0.3.
    auto run = work("a", at(10, 0), 20, 30, TimeBlockLabel::coding, QStringLiteral("title:alpha"));
    const char* after = "bbbbbaaaaabaaaaaaaaa";
    for (int i = 0; i < 20; ++i) {
        const QString anchor = after[i] == 'b' ? QStringLiteral("title:beta") : QStringLiteral("title:alpha");
        run.push_back(Classified(QStringLiteral("x%1").arg(i), at(10, 10).addSecs(30 * i), at(10, 10).addSecs(30 * (i + 1)))
                          .label(TimeBlockLabel::coding)
                          .anchor(anchor));
    }
    const auto none = boundaryCandidate(20, run, finer);
    EXPECT_FALSE(none);
    for (size_t i = 20; i < run.size(); ++i)
        run[i].isMeetingEvidence = true;
    const auto meeting = boundaryCandidate(20, run, finer);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->basis, BoundaryBasis::synchronousInteraction);
    EXPECT_DOUBLE_EQ(meeting->localContextScore, 0.5);
    EXPECT_DOUBLE_EQ(meeting->sustainedContextScore, 0.3);
}

TEST(BoundaryCandidate, ObjectiveActivityDecidesOnlyWithoutContext)
{
    const auto run = join(tools("a", at(10, 0), 10, AppToolType::development),
        tools("b", at(10, 10), 10, AppToolType::media));
    const auto c = boundaryCandidate(10, run, finer);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->basis, BoundaryBasis::objectiveActivity);
    EXPECT_EQ(c->objectiveActivityScore, 1.0);
    EXPECT_EQ(c->localContextBefore.coverage, 0.0);

    // With one context over both sides the tool change is not consulted.
    auto anchored = run;
    for (auto& e : anchored)
        e.contextAnchor = QStringLiteral("title:alpha");
    EXPECT_FALSE(boundaryCandidate(10, anchored, finer));
}

TEST(BoundaryCandidate, LabelChangeAloneIsNoCandidate)
{
    const auto run = join(minutes("a", at(10, 0), 20, "title:alpha", TimeBlockLabel::coding),
        minutes("b", at(10, 20), 20, "title:alpha", TimeBlockLabel::writing));
    for (const auto& policy : { finer, balanced, moreContinuous })
        EXPECT_FALSE(boundaryCandidate(20, run, policy));
    EXPECT_TRUE(boundaryCandidates(run, finer).empty());
}

TEST(BoundaryCandidate, CoverageExactlyAtItsLimitPasses)
{
    // Finer: half of each local window (150 of 300 s) carries an anchor. The sustained
    // windows are 600 s with 300 s anchored: exactly half as well.
    std::vector<ClassifiedEvent> run;
    for (int i = 0; i < 40; ++i) {
        Classified e(QStringLiteral("e%1").arg(i), at(10, 0).addSecs(30 * i), at(10, 0).addSecs(30 * (i + 1)));
        e.label(TimeBlockLabel::coding);
        if (i % 2 == 0)
            e.anchor(i < 20 ? QStringLiteral("title:alpha") : QStringLiteral("title:beta"));
        run.push_back(e);
    }
    const auto c = boundaryCandidate(20, run, finer);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->localContextBefore.coverage, 150.0);
    EXPECT_EQ(c->sustainedContextAfter.coverage, 300.0);
    EXPECT_EQ(c->basis, BoundaryBasis::context);
    // One second less anchored time before the moment fails the gate.
    run[18].endAt = run[18].endAt.addSecs(-1);
    EXPECT_FALSE(boundaryCandidate(20, run, finer));
}

TEST(BoundaryCandidates, EqualTheDirectAnswerAtEveryPosition)
{
    int candidates = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const auto run = randomRun(seed, 400, seed % 2 ? 40 : 120);
        for (const auto& policy : { finer, balanced, moreContinuous }) {
            const std::vector<BoundaryCandidate> fast = boundaryCandidates(run, policy);
            std::vector<BoundaryCandidate> direct;
            for (size_t i = 1; i < run.size(); ++i)
                if (auto c = boundaryCandidate(i, run, policy))
                    direct.push_back(*c);
            ASSERT_EQ(fast.size(), direct.size()) << "seed " << seed;
            for (size_t k = 0; k < fast.size(); ++k)
                expectSame(fast[k], direct[k]);
            // What the segmentation prunes: the same positions, moments, bases and scores.
            const std::vector<BoundaryCandidate> prunable = prunableBoundaryCandidates(run, policy);
            ASSERT_EQ(prunable.size(), direct.size());
            for (size_t k = 0; k < prunable.size(); ++k) {
                EXPECT_EQ(prunable[k].index, direct[k].index);
                EXPECT_EQ(prunable[k].at, direct[k].at);
                EXPECT_EQ(prunable[k].basis, direct[k].basis);
                EXPECT_EQ(prunable[k].localContextScore, direct[k].localContextScore);
                EXPECT_EQ(prunable[k].sustainedContextScore, direct[k].sustainedContextScore);
                EXPECT_EQ(prunable[k].localMeetingScore, direct[k].localMeetingScore);
                EXPECT_EQ(prunable[k].sustainedMeetingScore, direct[k].sustainedMeetingScore);
                EXPECT_EQ(prunable[k].objectiveActivityScore, direct[k].objectiveActivityScore);
            }
            candidates += static_cast<int>(fast.size());
        }
    }
    EXPECT_GT(candidates, 0);
}

TEST(BoundaryCandidate, ObjectiveScoreExactlyAtTheThresholdPasses)
{
    // Finer: development before; after the moment 75 s more of it, then media, so the
    // objective window after holds development 0.25 and media 0.75: a score of exactly 0.75.
    auto runWith = [](int developmentAfter) {
        auto run = tools("a", at(10, 0), 10, AppToolType::development);
        run.push_back(Classified("d", at(10, 10), at(10, 10, developmentAfter)).label(TimeBlockLabel::coding).tool(AppToolType::development));
        run.push_back(Classified("m", at(10, 10, developmentAfter), at(10, 20)).label(TimeBlockLabel::entertainment).tool(AppToolType::media));
        return run;
    };
    const auto exactly = boundaryCandidate(10, runWith(75), finer);
    ASSERT_TRUE(exactly);
    EXPECT_EQ(exactly->basis, BoundaryBasis::objectiveActivity);
    EXPECT_EQ(exactly->objectiveActivityScore, 0.75);
    EXPECT_FALSE(boundaryCandidate(10, runWith(76), finer)); // 0.7467
    // Balanced asks for 0.85 and a share of 0.8: 0.75 of media dominates nothing.
    EXPECT_FALSE(boundaryCandidate(10, runWith(75), balanced));
}

TEST(BoundaryCandidates, AgreeWithTheDirectAnswerAtMillisecondPrecision)
{
    // Off whole seconds the scan sums exact milliseconds where the direct form adds up
    // seconds one event at a time: the same candidates, scores equal up to rounding.
    for (unsigned seed = 61; seed <= 66; ++seed) {
        auto run = randomRun(seed, 300, 60);
        for (size_t i = 0; i < run.size(); ++i)
            run[i].endAt = run[i].endAt.addMSecs(-static_cast<qint64>((i * 7919 + seed * 131) % 997));
        for (const auto& policy : { finer, balanced, moreContinuous }) {
            const auto prunable = prunableBoundaryCandidates(run, policy);
            const auto full = boundaryCandidates(run, policy);
            std::vector<BoundaryCandidate> direct;
            for (size_t i = 1; i < run.size(); ++i)
                if (auto c = boundaryCandidate(i, run, policy))
                    direct.push_back(*c);
            ASSERT_EQ(prunable.size(), direct.size()) << "seed " << seed;
            ASSERT_EQ(full.size(), direct.size());
            for (size_t k = 0; k < direct.size(); ++k) {
                EXPECT_EQ(prunable[k].index, direct[k].index);
                EXPECT_EQ(prunable[k].basis, direct[k].basis);
                EXPECT_NEAR(prunable[k].localContextScore, direct[k].localContextScore, 1e-12);
                EXPECT_NEAR(prunable[k].sustainedContextScore, direct[k].sustainedContextScore, 1e-12);
                EXPECT_NEAR(prunable[k].localMeetingScore, direct[k].localMeetingScore, 1e-12);
                EXPECT_NEAR(prunable[k].objectiveActivityScore, direct[k].objectiveActivityScore, 1e-12);
                expectSame(full[k], direct[k]); // the reported measures are the direct ones
            }
        }
    }
}
