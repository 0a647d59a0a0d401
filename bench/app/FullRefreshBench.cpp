#include "FullRefreshFixture.h"

#include "app/timeline/TodayRedraftPipeline.h"
#include "core/StoredTimestamp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace FullRefreshFixture;

// Each refresh moves the clock on by a minute. A run that passed the day's end would go on
// measuring the next, nearly empty day, and look faster the faster the machine; it stops
// with an error instead. The realistic days end near 22:00, five hours before the day's end;
// the benches' own days up to two hours before it.
constexpr benchmark::IterationCount minutesOfRealisticDay = 240;
constexpr benchmark::IterationCount minutesOfAnyGeneratedDay = 60;
constexpr benchmark::IterationCount minutesOfCapturedDay = 50; // its clock starts an hour before the end

bool passedTheDay(benchmark::State& state, const HeavyDay& day, const QDateTime& dayEnd)
{
    if (day.clock < dayEnd)
        return false;
    state.SkipWithError("the clock passed the day's end");
    return true;
}

// Reload the day's events from SQLite, draft, reconcile, merge, project, summarise, save.
void FullRefresh(benchmark::State& state)
{
    HeavyDay day(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    const QDateTime dayEnd = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai()).end;
    for (auto _ : state) {
        day.refresh();
        if (passedTheDay(state, day, dayEnd))
            break;
    }
    state.counters["blocks"] = static_cast<double>(day.store->timeline().todayFlow().blocks.size());
}

// The refresh the program runs every minute: one activity ended and a new one began since
// the last refresh (their writes are not timed).
void FullRefreshAfterOneEvent(benchmark::State& state)
{
    HeavyDay day(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    const QDateTime dayEnd = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai()).end;
    for (auto _ : state) {
        state.PauseTiming();
        day.appendNextEvent();
        state.ResumeTiming();
        day.refresh();
        if (passedTheDay(state, day, dayEnd))
            break;
    }
    state.counters["blocks"] = static_cast<double>(day.store->timeline().todayFlow().blocks.size());
}

// That read alone, on the day FullRefreshAfterOneEvent refreshes, growing by the same
// events between reads (their writes are not timed).
void DayEventsRead(benchmark::State& state)
{
    HeavyDay day(static_cast<int>(state.range(0)), true, true);
    DayEventsReader reader(day);
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.appendNextEvent();
        day.clock = day.clock.addSecs(61);
        state.ResumeTiming();
        bytes = reader.read();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The refresh after one event and the read of the day, taking turns on one day in one run:
// `ratio` is the median of each minute's refresh over the read that follows it, the figure
// the refresh is held to (at most 1.25); `cpu_ratio` the same in the thread's CPU time,
// which a shared machine's other work does not stretch. The time reported is the refresh's.
void RefreshOverDayEventsRead(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    HeavyDay day(static_cast<int>(state.range(0)), true, true);
    DayEventsReader reader(day);
    const QDateTime dayEnd = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai()).end;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> reads;
    std::vector<double> cpuReads;
    for (auto _ : state) {
        day.appendNextEvent();
        const double cpuStarted = threadCpuSeconds();
        const auto started = Clock::now();
        day.refresh();
        const auto refreshed = Clock::now();
        const double cpuRefreshed = threadCpuSeconds();
        benchmark::DoNotOptimize(reader.read());
        const auto read = Clock::now();
        const double cpuRead = threadCpuSeconds();
        const std::chrono::duration<double> refresh = refreshed - started;
        const std::chrono::duration<double> whole = read - refreshed;
        state.SetIterationTime(refresh.count());
        ratios.push_back(refresh.count() / whole.count());
        cpuRatios.push_back((cpuRefreshed - cpuStarted) / (cpuRead - cpuRefreshed));
        reads.push_back(whole.count() * 1000.0);
        cpuReads.push_back((cpuRead - cpuRefreshed) * 1000.0);
        if (passedTheDay(state, day, dayEnd))
            break;
    }
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["read_ms"] = median(reads);
    state.counters["read_cpu_ms"] = median(cpuReads);
}

