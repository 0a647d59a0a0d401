#include "../app/FullRefreshFixture.h"
#include "BenchApplication.h"
#include "SettleAll.h"

#include "core/BackgroundPool.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"

#include <QApplication>
#include <QThreadPool>

#include <algorithm>

#include <benchmark/benchmark.h>

// The minute's refresh as the user pays for it: the same realistic day as the refresh's
// benchmark against the read of the day's rows, but with the shell's window open over the
// store (its views take the store's signals and repaint) and the CPU time of every thread
// of the process, until the views have drawn and every task the refresh started is done.

namespace {

using namespace FullRefreshFixture;

enum class Drawer { lastReview, closed, recording };

void refreshWithShell(benchmark::State& state, Drawer drawer)
{
    ensureBenchApplication();
    HeavyDay day(static_cast<int>(state.range(0)), true, true);
    // The user's last review leaves its block's details open in the drawer; `closed` shuts
    // them; `recording` opens the block being recorded instead.
    if (drawer == Drawer::closed)
        day.store->timeline().clearZedeRiviSelection();
    if (drawer == Drawer::recording) {
        const auto recording = day.store->timeline().currentRecordingBlock();
        if (!recording) {
            state.SkipWithError("the day has no recording block");
            return;
        }
        day.store->timeline().selectBlock(recording->id);
    }
    // A user with a day of work behind them is past the first window's guide: its dim layer,
    // which repaints the whole window under it, is not over their day.
    day.store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    MainWindow window;
    window.setShell(new AppShellView(*day.store, ShellPages::standard(), nullptr, &window));
    window.resize(1280, 800);
    window.show();
    settleAll();
    DayEventsReader reader(day);
    const QDateTime dayEnd = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai()).end;
    std::vector<double> ratios; // every thread, the views included
    std::vector<double> refreshRatios; // the calling thread, the refresh alone
    std::vector<double> reads;
    double worstThreadMs = 0; // the longest the GUI thread worked for one refresh and its drawing
    for (auto _ : state) {
        day.appendNextEvent();
        // The user keeps the details of whatever is being recorded open.
        if (drawer == Drawer::recording) {
            if (const auto recording = day.store->timeline().currentRecordingBlock();
                recording && day.store->timeline().todayFlow().selectedBlockId != recording->id)
                day.store->timeline().selectBlock(recording->id);
        }
        settleAll();
        const double started = processCpuSeconds();
        const double threadStarted = threadCpuSeconds();
        day.refresh();
        const double threadRefreshed = threadCpuSeconds();
        settleAll();
        const double drawn = processCpuSeconds();
        const double threadDrawn = threadCpuSeconds();
        benchmark::DoNotOptimize(reader.read());
        const double read = processCpuSeconds();
        const double threadRead = threadCpuSeconds();
        state.SetIterationTime(drawn - started);
        ratios.push_back((drawn - started) / (read - drawn));
        refreshRatios.push_back((threadRefreshed - threadStarted) / (threadRead - threadDrawn));
        reads.push_back((read - drawn) * 1000.0);
        worstThreadMs = std::max(worstThreadMs, (threadDrawn - threadStarted) * 1000.0);
        if (day.clock >= dayEnd) {
            state.SkipWithError("the clock passed the day's end");
            break;
        }
    }
    state.counters["cpu_ratio"] = median(ratios);
    state.counters["refresh_cpu_ratio"] = median(refreshRatios);
    state.counters["read_cpu_ms"] = median(reads);
    state.counters["worst_gui_cpu_ms"] = worstThreadMs;
    state.counters["selected"] = day.store->timeline().todayFlow().selectedBlockId ? 1 : 0;
    // The focus sessions the day's work infers, written by every refresh that changes them.
    state.counters["focus_sessions"] = static_cast<double>(day.store->timeline().todayFlow().focusSessions.size());
}

void RefreshWithShellOverDayEventsRead(benchmark::State& state)
{
    refreshWithShell(state, state.range(1) != 0 ? Drawer::closed : Drawer::lastReview);
}

void RefreshWithShellAndRecordingBlockOpen(benchmark::State& state) { refreshWithShell(state, Drawer::recording); }

} // namespace

BENCHMARK(RefreshWithShellAndRecordingBlockOpen)
    ->Arg(500)
    ->Arg(2000)
    ->ArgName("events")
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(RefreshWithShellOverDayEventsRead)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1 } })
    ->ArgNames({ "events", "closed" })
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
