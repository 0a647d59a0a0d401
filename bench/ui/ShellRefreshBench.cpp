#include "../app/FullRefreshFixture.h"
#include "BenchApplication.h"
#include "SettleAll.h"

#include "core/BackgroundPool.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"

#include <QApplication>
#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

// The minute's refresh as the user pays for it: the same realistic day as the refresh's
// benchmark against the read of the day's rows, but with the shell's window open over the
// store (its views take the store's signals and repaint) and the CPU time of every thread
// of the process, until the views have drawn and every task the refresh started is done.

namespace {

using namespace FullRefreshFixture;

enum class Drawer { lastReview, closed, recording };

// Another program on the same disk that writes 256 MB and syncs it, without a pause (a build,
// a copy), so that every sync of the program's own waits behind its data. A process of its own,
// as such a program is: its writes are not this process's.
class BusyDisk {
public:
    explicit BusyDisk(const QString& folder)
    {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/busy-writer"));
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return;
        std::vector<char> chunk(1 << 20, 'x');
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls here: the parent's threads are not in this process.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            while (true) {
                // New blocks every time (a file written anew, as a build's are): the file
                // system's journal then waits for them too.
                if (::ftruncate(descriptor, 0) != 0)
                    ::_exit(1);
                for (off_t offset = 0; offset < (off_t(256) << 20); offset += off_t(chunk.size())) {
                    if (::pwrite(descriptor, chunk.data(), chunk.size(), offset) < 0)
                        ::_exit(1);
                }
                ::fdatasync(descriptor);
            }
        }
        ::close(descriptor);
    }
    ~BusyDisk()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    bool running() const { return m_child > 0; }

private:
    pid_t m_child = -1;
};

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void refreshWithShell(benchmark::State& state, Drawer drawer, bool busyDisk = false)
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
    std::optional<BusyDisk> busy;
    if (busyDisk) {
        busy.emplace(day.folder.path());
        if (!busy->running()) {
            state.SkipWithError("no file for the busy writer");
            return;
        }
    }
    std::vector<double> walls; // the window's thread: the sample's writes and the refresh, waits included
    std::vector<double> writeWalls;
    std::vector<double> sampleWalls; // each sample's write on the window's thread
    const QDateTime dayEnd = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai()).end;
    std::vector<double> ratios; // every thread, the views included
    std::vector<double> refreshRatios; // the calling thread, the refresh alone
    std::vector<double> reads;
    double worstThreadMs = 0; // the longest the GUI thread worked for one refresh and its drawing
    for (auto _ : state) {
        const double writeStarted = wallSeconds();
        // On the busy disk, the minute's samples as capture writes them: every 5 s the open
        // activity's row is written again, then the switch closes it and opens the next.
        if (busyDisk && day.open) {
            for (int sample = 1; sample < 12; ++sample) {
                CapturedActivityEvent extended = *day.open;
                extended.endedAt = extended.startedAt.addSecs(5 * sample);
                const double sampleStarted = wallSeconds();
                day.store->repository()->appendActivityEvent(extended);
                sampleWalls.push_back((wallSeconds() - sampleStarted) * 1000.0);
            }
        }
        const double switchStarted = wallSeconds();
        day.appendNextEvent();
        const double written = wallSeconds();
        sampleWalls.push_back((written - switchStarted) * 1000.0);
        // The user keeps the details of whatever is being recorded open.
        if (drawer == Drawer::recording) {
            if (const auto recording = day.store->timeline().currentRecordingBlock();
                recording && day.store->timeline().todayFlow().selectedBlockId != recording->id)
                day.store->timeline().selectBlock(recording->id);
        }
        settleAll();
        const double started = processCpuSeconds();
        const double threadStarted = threadCpuSeconds();
        const double refreshStarted = wallSeconds();
        day.refresh();
        const double refreshed = wallSeconds();
        const double threadRefreshed = threadCpuSeconds();
        writeWalls.push_back((written - writeStarted) * 1000.0);
        walls.push_back((written - writeStarted + refreshed - refreshStarted) * 1000.0);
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
    if (busyDisk) {
        state.counters["median_gui_wall_ms"] = median(walls);
        state.counters["worst_gui_wall_ms"] = *std::max_element(walls.begin(), walls.end());
        state.counters["median_write_wall_ms"] = median(writeWalls);
        state.counters["worst_write_wall_ms"] = *std::max_element(writeWalls.begin(), writeWalls.end());
        state.counters["worst_sample_write_wall_ms"] = *std::max_element(sampleWalls.begin(), sampleWalls.end());
    }
    state.counters["selected"] = day.store->timeline().todayFlow().selectedBlockId ? 1 : 0;
    // The focus sessions the day's work infers, written by every refresh that changes them.
    state.counters["focus_sessions"] = static_cast<double>(day.store->timeline().todayFlow().focusSessions.size());
}

void RefreshWithShellOverDayEventsRead(benchmark::State& state)
{
    refreshWithShell(state, state.range(1) != 0 ? Drawer::closed : Drawer::lastReview);
}

void RefreshWithShellAndRecordingBlockOpen(benchmark::State& state) { refreshWithShell(state, Drawer::recording); }

// The same while another program keeps the disk busy with synced writes: the wall time the
// window's thread spends on a minute's twelve sample writes and its refresh (its drawing left
// out), the waits for the disk included, and the longest single sample write.
void RefreshWithShellAndRecordingBlockOpenOnABusyDisk(benchmark::State& state)
{
    refreshWithShell(state, Drawer::recording, true);
}

} // namespace

BENCHMARK(RefreshWithShellAndRecordingBlockOpen)
    ->Arg(500)
    ->Arg(2000)
    ->ArgName("events")
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(RefreshWithShellAndRecordingBlockOpenOnABusyDisk)
    ->Arg(2000)
    ->ArgName("events")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(RefreshWithShellOverDayEventsRead)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1 } })
    ->ArgNames({ "events", "closed" })
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
