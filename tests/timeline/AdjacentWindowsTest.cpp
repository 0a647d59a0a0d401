#include "SegmentationFixtures.h"
#include "timeline/AdjacentWindows.h"
#include "timeline/BoundaryPruning.h"
#include "timeline/CumulativeRunTime.h"
#include "timeline/RunMeasureIndex.h"
#include "timeline/SlidingWindowMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Fixture;
using namespace TimeBlockDraftGenerator;

namespace {

// Runs of every shape the measures meet: whole seconds, milliseconds off whole seconds,
// and long stretches without any anchor (windows with no anchored time on a side).
std::vector<std::vector<ClassifiedEvent>> measuredRuns()
{
    std::vector<std::vector<ClassifiedEvent>> runs;
    for (unsigned seed = 71; seed <= 78; ++seed) {
        auto run = randomRun(seed, 300, seed % 2 ? 30 : 90);
        if (seed % 3 == 0) {
            for (size_t i = 0; i < run.size(); ++i)
                run[i].endAt = run[i].endAt.addMSecs(-static_cast<qint64>((i * 7919 + seed) % 997));
        }
        if (seed % 4 == 1) {
            for (size_t i = 100; i < 180; ++i)
                run[i].contextAnchor.reset();
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

double meetingShare(const RunTimeTotals& window)
{
    return window.semantic > 0 ? static_cast<double>(window.meeting) / static_cast<double>(window.semantic) : 0.0;
}

bool sameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Two meeting windows moved together give the distance the two separate sliding windows
// give, to the last bit, whether they are read at every step or after long jumps; the
// cumulative time gives the windows' coverages and meeting shares exactly.
TEST(AdjacentWindows, EqualTwoSlidingWindowsAndTheirSums)
{
    int compared = 0;
    for (const auto& events : measuredRuns()) {
        const RunMeasureIndex run(events);
        const CumulativeRunTime time(run);
        std::mt19937 random(static_cast<unsigned>(events.size() + compared));
        for (int pass = 0; pass < 3; ++pass) {
            AdjacentWindows adjacent(run);
            SlidingWindow before(run), after(run);
            CumulativeRunTime::Cursor startCursor(time), atCursor(time), endCursor(time);
            const qint64 first = run.start(0);
            const qint64 last = run.end(run.size() - 1);
            qint64 start = first - 30'000, at = first, end = first;
            while (start < last) {
                // Short steps, and in the later passes long jumps past whole windows.
                const qint64 step = pass == 0 ? 9'000 : 400'000;
                at += static_cast<qint64>(random() % step);
                start = std::max(start + static_cast<qint64>(random() % step), at - 900'000);
                start = std::min(start, at);
                // Now and then the side after stays empty.
                end = random() % 9 == 0 ? std::max(end, at) : std::max(end + static_cast<qint64>(random() % step), at);
                adjacent.moveTo(start, at, end);
                before.moveTo(start, at);
                after.moveTo(at, end);
                ++compared;
                EXPECT_TRUE(sameDouble(adjacent.contextDistance(), SlidingWindow::contextDistance(before, after)))
                    << adjacent.contextDistance() << " against " << SlidingWindow::contextDistance(before, after);
                const RunTimeTotals s = startCursor.before(start);
                const RunTimeTotals a = atCursor.before(at);
                const RunTimeTotals e = endCursor.before(end);
                EXPECT_EQ(static_cast<double>((a - s).anchored) / 1000.0, before.contextCoverage());
                EXPECT_EQ(static_cast<double>((e - a).anchored) / 1000.0, after.contextCoverage());
                EXPECT_EQ(meetingShare(a - s), before.meetingShare());
                EXPECT_EQ(meetingShare(e - a), after.meetingShare());
            }
        }
    }
    EXPECT_GT(compared, 500);
}

// Runs whose context changes by degrees: the share of a second anchor grows along the
// run at different speeds, so the context scores at neighbouring positions rise slowly
// through the threshold and a long stretch stays just below it.
std::vector<ClassifiedEvent> driftingRun(int count, int seconds, double turns)
{
    std::vector<ClassifiedEvent> run;
    QDateTime moment = at(9, 0);
    for (int i = 0; i < count; ++i) {
        const double progress = 0.5 - 0.5 * std::cos(turns * 3.141592653589793 * i / count);
        const double golden = std::fmod(i * 0.6180339887498949, 1.0);
        Classified e(QStringLiteral("d%1").arg(i), moment, moment.addSecs(seconds + i % 3));
        e.label(TimeBlockLabel::coding);
        if (i % 17 != 0)
            e.anchor(golden < progress ? QStringLiteral("title:late") : QStringLiteral("title:early"));
        if (i % 23 == 0)
            e.meeting();
        run.push_back(e);
        moment = moment.addSecs(seconds + i % 3);
    }
    return run;
}

// The scan leaves out the context distances that cannot reach the threshold: at every
// position it decides as the direct answer does, with the same strengths.
TEST(BoundaryCandidates, SkippedDistancesDecideAsTheDirectAnswer)
{
    struct Case {
        int count, seconds;
        double turns;
    };
    const Case cases[] = { { 400, 5, 1.0 }, { 500, 4, 3.0 }, { 300, 9, 6.0 }, { 600, 3, 2.0 } };
    int candidates = 0;
    for (const Case& c : cases) {
        const auto events = driftingRun(c.count, c.seconds, c.turns);
        const RunMeasureIndex index(events);
        for (const auto& policy : { finer, balanced, moreContinuous }) {
            const std::vector<PrunableCandidate> scanned = prunableCandidates(index, policy);
            std::vector<PrunableCandidate> direct;
            for (size_t i = 1; i < events.size(); ++i) {
                if (const auto candidate = boundaryCandidate(i, events, policy))
                    direct.push_back({ i, candidate->at.toMSecsSinceEpoch(), candidate->basis,
                        boundaryStrength(*candidate) });
            }
            ASSERT_EQ(scanned.size(), direct.size()) << c.count << " events, " << c.turns << " turns";
            for (size_t k = 0; k < scanned.size(); ++k) {
                EXPECT_EQ(scanned[k].index, direct[k].index);
                EXPECT_EQ(scanned[k].atMs, direct[k].atMs);
                EXPECT_EQ(scanned[k].basis, direct[k].basis);
                EXPECT_EQ(scanned[k].strength, direct[k].strength);
            }
            candidates += static_cast<int>(scanned.size());
        }
    }
    EXPECT_GT(candidates, 0);
}

} // namespace