// The same on the day named by PALLAMO_BENCH_DAY and PALLAMO_BENCH_DAY_DATE.
void FullRefreshOfCapturedDay(benchmark::State& state, bool newEvent)
{
    HeavyDay day(0, false, true, {}, capturedDay());
    const QDateTime dayEnd = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai()).end;
    for (auto _ : state) {
        if (newEvent) {
            state.PauseTiming();
            day.appendNextEvent();
            state.ResumeTiming();
        }
        day.refresh();
        if (passedTheDay(state, day, dayEnd))
            break;
    }
    state.counters["events"] = static_cast<double>(day.store->timeline().capturedActivityEvents().size());
    state.counters["blocks"] = static_cast<double>(day.store->timeline().todayFlow().blocks.size());
}

const bool capturedDayRegistered = [] {
    if (!capturedDay())
        return false;
    benchmark::RegisterBenchmark("FullRefreshOfCapturedDay", FullRefreshOfCapturedDay, false)
        ->Iterations(minutesOfCapturedDay)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullRefreshOfCapturedDayAfterOneEvent", FullRefreshOfCapturedDay, true)
        ->Iterations(minutesOfCapturedDay)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

// Where the time of one full refresh of the heavy day goes, step by step.
void FullRefreshStage(benchmark::State& state)
{
    HeavyDay day(8000, state.range(1) != 0, state.range(2) != 0);
    const auto range = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai());
    const auto& repository = day.store->repository();
    TodayRedraftPipeline::Inputs inputs;
    inputs.themes = day.store->timeline().todayFlow().themes;
    inputs.granularity = day.store->timeline().timeBlockGranularity();
    inputs.evidenceRange = range.closed();
    inputs.now = day.clock;
    const auto events = repository->loadActivityEventsOverlapping(range.start, range.end);
    inputs.previousBlocks = repository->loadTimeBlocks(range.start, range.end);
    const auto stage = state.range(0);
    for (auto _ : state) {
        switch (stage) {
        case 0:
            benchmark::DoNotOptimize(repository->loadActivityEventsOverlapping(range.start, range.end));
            break;
        case 1:
            benchmark::DoNotOptimize(repository->loadTimeBlocks(range.start, range.end));
            benchmark::DoNotOptimize(repository->loadFocusSessions(range.start, range.end));
            benchmark::DoNotOptimize(repository->loadBreakSessions(range.start, range.end));
            benchmark::DoNotOptimize(repository->loadCorrectionSignals(range.start, 100));
            break;
        case 2:
            benchmark::DoNotOptimize(
                TodayRedraftPipeline::run(inputs, events, day.store->timeline().eventLabelRecognizer(), shanghai()));
            break;
        case 3:
            repository->saveGeneratedDraft(day.store->timeline().todayFlow());
            break;
        case 4:
            day.store->timeline().refreshDogfoodMetrics();
            break;
        }
    }
}

} // namespace

BENCHMARK(FullRefresh)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "events", "realistic", "reuses" })
    ->Iterations(minutesOfAnyGeneratedDay)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FullRefreshAfterOneEvent)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 1 }, { 0, 1 } })
    ->ArgNames({ "events", "realistic", "reuses" })
    ->Iterations(minutesOfRealisticDay)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DayEventsRead)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(minutesOfRealisticDay)->Unit(benchmark::kMillisecond);
BENCHMARK(RefreshOverDayEventsRead)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(minutesOfRealisticDay)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// 0 load events, 1 load blocks, sessions and signals, 2 draft, reconcile, merge and
// project, 3 save the generated draft, 4 review metrics.
BENCHMARK(FullRefreshStage)
    ->ArgsProduct({ { 0, 1, 2, 3, 4 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "stage", "realistic", "reuses" })
    ->Unit(benchmark::kMillisecond);
