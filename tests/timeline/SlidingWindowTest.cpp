#include "SegmentationFixtures.h"
#include "timeline/SlidingWindowMeasures.h"

#include <gtest/gtest.h>

#include <random>

using namespace Fixture;
using namespace TimeBlockDraftGenerator;

namespace {

// A window moved in every small step and one moved only now and then stand at the same
// place with the same measures, to the last bit; their context distance is the one of the
// shares written out by the run's index.
TEST(SlidingWindow, SkippedMovesAndTheFusedDistanceChangeNothing)
{
    for (unsigned seed = 61; seed <= 70; ++seed) {
        const auto events = randomRun(seed, 400, 30);
        const RunMeasureIndex run(events);
        SlidingWindow stepped(run), skipping(run), other(run);
        std::mt19937 random(seed);
        const qint64 first = run.start(0);
        const qint64 last = run.end(run.size() - 1);
        qint64 start = first - 60'000, end = first;
        int compared = 0;
        while (start < last) {
            start += static_cast<qint64>(random() % 40'000);
            end = std::max(end + static_cast<qint64>(random() % 40'000), start);
            stepped.moveTo(start, end);
            other.moveTo(std::max(start - 120'000, first - 60'000), start);
            if (random() % 7 != 0)
                continue; // the skipping window is read, and so moved, only at some steps
            skipping.moveTo(start, end);
            ++compared;
            EXPECT_EQ(skipping.contextCoverage(), stepped.contextCoverage());
            EXPECT_EQ(skipping.meetingShare(), stepped.meetingShare());
            EXPECT_EQ(skipping.objective().shares, stepped.objective().shares);
            EXPECT_EQ(skipping.objective().coverage, stepped.objective().coverage);
            const double fused = SlidingWindow::contextDistance(skipping, other);
            EXPECT_EQ(fused, SlidingWindow::contextDistance(stepped, other));
            const RunMeasureIndex::Contexts a = run.rankedContexts(start, end);
            const RunMeasureIndex::Contexts b = run.rankedContexts(std::max(start - 120'000, first - 60'000), start);
            EXPECT_NEAR(fused, a.distance(b), 1e-12) << "seed " << seed;
        }
        EXPECT_GT(compared, 10);
    }
}

} // namespace
