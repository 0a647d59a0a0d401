#include "../support/PlannedWeek.h"
#include "app/weekplan/WeekPlanStore.h"

#include <benchmark/benchmark.h>

namespace {

Calendar shanghai() { return PlannedWeek::shanghai(); }

PlannedWeek& plannedWeek()
{
    static PlannedWeek shared(QDateTime(QDate(2026, 3, 8), QTime(10, 0), Qt::UTC));
    return shared;
}

// Contexts of the week and the week before, both judgments, the week's blocks and every todo.
void WeekPlanReload(benchmark::State& state)
{
    auto& w = plannedWeek();
    const Calendar calendar = shanghai();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.store->weekPlan().reloadWeekPlan(w.week, w.clock, calendar));
}

// The last card dropped before the first: 20 contexts renumbered and written in one transaction.
void WeekPlanReorder(benchmark::State& state)
{
    auto& w = plannedWeek();
    for (auto _ : state) {
        const auto cards = w.store->weekPlan().weekPlanDirectionContexts();
        benchmark::DoNotOptimize(w.store->weekPlan().moveWeekPlanDirection(cards.back().projectID, cards.front().projectID, w.clock));
    }
}

} // namespace

BENCHMARK(WeekPlanReload)->Unit(benchmark::kMillisecond);
BENCHMARK(WeekPlanReorder)->Unit(benchmark::kMillisecond);
