#include "../../tests/timeline/SegmentationFixtures.h"
#include "timeline/BoundaryPruning.h"
#include "timeline/BoundaryReplay.h"
#include "timeline/TimeBlockDraftSegmentation.h"

#include <benchmark/benchmark.h>

namespace {

// One active run of `events` events of 2 to 20 seconds (about 11 on average, so 8,000 make
// a full day of sampling), switching contexts, tools, labels and meetings now and then.
std::vector<ClassifiedEvent> day(int64_t events) { return Fixture::randomRun(7, static_cast<int>(events), 20); }

// 0 finer, 1 balanced, 2 more-continuous.
TimeBlockSegmentationPolicy profile(int64_t index)
{
    return TimeBlockSegmentationPolicy::of(static_cast<TimeBlockGranularityProfile>(index));
}

// The whole segmentation stage: run projection, candidates, pruning, cutting into groups.
// Nothing is kept from the round before, as for a run met for the first time.
void segmentDay(benchmark::State& state)
{
    const auto events = day(state.range(0));
    const auto policy = profile(state.range(1));
    size_t groups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TimeBlockDraftGenerator::forgetKeptRunBoundaries();
        state.ResumeTiming();
        auto result = TimeBlockDraftGenerator::segment(events, Fixture::firstEventClassification, policy, 300);
        groups = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["groups"] = static_cast<double>(groups);
}

void candidates(benchmark::State& state)
{
    const auto events = day(state.range(0));
    const auto policy = profile(state.range(1));
    size_t count = 0;
    for (auto _ : state) {
        auto c = TimeBlockDraftGenerator::boundaryCandidates(events, policy);
        count = c.size();
        benchmark::DoNotOptimize(c);
    }
    state.counters["candidates"] = static_cast<double>(count);
}

void pruning(benchmark::State& state)
{
    const auto events = day(state.range(0));
    const auto policy = profile(state.range(1));
    const auto found = TimeBlockDraftGenerator::boundaryCandidates(events, policy);
    for (auto _ : state) {
        auto positions = TimeBlockDraftGenerator::prunedBoundaryIndexes(found, events, policy);
        benchmark::DoNotOptimize(positions);
    }
}

// The developer replay of one day-long run: one row per position.
void replayDay(benchmark::State& state)
{
    const auto events = day(state.range(0));
    const auto policy = profile(state.range(1));
    for (auto _ : state) {
        auto rows = TimeBlockDraftGenerator::boundaryReplay(events, policy);
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(segmentDay)->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);
BENCHMARK(candidates)->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);
BENCHMARK(pruning)->ArgsProduct({ { 8000 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);
BENCHMARK(replayDay)->ArgsProduct({ { 8000 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);
