#include "FullRefreshFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace FullRefreshFixture;

// One correction of a block's project with its save, on the heavy day.
void ReviewCorrectProject(benchmark::State& state)
{
    HeavyDay day(8000, state.range(0) != 0, state.range(1) != 0);
    const QUuid block = day.store->timeline().todayFlow().blocks.at(day.store->timeline().todayFlow().blocks.size() / 2).id;
    const QUuid a = DefaultTodayData::corvaneTheme().id;
    const QUuid b = DefaultTodayData::researchTheme().id;
    bool useA = true;
    for (auto _ : state) {
        day.store->timeline().updateBlockProjectAllocation(block, useA ? a : b, std::nullopt, 1.0);
        useA = !useA;
    }
}

// Accepting a block with its save.
void ReviewAccept(benchmark::State& state)
{
    HeavyDay day(8000, state.range(0) != 0, state.range(1) != 0);
    const QUuid block = day.store->timeline().todayFlow().blocks.at(day.store->timeline().todayFlow().blocks.size() / 3).id;
    for (auto _ : state)
        day.store->timeline().confirmBlock(block);
}

// A merge with its save, and the split that gives it back (two operations per iteration).
void ReviewMergeAndSplitBack(benchmark::State& state)
{
    HeavyDay day(8000, state.range(0) != 0, state.range(1) != 0);
    const auto block = day.blockWithNextNeighbour();
    if (!block) {
        state.SkipWithError("no mergeable pair");
        return;
    }
    for (auto _ : state) {
        const QUuid target = day.store->timeline().mergeableNextBlock(*block)->id;
        day.store->timeline().mergeBlockWithNext(*block);
        day.store->timeline().automaticallySplitBlock(target);
    }
}

} // namespace

BENCHMARK(ReviewCorrectProject)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->ArgNames({ "realistic", "reuses" })->Unit(benchmark::kMillisecond);
BENCHMARK(ReviewAccept)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->ArgNames({ "realistic", "reuses" })->Unit(benchmark::kMillisecond);
// On the synthetic day only: no block of the realistic day has a neighbour it may merge with.
BENCHMARK(ReviewMergeAndSplitBack)->ArgsProduct({ { 0 }, { 0, 1 } })->ArgNames({ "realistic", "reuses" })->Unit(benchmark::kMillisecond);
